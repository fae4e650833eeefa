// Static texts and text fields: glyph outlines filled in their colour.
#include <algorithm>
#include <cmath>

#include "swf/display/TextField.h"
#include "swf/render/Renderer.h"

namespace swf {

namespace {

float Pin(double v) {
  if (!(v == v)) return 0;
  return static_cast<float>(std::clamp(v, -1e7, 1e7));
}

raster::Point Map(const Matrix& m, double x, double y) {
  return {Pin(m.a * x + m.c * y + m.tx), Pin(m.b * x + m.d * y + m.ty)};
}

Matrix Place(double x, double y, double scale) { return Matrix{scale, 0, 0, scale, x, y}; }

}  // namespace

void Renderer::DrawGlyph(const Shape& glyph, const Matrix& m, Rgba color) {
  const ShapeGeometry& g = Geometry(glyph);
  raster::Paint paint;
  paint.color = maskMode_ ? raster::Rgba{255, 255, 255, 255} : raster::Rgba{color.r, color.g, color.b, color.a};
  if (!maskMode_ && color.a == 0) return;
  for (const auto& grp : g.groups)
    for (const auto& part : grp.fills) {
      if (part.segments.empty()) continue;
      if (part.segments.size() > budget_) return Stop(Limit::DrawEdges);
      budget_ -= part.segments.size();
      raster::Path path;
      bool have = false;
      raster::Point last{};
      for (const auto& s : part.segments) {
        raster::Point p0 = Map(m, s.x0, s.y0);
        if (!have || p0.x != last.x || p0.y != last.y) path.MoveTo(p0);
        raster::Point p1 = Map(m, s.x1, s.y1);
        if (s.curve) path.QuadTo(Map(m, s.cx, s.cy), p1);
        else path.LineTo(p1);
        last = p1;
        have = true;
      }
      // Outlines of fonts made from TrueType overlap at times: non-zero keeps them whole.
      canvas_->Fill(path, paint, raster::FillRule::NonZero, aa_);
    }
}

void Renderer::FillRect(const Rect& r, const Matrix& m, Rgba color) {
  if (Stopped()) return;
  raster::Paint paint;
  paint.color = maskMode_ ? raster::Rgba{255, 255, 255, 255} : raster::Rgba{color.r, color.g, color.b, color.a};
  raster::Path path;
  path.MoveTo(Map(m, r.xMin, r.yMin));
  path.LineTo(Map(m, r.xMax, r.yMin));
  path.LineTo(Map(m, r.xMax, r.yMax));
  path.LineTo(Map(m, r.xMin, r.yMax));
  path.LineTo(Map(m, r.xMin, r.yMin));
  canvas_->Fill(path, paint, raster::FillRule::NonZero, aa_);
}

void Renderer::TextExtent(const Rect& b, const Matrix& m, DeviceBox& box) {
  // Glyphs may reach past the bounds a little (italics, a field's overflow).
  double pad = 2 + std::sqrt(std::fabs(m.a * m.d - m.b * m.c)) * 200;
  GrowBox(m, b.xMin, b.yMin, b.xMax, b.yMax, pad, box);
}

void Renderer::DrawStaticText(const StaticText& text, const Matrix& m, const CxForm& cx) {
  const Matrix tm = m * text.matrix;
  const Font* font = nullptr;
  Rgba color{0, 0, 0, 255};
  double x = 0, y = 0, height = 0;
  for (const TextRecord& r : text.records) {
    if (Stopped()) return;
    if (r.fontId) {
      font = movie_->FindFont(*r.fontId);
      height = r.height;
    }
    if (r.color) color = *r.color;
    if (r.x) x = *r.x;
    if (r.y) y = *r.y;
    const Rgba shown = cx.Apply(color);
    for (const GlyphEntry& g : r.glyphs) {
      // Indexes past the font's glyphs draw nothing but still advance.
      if (font && g.index < font->glyphs.size())
        DrawGlyph(font->glyphs[g.index].shape, tm * Place(x, y, height / font->emSize), shown);
      x += g.advance;
    }
  }
}

void Renderer::DrawField(const TextFieldState& field, const Matrix& m, const CxForm& cx) {
  const EditText& e = *field.def;
  if (e.border) {
    // A one-pixel black frame around a white field.
    const Rect& b = e.bounds;
    double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    double px = sx > 0 ? 1 / sx : 20, py = sy > 0 ? 1 / sy : 20;
    Rect inner{static_cast<std::int32_t>(b.xMin + px), static_cast<std::int32_t>(b.xMax - px),
               static_cast<std::int32_t>(b.yMin + py), static_cast<std::int32_t>(b.yMax - py)};
    FillRect(b, m, cx.Apply({0, 0, 0, 255}));
    if (inner.xMin < inner.xMax && inner.yMin < inner.yMax) FillRect(inner, m, cx.Apply({255, 255, 255, 255}));
  }
  for (const LaidGlyph& g : field.layout.glyphs) {
    if (Stopped()) return;
    // Lines run downwards: the rest lie below the field, where nothing shows.
    if (g.y - g.size > e.bounds.yMax) break;
    DrawGlyph(*g.shape, m * Place(g.x, g.y, g.scale), cx.Apply(g.color));
  }
  for (const LaidLine& u : field.layout.underlines) {
    Rect r{static_cast<std::int32_t>(u.x0), static_cast<std::int32_t>(u.x1), static_cast<std::int32_t>(u.y),
           static_cast<std::int32_t>(u.y + u.thickness)};
    FillRect(r, m, cx.Apply(u.color));
  }
}

}  // namespace swf
