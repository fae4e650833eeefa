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

// Glyph curves are cut into lines in the glyph's own space, to a tenth of a
// pixel at an em of 1024 px, so that any size shows them close to the true
// curve: a step h of the parameter strays |p0 - 2c + p1| h^2 / 4 from it.
constexpr int kMaxGlyphCurvePieces = 64;
int GlyphCurvePieces(const ShapeGeometry::Segment& s, double em) {
  const double tolerance = std::max(em, 1.0) / 10240;
  const double dx = s.x0 - 2 * s.cx + s.x1, dy = s.y0 - 2 * s.cy + s.y1;
  const double n = std::ceil(std::sqrt(std::hypot(dx, dy) / (4 * tolerance)));
  if (!(n < kMaxGlyphCurvePieces)) return kMaxGlyphCurvePieces;
  return std::max(1, static_cast<int>(n));
}

// A field's text colour reaches its glyphs as a multiplier of white in 8.8
// fixed point, the fraction dropped: full channels stay full, the rest lose
// a step (#FF99CC shows as 255, 152, 203).
Rgba FieldInk(Rgba c) {
  auto channel = [](std::uint8_t v) { return static_cast<std::uint8_t>((255 * (v * 256 / 255)) >> 8); };
  return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

}  // namespace

void Renderer::DrawGlyph(const Shape& glyph, double em, const Matrix& place, Rgba color) {
  const ShapeGeometry& g = Geometry(glyph);
  // A glyph's origin lands on the device's twip grid, halves rounded up.
  Matrix m = place;
  m.tx = std::floor(m.tx * 20 + 0.5) / 20;
  m.ty = std::floor(m.ty * 20 + 0.5) / 20;
  raster::Paint paint;
  paint.color = maskMode_ ? raster::Rgba{255, 255, 255, 255} : raster::Rgba{color.r, color.g, color.b, color.a};
  if (!maskMode_ && color.a == 0) return;
  for (const auto& grp : g.groups)
    for (const auto& part : grp.fills) {
      if (part.segments.empty()) continue;
      // Every piece of a cut curve counts against the frame's edges.
      std::size_t edges = 0;
      for (const auto& s : part.segments) edges += s.curve ? static_cast<std::size_t>(GlyphCurvePieces(s, em)) : 1;
      if (edges > budget_) return Stop(Limit::DrawEdges);
      budget_ -= edges;
      raster::Path path;
      bool have = false;
      raster::Point last{};
      for (const auto& s : part.segments) {
        raster::Point p0 = Map(m, s.x0, s.y0);
        if (!have || p0.x != last.x || p0.y != last.y) path.MoveTo(p0);
        raster::Point p1 = Map(m, s.x1, s.y1);
        if (s.curve) {
          const int n = GlyphCurvePieces(s, em);
          for (int i = 1; i < n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1 - t;
            path.LineTo(Map(m, u * u * s.x0 + 2 * t * u * s.cx + t * t * s.x1,
                            u * u * s.y0 + 2 * t * u * s.cy + t * t * s.y1));
          }
          path.LineTo(p1);
        } else {
          path.LineTo(p1);
        }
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

void Renderer::FieldExtent(const TextFieldState& field, const Matrix& m, DeviceBox& box) {
  // Glyphs that run past the box count too: a field used as a mask shows them.
  Rect r = field.def->bounds;
  const TextLayout& l = field.layout;
  if (l.inkX0 <= l.inkX1) {
    auto pin = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); };
    r = {std::min(r.xMin, pin(std::floor(l.inkX0))), std::max(r.xMax, pin(std::ceil(l.inkX1))),
         std::min(r.yMin, pin(std::floor(l.inkY0))), std::max(r.yMax, pin(std::ceil(l.inkY1)))};
  }
  TextExtent(r, m, box);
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
        DrawGlyph(font->glyphs[g.index].shape, font->emSize, tm * Place(x, y, height / font->emSize), shown);
      x += g.advance;
    }
  }
}

void Renderer::DrawFieldBox(const TextFieldState& field, const Matrix& m, const CxForm& cx) {
  const Rect& b = field.def->bounds;
  // Device text is drawn upright: a field of it turned or sheared by less
  // than moves a corner half a pixel keeps the snapped upright box.
  const bool nearUpright = !field.def->useOutlines &&
                           std::fabs(m.b) * (static_cast<double>(b.xMax) - b.xMin) < 0.5 &&
                           std::fabs(m.c) * (static_cast<double>(b.yMax) - b.yMin) < 0.5;
  if ((m.b != 0 || m.c != 0) && !nearUpright) {
    // Turned or sheared: the box follows the matrix, the frame a twentieth inside.
    if (field.background) FillRect(b, m, cx.Apply(field.backgroundColor));
    if (field.border) {
      double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
      auto px = static_cast<std::int32_t>(sx > 0 ? std::ceil(1 / sx) : 20);
      auto py = static_cast<std::int32_t>(sy > 0 ? std::ceil(1 / sy) : 20);
      const Rgba c = cx.Apply(field.borderColor);
      FillRect({b.xMin, b.xMax, b.yMin, b.yMin + py}, m, c);
      FillRect({b.xMin, b.xMax, b.yMax - py, b.yMax}, m, c);
      FillRect({b.xMin, b.xMin + px, b.yMin, b.yMax}, m, c);
      FillRect({b.xMax - px, b.xMax, b.yMin, b.yMax}, m, c);
    }
    return;
  }
  // Upright boxes snap to whole pixels: the fill covers [x0, x1) x [y0, y1)
  // and the frame is the one-pixel outline through the snapped corners,
  // less the far corner, as the original draws it.
  // Halves round down (20.5 px lands on 20).
  auto snap = [](double v) { return static_cast<std::int32_t>(std::clamp(std::ceil(v - 0.5), -1e8, 1e8)); };
  // The far edges lie a snapped width and height from the near ones.
  const double w = std::fabs(m.a * (static_cast<double>(b.xMax) - b.xMin));
  const double h = std::fabs(m.d * (static_cast<double>(b.yMax) - b.yMin));
  std::int32_t x0 = snap(std::min(m.a * b.xMin, m.a * b.xMax) + m.tx), x1 = x0 + snap(w);
  std::int32_t y0 = snap(std::min(m.d * b.yMin, m.d * b.yMax) + m.ty), y1 = y0 + snap(h);
  const Matrix id;
  if (field.background && x0 < x1 && y0 < y1) FillRect({x0, x1, y0, y1}, id, cx.Apply(field.backgroundColor));
  if (field.border) {
    const Rgba c = cx.Apply(field.borderColor);
    FillRect({x0, x1, y0, y0 + 1}, id, c);
    FillRect({x0, x1, y1, y1 + 1}, id, c);
    FillRect({x0, x0 + 1, y0, y1}, id, c);
    FillRect({x1, x1 + 1, y0, y1}, id, c);
    // Fields drawn with embedded outlines show the far corner partly covered.
    if (field.def->useOutlines) {
      Rgba corner = c;
      corner.a = static_cast<std::uint8_t>(corner.a * 160 / 255);
      FillRect({x1, x1 + 1, y1, y1 + 1}, id, corner);
    }
  }
}

void Renderer::DrawField(const TextFieldState& field, const Matrix& m, const CxForm& cx) {
  const EditText& e = *field.def;
  if (field.background || field.border) DrawFieldBox(field, m, cx);
  // Text that runs past the box is cut at its edges, but a field used as a
  // mask shows all its glyphs.
  const TextLayout& l = field.layout;
  const Rect& b = e.bounds;
  const raster::ClipMask* outer = canvas_->Clip();
  const std::size_t masksBefore = masksInUse_;
  if (!maskMode_ && l.inkX0 <= l.inkX1 &&
      (l.inkX0 < b.xMin || l.inkX1 > b.xMax || l.inkY0 < b.yMin || l.inkY1 > b.yMax)) {
    const raster::ClipMask* mask = BuildRectMask(b, m);
    if (!mask) return;
    canvas_->SetClip(mask);
  }
  DrawFieldText(field, m, cx);
  canvas_->SetClip(outer);
  masksInUse_ = masksBefore;
}

void Renderer::DrawFieldText(const TextFieldState& field, const Matrix& m, const CxForm& cx) {
  const EditText& e = *field.def;
  for (const LaidGlyph& g : field.layout.glyphs) {
    if (Stopped()) return;
    // Lines run downwards: the rest lie below the field, where nothing shows.
    if (g.y - g.size > e.bounds.yMax) break;
    DrawGlyph(*g.shape, g.scale > 0 ? g.size / g.scale : 1024, m * Place(g.x, g.y, g.scale), cx.Apply(FieldInk(g.color)));
  }
  if (field.focused && field.caret < field.layout.stops.size()) {
    // A steady one-pixel caret in the field's text colour.
    const CaretStop& st = field.layout.stops[field.caret];
    double sx = std::hypot(m.a, m.b);
    auto w = static_cast<std::int32_t>(sx > 0 ? std::max(1.0, std::round(1 / sx)) : 20);
    auto x = static_cast<std::int32_t>(std::lround(st.x));
    Rect r{x, x + w, static_cast<std::int32_t>(std::lround(st.top)), static_cast<std::int32_t>(std::lround(st.bottom))};
    FillRect(r, m, cx.Apply(e.color));
  }
  for (const LaidLine& u : field.layout.underlines) {
    Rect r{static_cast<std::int32_t>(u.x0), static_cast<std::int32_t>(u.x1), static_cast<std::int32_t>(u.y),
           static_cast<std::int32_t>(u.y + u.thickness)};
    FillRect(r, m, cx.Apply(u.color));
  }
}

}  // namespace swf
