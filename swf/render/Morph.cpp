#include "swf/render/Morph.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

double Lerp(double a, double b, double t) { return a + (b - a) * t; }
std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(std::clamp(v, -1e9, 1e9))); }
std::uint8_t Lerp8(std::uint8_t a, std::uint8_t b, double t) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(Lerp(a, b, t)), 0L, 255L));
}

Rgba LerpColor(Rgba a, Rgba b, double t) {
  return {Lerp8(a.r, b.r, t), Lerp8(a.g, b.g, t), Lerp8(a.b, b.b, t), Lerp8(a.a, b.a, t)};
}

Matrix LerpMatrix(const Matrix& a, const Matrix& b, double t) {
  return {Lerp(a.a, b.a, t), Lerp(a.b, b.b, t), Lerp(a.c, b.c, t),
          Lerp(a.d, b.d, t), Lerp(a.tx, b.tx, t), Lerp(a.ty, b.ty, t)};
}

Rect LerpRect(const Rect& a, const Rect& b, double t) {
  return {Round(Lerp(a.xMin, b.xMin, t)), Round(Lerp(a.xMax, b.xMax, t)), Round(Lerp(a.yMin, b.yMin, t)),
          Round(Lerp(a.yMax, b.yMax, t))};
}

FillStyle LerpFill(const FillStyle& a, const FillStyle& b, double t) {
  FillStyle f = a;
  f.color = LerpColor(a.color, b.color, t);
  f.matrix = LerpMatrix(a.matrix, b.matrix, t);
  const std::size_t n = std::min(a.gradient.records.size(), b.gradient.records.size());
  f.gradient.records.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const GradientRecord &ra = a.gradient.records[i], &rb = b.gradient.records[i];
    f.gradient.records[i] = {Lerp8(ra.ratio, rb.ratio, t), LerpColor(ra.color, rb.color, t)};
  }
  f.gradient.focal = Lerp(a.gradient.focal, b.gradient.focal, t);
  return f;
}

LineStyle LerpLine(const LineStyle& a, const LineStyle& b, double t) {
  LineStyle l = a;
  l.width = static_cast<std::uint16_t>(std::clamp<long>(std::lround(Lerp(a.width, b.width, t)), 0, 65535));
  l.color = LerpColor(a.color, b.color, t);
  if (a.fill && b.fill) l.fill = LerpFill(*a.fill, *b.fill, t);
  return l;
}

// An edge as absolute control and anchor points; a straight edge's
// control is its middle, so it can pair with a curve.
struct Edge {
  bool curve = false;
  double cx = 0, cy = 0, ax = 0, ay = 0;
};

Edge EdgeFrom(const ShapeRecord& r, double x, double y) {
  Edge e;
  if (r.kind == ShapeRecord::Kind::Curved) {
    e.curve = true;
    e.cx = x + r.cdx;
    e.cy = y + r.cdy;
    e.ax = e.cx + r.dx;
    e.ay = e.cy + r.dy;
  } else {
    e.ax = x + r.dx;
    e.ay = y + r.dy;
    e.cx = (x + e.ax) / 2;
    e.cy = (y + e.ay) / 2;
  }
  return e;
}

}  // namespace

Shape MorphAt(const MorphShape& m, std::uint16_t ratio) {
  const double t = ratio / 65535.0;
  Shape s;
  s.id = m.id;
  s.version = 3;
  s.bounds = LerpRect(m.startBounds, m.endBounds, t);
  const std::size_t nf = std::min(m.startFills.size(), m.endFills.size());
  for (std::size_t i = 0; i < nf; ++i) s.fills.push_back(LerpFill(m.startFills[i], m.endFills[i], t));
  const std::size_t nl = std::min(m.startLines.size(), m.endLines.size());
  for (std::size_t i = 0; i < nl; ++i) s.lines.push_back(LerpLine(m.startLines[i], m.endLines[i], t));

  // Pens of the start and end edges, and of the output in whole twips
  // (deltas are taken between rounded points, so rounding never adds up).
  double sx = 0, sy = 0, ex = 0, ey = 0;
  std::int32_t ox = 0, oy = 0;
  std::size_t j = 0;
  const auto& end = m.endEdges;
  for (const ShapeRecord& a : m.startEdges) {
    if (a.kind == ShapeRecord::Kind::StyleChange) {
      ShapeRecord o;
      o.kind = ShapeRecord::Kind::StyleChange;
      o.fill0 = a.fill0;
      o.fill1 = a.fill1;
      o.line = a.line;
      bool moved = a.hasMove;
      if (a.hasMove) {
        sx = a.moveX;
        sy = a.moveY;
      }
      // The end edges repeat the start's moves in style records of their own.
      if (j < end.size() && end[j].kind == ShapeRecord::Kind::StyleChange) {
        if (end[j].hasMove) {
          ex = end[j].moveX;
          ey = end[j].moveY;
          moved = true;
        }
        ++j;
      }
      if (moved) {
        o.hasMove = true;
        o.moveX = ox = Round(Lerp(sx, ex, t));
        o.moveY = oy = Round(Lerp(sy, ey, t));
      }
      s.records.push_back(std::move(o));
      continue;
    }
    while (j < end.size() && end[j].kind == ShapeRecord::Kind::StyleChange) {
      if (end[j].hasMove) {
        ex = end[j].moveX;
        ey = end[j].moveY;
      }
      ++j;
    }
    // End edges that run out leave the rest of the shape undrawn.
    if (j >= end.size()) break;
    const Edge ea = EdgeFrom(a, sx, sy), eb = EdgeFrom(end[j++], ex, ey);
    ShapeRecord o;
    const std::int32_t ax = Round(Lerp(ea.ax, eb.ax, t)), ay = Round(Lerp(ea.ay, eb.ay, t));
    if (ea.curve || eb.curve) {
      o.kind = ShapeRecord::Kind::Curved;
      const std::int32_t cx = Round(Lerp(ea.cx, eb.cx, t)), cy = Round(Lerp(ea.cy, eb.cy, t));
      o.cdx = cx - ox;
      o.cdy = cy - oy;
      o.dx = ax - cx;
      o.dy = ay - cy;
    } else {
      o.kind = ShapeRecord::Kind::Straight;
      o.dx = ax - ox;
      o.dy = ay - oy;
    }
    s.records.push_back(std::move(o));
    sx = ea.ax;
    sy = ea.ay;
    ex = eb.ax;
    ey = eb.ay;
    ox = ax;
    oy = ay;
  }
  return s;
}

const MorphCache::Entry& MorphCache::At(const MorphShape& morph, std::uint16_t ratio) {
  const auto key = std::make_pair(&morph, ratio);
  auto it = entries_.find(key);
  if (it != entries_.end()) return *it->second;
  if (entries_.size() >= kMaxEntries) entries_.clear();
  auto e = std::make_unique<Entry>();
  e->shape = MorphAt(morph, ratio);
  e->geometry = BuildGeometry(e->shape);
  return *entries_.emplace(key, std::move(e)).first->second;
}

}  // namespace swf
