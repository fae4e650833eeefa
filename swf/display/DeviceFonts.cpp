#include "swf/display/DeviceFonts.h"

#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace swf {

struct DeviceFonts::Loaded {
  std::vector<std::uint8_t> bytes;
  stbtt_fontinfo info{};
  double k = 1;  // glyph units per font unit
  Font face;
  std::map<char32_t, std::unique_ptr<Glyph>> glyphs;
};

DeviceFonts::DeviceFonts(Loader loader) : loader_(std::move(loader)) {}
DeviceFonts::~DeviceFonts() = default;

const Font* DeviceFonts::Face(const std::string& face, bool bold, bool italic) {
  std::string key = face + (bold ? "|b" : "|") + (italic ? "i" : "");
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second ? &it->second->face : nullptr;
  std::unique_ptr<Loaded> l;
  std::vector<std::uint8_t> bytes = loader_ ? loader_(face, bold, italic) : std::vector<std::uint8_t>{};
  if (!bytes.empty() && bytes.size() < (64u << 20)) {
    l = std::make_unique<Loaded>();
    l->bytes = std::move(bytes);
    int offset = stbtt_GetFontOffsetForIndex(l->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&l->info, l->bytes.data(), offset)) {
      l.reset();
    } else {
      l->face.version = 3;
      l->face.emSize = 20480;
      l->face.name = face;
      l->face.bold = bold;
      l->face.italic = italic;
      l->face.hasLayout = true;
      l->k = 20480.0 * stbtt_ScaleForMappingEmToPixels(&l->info, 1.0f);
      int ascent = 0, descent = 0, gap = 0;
      stbtt_GetFontVMetrics(&l->info, &ascent, &descent, &gap);
      l->face.ascent = ascent * l->k;
      l->face.descent = -descent * l->k;
      l->face.leading = gap * l->k;
    }
  }
  const Font* f = l ? &l->face : nullptr;
  faces_.emplace(key, std::move(l));
  return f;
}

bool DeviceFonts::Owns(const Font* f) const {
  for (const auto& [key, l] : faces_)
    if (l && &l->face == f) return true;
  return false;
}

const Glyph* DeviceFonts::GlyphOf(const Font* face, char32_t c) {
  Loaded* l = nullptr;
  for (auto& [key, v] : faces_)
    if (v && &v->face == face) l = v.get();
  if (!l) return nullptr;
  auto it = l->glyphs.find(c);
  if (it != l->glyphs.end()) return it->second.get();
  std::unique_ptr<Glyph> g;
  int index = stbtt_FindGlyphIndex(&l->info, static_cast<int>(c));
  if (index > 0 || c == U' ') {
    g = std::make_unique<Glyph>();
    g->code = static_cast<std::uint16_t>(c);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&l->info, index, &adv, &lsb);
    g->advance = adv * l->k;
    g->shape.version = 1;
    g->shape.fills.push_back(FillStyle{});
    stbtt_vertex* v = nullptr;
    int n = stbtt_GetGlyphShape(&l->info, index, &v);
    std::int32_t px = 0, py = 0;
    auto to = [&](double fx, double fy, std::int32_t& x, std::int32_t& y) {
      x = static_cast<std::int32_t>(std::lround(fx * l->k));
      y = static_cast<std::int32_t>(std::lround(-fy * l->k));
    };
    bool styled = false;
    for (int i = 0; i < n; ++i) {
      ShapeRecord r;
      std::int32_t x, y;
      to(v[i].x, v[i].y, x, y);
      if (v[i].type == STBTT_vmove) {
        r.kind = ShapeRecord::Kind::StyleChange;
        r.hasMove = true;
        r.moveX = x;
        r.moveY = y;
        if (!styled) r.fill1 = 1;
        styled = true;
      } else if (v[i].type == STBTT_vline) {
        r.kind = ShapeRecord::Kind::Straight;
        r.dx = x - px;
        r.dy = y - py;
      } else {
        // Cubic outlines (CFF) are drawn through their mean control point.
        double cxf = v[i].cx, cyf = v[i].cy;
        if (v[i].type == STBTT_vcubic) {
          cxf = (3.0 * (v[i].cx + v[i].cx1) - (v[i].x + (i ? v[i - 1].x : 0))) / 4;
          cyf = (3.0 * (v[i].cy + v[i].cy1) - (v[i].y + (i ? v[i - 1].y : 0))) / 4;
        }
        std::int32_t cx, cy;
        to(cxf, cyf, cx, cy);
        r.kind = ShapeRecord::Kind::Curved;
        r.cdx = cx - px;
        r.cdy = cy - py;
        r.dx = x - cx;
        r.dy = y - cy;
      }
      px = x;
      py = y;
      g->shape.records.push_back(r);
    }
    stbtt_FreeShape(&l->info, v);
  }
  const Glyph* out = g.get();
  l->glyphs.emplace(c, std::move(g));
  return out;
}

}  // namespace swf
