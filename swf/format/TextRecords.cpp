// Font and text records.
#include <algorithm>

#include "swf/format/Records.h"
#include "swf/format/Text.h"

namespace swf {

// Rebuilt from scratch on each call. emplace keeps the first glyph for a duplicate code, so later
// glyphs with that code cannot be found by code.
void Font::IndexCodes() {
  byCode.clear();
  for (std::size_t i = 0; i < glyphs.size(); ++i) byCode.emplace(glyphs[i].code, static_cast<std::uint16_t>(i));
}

namespace {

// One glyph's shape: fill and line bit counts, then shape records.
Shape ReadGlyphShape(Reader r) {
  // Works on its own sub-reader copied by value, so bit reads cannot run into the next glyph. One
  // default fill is pushed first so that the records' fill index 1 refers to it.
  Shape s;
  s.version = 1;
  FillStyle fill;
  s.fills.push_back(fill);
  // A zero-length glyph gives a shape with the fill but no records.
  if (r.AtEnd()) return s;
  unsigned fillBits = r.Bits(4), lineBits = r.Bits(4);
  ReadShapeRecords(r, 1, fillBits, lineBits, s.records);
  return s;
}

// Glyph i spans offsets[i] to offsets[i + 1] (the last one to `end`).
void ReadGlyphs(Reader& r, std::size_t base, const std::vector<std::uint32_t>& offsets, std::size_t end,
                Font& font) {
  // Offsets are relative to base. With base 10, offsets {4, 10} and end 30, glyph 0 reads bytes 14
  // to 20 and glyph 1 reads bytes 20 to 30. A span that is reversed or runs past the data throws.
  font.glyphs.resize(offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    std::size_t from = base + offsets[i];
    std::size_t to = i + 1 < offsets.size() ? base + offsets[i + 1] : end;
    if (from > to || to > r.Size()) throw Error("Glyph offset out of range");
    font.glyphs[i].shape = ReadGlyphShape(Reader(r.Data() + from, to - from));
  }
}

}  // namespace

Font ReadFont(Reader& r, int version) {
  Font f;
  f.version = version;
  f.id = r.U16();
  if (version == 1) {
    const std::size_t base = r.Pos();
    if (r.AtEnd()) return f;
    std::uint16_t first = r.U16();
    // The first offset also measures the offset table itself, two bytes per entry: a first offset
    // of 6 means three glyphs.
    std::size_t count = first / 2;
    std::vector<std::uint32_t> offsets{first};
    for (std::size_t i = 1; i < count; ++i) offsets.push_back(r.U16());
    ReadGlyphs(r, base, offsets, r.Size(), f);
    // Version 1 carries no code table, so codes are glyph indexes until ReadFontInfo replaces
    // them.
    for (std::size_t i = 0; i < f.glyphs.size(); ++i) f.glyphs[i].code = static_cast<std::uint16_t>(i);
    return f;
  }
  // Version 3 coordinates are twentieths, so its em is 1024 * 20.
  if (version == 3) f.emSize = 20480;
  std::uint8_t flags = r.U8();
  f.hasLayout = flags & 0x80;
  const bool wideOffsets = flags & 0x08, wideCodes = flags & 0x04;
  f.italic = flags & 0x02;
  f.bold = flags & 0x01;
  r.U8();  // language
  std::uint8_t nameLen = r.U8();
  auto name = r.Bytes(nameLen);
  f.name.assign(name.begin(), name.end());
  while (!f.name.empty() && f.name.back() == '\0') f.name.pop_back();
  std::uint16_t count = r.U16();
  const std::size_t base = r.Pos();
  std::vector<std::uint32_t> offsets(count);
  for (auto& o : offsets) o = wideOffsets ? r.U32() : r.U16();
  // The code table offset follows the glyph offsets and, like them, is relative to base.
  std::size_t codeTable = base + (wideOffsets ? r.U32() : r.U16());
  if (count == 0) {
    // Fonts without glyphs may leave out the code table offset's target.
    codeTable = std::min(codeTable, r.Size());
  }
  // The code table must lie between the end of the offset table and the end of the data. This
  // keeps the Skip below from going backwards.
  if (codeTable > r.Size() || codeTable < r.Pos()) throw Error("Font code table out of range");
  ReadGlyphs(r, base, offsets, codeTable, f);
  r.Skip(codeTable - r.Pos());
  for (auto& g : f.glyphs) g.code = wideCodes ? r.U16() : r.U8();
  // With no layout, advances stay 0 and ascent, descent and leading stay 0.
  if (f.hasLayout && !r.AtEnd()) {
    f.ascent = r.U16();
    f.descent = r.U16();
    f.leading = r.S16();
    // Advances are read unsigned, as the original does (a "negative" one is a long step).
    for (auto& g : f.glyphs) g.advance = r.U16();
    for (auto& g : f.glyphs) g.bounds = ReadRect(r);
    // Kerning pairs; a table cut short keeps the pairs read whole.
    if (r.Size() - r.Pos() >= 2) {
      std::size_t pairs = r.U16();
      const std::size_t each = wideCodes ? 6 : 4;
      // Caps the declared count by whole entries left: 10 bytes with narrow codes (4 each) allow
      // at most 2 pairs.
      pairs = std::min(pairs, (r.Size() - r.Pos()) / each);
      for (std::size_t i = 0; i < pairs; ++i) {
        std::uint32_t a = wideCodes ? r.U16() : r.U8();
        std::uint32_t b = wideCodes ? r.U16() : r.U8();
        // A repeated pair keeps its last value.
        f.kerning[(a << 16) | b] = r.S16();
      }
    }
  }
  f.IndexCodes();
  return f;
}

// Must run after ReadFont. Codes are read only for glyphs already present, and reading stops early
// when data runs out, leaving the remaining codes unchanged.
void ReadFontInfo(Reader& r, int version, Font& font) {
  std::uint8_t nameLen = r.U8();
  auto name = r.Bytes(nameLen);
  font.name.assign(name.begin(), name.end());
  while (!font.name.empty() && font.name.back() == '\0') font.name.pop_back();
  std::uint8_t flags = r.U8();
  font.italic = flags & 0x04;
  font.bold = flags & 0x02;
  // Version 2 always has 16-bit codes; version 1 has them only when the low flag bit is set.
  const bool wide = version == 2 || (flags & 0x01);
  if (version == 2) r.U8();  // language
  for (auto& g : font.glyphs) {
    if (r.AtEnd()) break;
    g.code = wide ? r.U16() : r.U8();
  }
  font.IndexCodes();
}

StaticText ReadStaticText(Reader& r, int version) {
  StaticText t;
  t.version = version;
  t.id = r.U16();
  t.bounds = ReadRect(r);
  t.matrix = ReadMatrix(r);
  unsigned glyphBits = r.U8(), advanceBits = r.U8();
  // Widths above 32 bits could not fit the 32-bit glyph fields.
  if (glyphBits > 32 || advanceBits > 32) throw Error("Text glyph field too wide");
  for (;;) {
    std::uint8_t flags = r.U8();
    // A zero flag byte ends the record list.
    if (flags == 0) break;
    TextRecord rec;
    if (flags & 0x08) rec.fontId = r.U16();
    if (flags & 0x04) rec.color = version == 2 ? ReadRgba(r) : ReadRgb(r);
    if (flags & 0x01) rec.x = r.S16();
    if (flags & 0x02) rec.y = r.S16();
    // The height belongs to the font flag, but it is read after the offsets.
    if (flags & 0x08) rec.height = r.U16();
    std::uint8_t count = r.U8();
    rec.glyphs.resize(count);
    for (auto& g : rec.glyphs) {
      g.index = r.Bits(glyphBits);
      g.advance = r.SBits(advanceBits);
    }
    // Each record's glyph entries are bit-packed, so the next flag byte starts on a byte boundary.
    r.Align();
    t.records.push_back(std::move(rec));
  }
  return t;
}

EditText ReadEditText(Reader& r) {
  EditText e;
  e.id = r.U16();
  e.bounds = ReadRect(r);
  std::uint8_t f1 = r.U8(), f2 = r.U8();
  const bool hasText = f1 & 0x80;
  e.wordWrap = f1 & 0x40;
  e.multiline = f1 & 0x20;
  e.password = f1 & 0x10;
  e.readOnly = f1 & 0x08;
  const bool hasColor = f1 & 0x04, hasMaxLength = f1 & 0x02, hasFont = f1 & 0x01;
  const bool hasFontClass = f2 & 0x80;
  e.autoSize = f2 & 0x40;
  const bool hasLayout = f2 & 0x20;
  e.noSelect = f2 & 0x10;
  e.border = f2 & 0x08;
  e.html = f2 & 0x02;
  e.useOutlines = f2 & 0x01;
  if (hasFont) e.fontId = r.U16();
  if (hasFontClass) e.fontClass = r.String();
  // The height is present with either a font id or a font class; otherwise the 240-twip default
  // stays.
  if (hasFont || hasFontClass) e.height = r.U16();
  // Edit text colour is always RGBA, unlike static text.
  if (hasColor) e.color = ReadRgba(r);
  if (hasMaxLength) e.maxLength = r.U16();
  if (hasLayout) {
    e.align = r.U8();
    e.leftMargin = r.U16();
    e.rightMargin = r.U16();
    e.indent = r.U16();
    e.leading = r.S16();
  }
  // The variable name is always present; the initial text only when the high bit of the first flag
  // byte is set.
  e.variable = r.String();
  if (hasText) e.initialText = r.String();
  return e;
}

}  // namespace swf
