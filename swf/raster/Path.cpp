/*
 * Records contours as a verb list with a parallel point list, and flattens them by walking each
 * segment into a sink that rebuilds a path of moves and lines. Curves become evenly spaced chords
 * of the quadratic.
 */
#include "swf/raster/Raster.h"
#include "swf/raster/RasterInternal.h"

namespace swf::raster {

void Path::MoveTo(Point p) {
  verbs.push_back(Verb::Move);
  points.push_back(p);
}

void Path::LineTo(Point p) {
  verbs.push_back(Verb::Line);
  points.push_back(p);
}

// A quad adds two points under one verb, keeping the points in step with the verbs.
void Path::QuadTo(Point control, Point end) {
  verbs.push_back(Verb::Quad);
  points.push_back(control);
  points.push_back(end);
}

void Path::Clear() {
  verbs.clear();
  points.clear();
}

bool Path::Empty() const { return verbs.empty(); }

namespace {

struct FlattenSink {
  Path& out;
  double tol;
  static Point F(detail::DPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }
  void Move(detail::DPoint p) { out.MoveTo(F(p)); }
  void Line(detail::DPoint, detail::DPoint to) { out.LineTo(F(to)); }
  void Quad(detail::DPoint p0, detail::DPoint p1, detail::DPoint p2) {
    const int n = detail::QuadPieces(p0, p1, p2, tol);
    // Interior chord ends lie at t = i/n. The last one comes from p2 itself, not from evaluating
    // the curve.
    for (int i = 1; i < n; ++i) out.LineTo(F(detail::QuadAt(p0, p1, p2, static_cast<double>(i) / n)));
    out.LineTo(F(p2));
  }
};

}  // namespace

Path Path::Flattened(float tolerance) const {
  Path out;
  FlattenSink sink{out, tolerance};
  detail::WalkPath(*this, sink);
  return out;
}

}  // namespace swf::raster
