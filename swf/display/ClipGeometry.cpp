#include "swf/display/ClipGeometry.h"

#include <algorithm>
#include <cmath>

#include "swf/display/BitmapSurface.h"
#include "swf/display/Drawing.h"
#include "swf/display/Stage.h"
#include "swf/display/TextField.h"

namespace swf {

void Bounds::Add(double x, double y) {
  if (!any) {
    xMin = xMax = x;
    yMin = yMax = y;
    any = true;
  }
  xMin = std::min(xMin, x), xMax = std::max(xMax, x);
  yMin = std::min(yMin, y), yMax = std::max(yMax, y);
}

void Bounds::AddRect(const Matrix& m, double x0, double y0, double x1, double y1) {
  for (double x : {x0, x1})
    for (double y : {y0, y1}) Add(m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty);
}

namespace {
void AddRect(const Rect& r, const Matrix& m, Bounds& b) { b.AddRect(m, r.xMin, r.yMin, r.xMax, r.yMax); }
}  // namespace

namespace {
// The boxes of everything the clip draws, each mapped through m on its own.
void AddContentBounds(const Clip& c, const Matrix& m, Bounds& b, bool strokes, int level) {
  if (level > Stage::kMaxNesting) return;
  if (c.field && c.field->def) AddRect(c.field->def->bounds, m, b);
  if (c.drawing && !c.drawing->Empty()) {
    const ShapeGeometry& g = c.drawing->Geometry();
    const double pad = strokes ? g.maxLineWidth / 2.0 : 0;
    b.AddRect(m, g.minX - pad, g.minY - pad, g.maxX + pad, g.maxY + pad);
  }
  for (const auto& [depth, o] : c.displayList) {
    if (o.surface) {
      b.AddRect(m * o.matrix, 0, 0, o.surface->width * 20.0, o.surface->height * 20.0);
      continue;
    }
    if (!o.character) continue;
    const Matrix om = m * o.matrix;
    if (o.clip) {
      AddContentBounds(*o.clip, om, b, strokes, level + 1);
      continue;
    }
    const Character& ch = *o.character;
    if (ch.kind == Character::Kind::Shape && ch.shape) {
      const Shape& s = *ch.shape;
      AddRect(!strokes && s.version >= 4 ? s.edgeBounds : s.bounds, om, b);
    }
    else if (ch.kind == Character::Kind::Text && ch.text) AddRect(ch.text->bounds, om, b);
    else if (ch.kind == Character::Kind::Morph && ch.morph) {
      // Between its two ends by the ratio.
      const double t = o.ratio / 65535.0;
      const Rect& s = ch.morph->startBounds;
      const Rect& e = ch.morph->endBounds;
      b.AddRect(om, s.xMin + (e.xMin - s.xMin) * t, s.yMin + (e.yMin - s.yMin) * t, s.xMax + (e.xMax - s.xMax) * t,
                s.yMax + (e.yMax - s.yMax) * t);
    }
  }
}

}  // namespace

void AddClipBounds(const Clip& c, const Matrix& m, Bounds& out, bool strokes, int level) {
  // The clip's own box first, then that box under m: looser than its
  // content mapped piece by piece, as the player measures it.
  if (m == Matrix{}) return AddContentBounds(c, m, out, strokes, level);
  Bounds local;
  AddContentBounds(c, Matrix{}, local, strokes, level);
  // The player keeps that box in whole twips.
  if (local.any)
    out.AddRect(m, std::round(local.xMin), std::round(local.yMin), std::round(local.xMax), std::round(local.yMax));
}

Matrix ConcatenatedMatrix(const Clip& c) {
  Matrix m;
  int steps = 0;
  for (const Clip* k = &c; k && steps <= Stage::kMaxNesting + 1; k = k->parent, ++steps)
    if (k->holder) m = k->holder->matrix * m;
  return m;
}

bool Invert(const Matrix& m, Matrix& out) {
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || det == 0) return false;
  out.a = m.d / det;
  out.b = -m.b / det;
  out.c = -m.c / det;
  out.d = m.a / det;
  out.tx = -(out.a * m.tx + out.c * m.ty);
  out.ty = -(out.b * m.tx + out.d * m.ty);
  return true;
}

bool ClipCovers(HitTester& hit, const Clip& c, double x, double y, bool shapeFlag) {
  const Matrix m = ConcatenatedMatrix(c);
  if (!shapeFlag) {
    Bounds b;
    AddClipBounds(c, m, b);
    return b.any && x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax;
  }
  if (!c.holder) return false;
  return hit.Contains(*c.holder, m, x, y);
}

const Clip* Stage::ClipBySerial(std::uint64_t serial) const {
  auto it = clips_.find(serial);
  return it == clips_.end() ? nullptr : it->second;
}

}  // namespace swf
