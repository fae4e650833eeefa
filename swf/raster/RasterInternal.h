#pragma once
// Helpers shared by the path, fill and stroke code of the rasterizer.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "swf/raster/Raster.h"

namespace swf::raster::detail {

struct DPoint {
  double x = 0, y = 0;
};

// Far beyond any canvas, yet small enough that products of two coordinates
// stay finite in double.
constexpr double kCoordLimit = 1e15;

inline bool ToDPoint(Point p, DPoint& out) {
  if (std::isnan(p.x) || std::isnan(p.y)) return false;
  out.x = std::clamp(static_cast<double>(p.x), -kCoordLimit, kCoordLimit);
  out.y = std::clamp(static_cast<double>(p.y), -kCoordLimit, kCoordLimit);
  return true;
}

inline DPoint QuadAt(DPoint p0, DPoint p1, DPoint p2, double t) {
  const double u = 1 - t;
  return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
          u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

// Pieces needed so that uniform steps of a quadratic stay within `tol` of
// it: the chord of a parameter step h strays |p0 - 2p1 + p2| * h^2 / 4.
// Capped so that hostile coordinates cost a bounded amount of work.
constexpr int kMaxQuadPieces = 512;
inline int QuadPieces(DPoint p0, DPoint p1, DPoint p2, double tol) {
  const double dx = p0.x - 2 * p1.x + p2.x, dy = p0.y - 2 * p1.y + p2.y;
  const double dev = std::sqrt(dx * dx + dy * dy);
  if (!(tol > 0)) tol = Path::kTolerance;
  const double n = std::ceil(std::sqrt(dev / (4 * tol)));
  if (!(n < kMaxQuadPieces)) return kMaxQuadPieces;
  return std::max(1, static_cast<int>(n));
}

// Walks a path, dropping points with NaN, starting at the origin when no
// MoveTo comes first, and stopping at a verb whose points are missing.
// Sink: Move(DPoint), Line(DPoint from, DPoint to), Quad(from, control, to).
template <class Sink>
void WalkPath(const Path& path, Sink& sink) {
  DPoint cur{0, 0};
  bool haveCur = false, started = false;
  std::size_t pi = 0;
  const std::size_t np = path.points.size();
  for (Path::Verb verb : path.verbs) {
    if (verb == Path::Verb::Move) {
      if (pi >= np) return;
      DPoint p;
      haveCur = ToDPoint(path.points[pi++], p);
      started = true;
      if (haveCur) {
        cur = p;
        sink.Move(cur);
      }
      continue;
    }
    const std::size_t need = verb == Path::Verb::Quad ? 2 : 1;
    if (pi + need > np) return;
    if (!started) {
      started = haveCur = true;
      sink.Move(cur);
    }
    DPoint end, ctrl;
    const bool endOk = ToDPoint(path.points[pi + need - 1], end);
    const bool ctrlOk = need == 2 && ToDPoint(path.points[pi], ctrl);
    pi += need;
    if (!endOk) continue;
    if (!haveCur) {
      // The contour lost its start point: carry on from here.
      haveCur = true;
      cur = end;
      sink.Move(cur);
      continue;
    }
    if (ctrlOk)
      sink.Quad(cur, ctrl, end);
    else
      sink.Line(cur, end);
    cur = end;
  }
}

}  // namespace swf::raster::detail

namespace swf::raster::detail {

// Appends to `out` the outline that, filled non-zero, paints `path` stroked.
// Sub-paths that cannot reach the w x h canvas are left out; an infinite
// size keeps them all. Round joins and caps put their points on the circle
// when `aliased` (a pixel centre just outside it stays out), and a little
// outside it otherwise, so that antialiased chords straddle it.
void StrokeOutline(const Path& path, const Stroke& stroke, float canvasWidth, float canvasHeight, bool aliased,
                   Path& out);

}  // namespace swf::raster::detail
