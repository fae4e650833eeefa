/*
 * Serializes button, font, static text and edit text characters into tag bodies and wraps each
 * body in the matching tag on a MovieWriter. The Write functions fill a BitWriter field by field
 * and choose flag bits from which optional members are set, then the Define functions take the
 * bytes and pick the tag code from the character's version field. BoxFont builds a Font of simple
 * box glyphs for tests to pass to these writers.
 */
#include "tests/support/SwfButtonText.h"

#include <algorithm>

#include "swf/format/Tags.h"

namespace swf::test {

namespace {

std::vector<std::uint8_t> Code(const Actions& a) { return a.Bytes(); }

void WriteButtonRecord(BitWriter& w, const ButtonRecord& r, int version) {
  // Only the low four bits carry the shown states; 0x20 and 0x10 flag a blend mode and filters,
  // and are set only for version 2 records.
  std::uint8_t flags = r.states & 0x0F;
  if (version >= 2 && r.blendMode) flags |= 0x20;
  if (version >= 2 && !r.filters.empty()) flags |= 0x10;
  w.U8(flags);
  w.U16(r.characterId);
  w.U16(r.depth);
  WriteMatrix(w, r.matrix);
  // Version 1 records end after the matrix; version 2 adds a color transform, then filters and a
  // blend mode, each only when present.
  if (version >= 2) {
    WriteCxForm(w, r.cxform, true);
    if (!r.filters.empty()) WriteFilters(w, r.filters);
    if (r.blendMode) w.U8(r.blendMode);
  }
}

}  // namespace

ButtonRecord ButtonShows(std::uint8_t states, std::uint16_t id, std::uint16_t depth, const Matrix& m) {
  ButtonRecord r;
  r.states = states;
  r.characterId = id;
  r.depth = depth;
  r.matrix = m;
  return r;
}

ButtonAction OnButton(std::uint16_t conditions, const Actions& a, std::uint8_t key) {
  ButtonAction b;
  b.conditions = conditions;
  b.keyCode = key;
  b.actions = Code(a);
  return b;
}

void WriteButton(BitWriter& w, const Button& b) {
  w.U16(b.id);
  // Version 1 has no action offset or conditions: records, a 0 terminator, then the raw action
  // code.
  if (b.version == 1) {
    for (const ButtonRecord& r : b.records) WriteButtonRecord(w, r, 1);
    w.U8(0);
    // Release actions only; the code carries its own end marker.
    for (const ButtonAction& a : b.actions) w.Bytes(a.actions);
    // With no actions, a lone end byte stands for the empty action list.
    if (b.actions.empty()) w.U8(0);
    return;
  }
  w.U8(b.trackAsMenu ? 1 : 0);
  BitWriter records;
  for (const ButtonRecord& r : b.records) WriteButtonRecord(records, r, 2);
  records.U8(0);
  auto rec = records.Take();
  // The offset counts the 2-byte offset field itself plus the records and their terminator; 0
  // means there are no condition actions.
  w.U16(b.actions.empty() ? 0 : static_cast<std::uint16_t>(rec.size() + 2));
  w.Bytes(rec);
  for (std::size_t i = 0; i < b.actions.size(); ++i) {
    const ButtonAction& a = b.actions[i];
    const bool last = i + 1 == b.actions.size();
    // Each entry's size covers its 4-byte header and its code, and the last entry gets 0 instead.
    w.U16(last ? 0 : static_cast<std::uint16_t>(4 + a.actions.size()));
    w.U8(static_cast<std::uint8_t>(a.conditions & 0xFF));
    // Bit 8 of the conditions goes into bit 0 of the second byte, under the key code. For example,
    // conditions 0x0108 with key 13 give bytes 0x08 and (13 << 1) | 1 = 27.
    w.U8(static_cast<std::uint8_t>((a.keyCode << 1) | ((a.conditions >> 8) & 0x01)));
    w.Bytes(a.actions);
  }
}

MovieWriter& DefineButton(MovieWriter& m, const Button& b) {
  BitWriter w;
  WriteButton(w, b);
  auto bytes = w.Take();
  m.Tag(b.version == 1 ? tag::DefineButton : tag::DefineButton2, bytes);
  return m;
}

MovieWriter& DefineButtonCxform(MovieWriter& m, std::uint16_t id, const CxForm& cx) {
  BitWriter w;
  w.U16(id);
  WriteCxForm(w, cx, false);
  auto bytes = w.Take();
  m.Tag(tag::DefineButtonCxform, bytes);
  return m;
}

MovieWriter& DefineButtonSound(MovieWriter& m, std::uint16_t id, const std::array<std::uint16_t, 4>& sounds) {
  BitWriter w;
  w.U16(id);
  // There is one id per button state, in array order, and 0 means no sound, written without a
  // following info byte.
  for (std::uint16_t s : sounds) {
    w.U16(s);
    if (s) w.U8(0);  // sound info without options
  }
  auto bytes = w.Take();
  m.Tag(tag::DefineButtonSound, bytes);
  return m;
}

namespace {

// Each glyph stream declares 4-bit fill and line index widths of 1 and 0 before its shape records.
void WriteGlyph(BitWriter& w, const Shape& s) {
  w.Bits(1, 4);  // one fill
  w.Bits(0, 4);  // no lines
  WriteShapeRecords(w, s, 1, 0);
}

}  // namespace

void WriteFont(BitWriter& w, const Font& f) {
  w.U16(f.id);
  std::vector<std::vector<std::uint8_t>> shapes;
  for (const Glyph& g : f.glyphs) {
    BitWriter gw;
    WriteGlyph(gw, g.shape);
    shapes.push_back(gw.Take());
  }
  // Version 1 writes only glyph offsets and shapes, with no name, flags or codes. Offsets count
  // from the table start, so three glyphs give a first offset of 6.
  if (f.version == 1) {
    std::size_t offset = 2 * shapes.size();
    for (const auto& s : shapes) {
      w.U16(static_cast<std::uint16_t>(offset));
      offset += s.size();
    }
    for (const auto& s : shapes) w.Bytes(s);
    return;
  }
  bool wideOffsets = false;
  std::size_t total = 0;
  for (const auto& s : shapes) total += s.size();
  // Wide offsets are chosen when the 2-byte table plus the shapes would pass 0xFFFF bytes.
  if (2 * shapes.size() + 2 + total > 0xFFFF) wideOffsets = true;
  const bool wideCodes = true;
  w.U8(static_cast<std::uint8_t>((f.hasLayout ? 0x80 : 0) | (wideOffsets ? 0x08 : 0) | (wideCodes ? 0x04 : 0) |
                                 (f.italic ? 0x02 : 0) | (f.bold ? 0x01 : 0)));
  w.U8(1);  // language
  w.U8(static_cast<std::uint8_t>(f.name.size()));
  w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(f.name.data()), f.name.size()));
  w.U16(static_cast<std::uint16_t>(f.glyphs.size()));
  const std::size_t entry = wideOffsets ? 4 : 2;
  // The table has one entry per glyph plus one for the code table. For two narrow glyphs of 10 and
  // 12 bytes, the offsets are 6 and 16, and the code table starts at 28.
  std::size_t offset = entry * (shapes.size() + 1);
  auto put = [&](std::size_t v) { wideOffsets ? w.U32(static_cast<std::uint32_t>(v)) : w.U16(static_cast<std::uint16_t>(v)); };
  for (const auto& s : shapes) {
    put(offset);
    offset += s.size();
  }
  put(offset);  // the code table
  for (const auto& s : shapes) w.Bytes(s);
  for (const Glyph& g : f.glyphs) w.U16(g.code);
  // The layout block follows only when hasLayout is set: ascent, descent, leading, per-glyph
  // advances and bounds, then kerning entries.
  if (!f.hasLayout) return;
  w.U16(static_cast<std::uint16_t>(f.ascent));
  w.U16(static_cast<std::uint16_t>(f.descent));
  w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(f.leading)));
  for (const Glyph& g : f.glyphs) w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(g.advance)));
  for (const Glyph& g : f.glyphs) WriteRect(w, g.bounds);
  w.U16(static_cast<std::uint16_t>(f.kerning.size()));
  for (const auto& [pair, adjust] : f.kerning) {
    if (wideCodes) {
      // A kerning key holds the first code in its high 16 bits and the second in the low 16.
      w.U16(static_cast<std::uint16_t>(pair >> 16));
      w.U16(static_cast<std::uint16_t>(pair));
    } else {
      w.U8(static_cast<std::uint8_t>(pair >> 16));
      w.U8(static_cast<std::uint8_t>(pair));
    }
    w.U16(static_cast<std::uint16_t>(adjust));
  }
}

MovieWriter& DefineFont(MovieWriter& m, const Font& f) {
  BitWriter w;
  WriteFont(w, f);
  auto bytes = w.Take();
  m.Tag(f.version == 1 ? tag::DefineFont : f.version == 2 ? tag::DefineFont2 : tag::DefineFont3, bytes, true);
  return m;
}

MovieWriter& DefineFontInfo(MovieWriter& m, const Font& f, int version, bool wideCodes) {
  BitWriter w;
  w.U16(f.id);
  w.U8(static_cast<std::uint8_t>(f.name.size()));
  w.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(f.name.data()), f.name.size()));
  // Version 2 always uses 16-bit codes and adds a language byte after the flags; codes follow in
  // glyph order.
  wideCodes = wideCodes || version == 2;
  w.U8(static_cast<std::uint8_t>((f.italic ? 0x04 : 0) | (f.bold ? 0x02 : 0) | (wideCodes ? 0x01 : 0)));
  if (version == 2) w.U8(1);
  for (const Glyph& g : f.glyphs) wideCodes ? w.U16(g.code) : w.U8(static_cast<std::uint8_t>(g.code));
  auto bytes = w.Take();
  m.Tag(version == 1 ? tag::DefineFontInfo : tag::DefineFontInfo2, bytes);
  return m;
}

void WriteStaticText(BitWriter& w, const StaticText& t) {
  w.U16(t.id);
  WriteRect(w, t.bounds);
  WriteMatrix(w, t.matrix);
  // The minimum and maximum advances start at 0, so the signed bit width always covers zero. The
  // glyph index width is at least one bit, even when every index is 0.
  std::uint32_t maxIndex = 0;
  std::int64_t minAdv = 0, maxAdv = 0;
  for (const TextRecord& r : t.records)
    for (const GlyphEntry& g : r.glyphs) {
      maxIndex = std::max(maxIndex, g.index);
      minAdv = std::min<std::int64_t>(minAdv, g.advance);
      maxAdv = std::max<std::int64_t>(maxAdv, g.advance);
    }
  const unsigned glyphBits = std::max(1u, UBitsFor(maxIndex)), advanceBits = SBitsFor({minAdv, maxAdv});
  w.U8(static_cast<std::uint8_t>(glyphBits));
  w.U8(static_cast<std::uint8_t>(advanceBits));
  for (const TextRecord& r : t.records) {
    // 0x80 marks a style record; the low bits say which of font, color, y and x follow, written in
    // the order font, color, x, y.
    w.U8(static_cast<std::uint8_t>(0x80 | (r.fontId ? 0x08 : 0) | (r.color ? 0x04 : 0) | (r.y ? 0x02 : 0) |
                                   (r.x ? 0x01 : 0)));
    if (r.fontId) w.U16(*r.fontId);
    if (r.color) t.version == 2 ? WriteRgba(w, *r.color) : WriteRgb(w, *r.color);
    if (r.x) w.U16(static_cast<std::uint16_t>(*r.x));
    if (r.y) w.U16(static_cast<std::uint16_t>(*r.y));
    // The text height is written only together with a font id.
    if (r.fontId) w.U16(r.height);
    w.U8(static_cast<std::uint8_t>(r.glyphs.size()));
    for (const GlyphEntry& g : r.glyphs) {
      w.Bits(g.index, glyphBits);
      w.SBits(g.advance, advanceBits);
    }
    // Each record's glyph entries are bit-packed and padded to a byte before the next record; a 0
    // byte ends the list.
    w.Align();
  }
  w.U8(0);
}

MovieWriter& DefineText(MovieWriter& m, const StaticText& t) {
  BitWriter w;
  WriteStaticText(w, t);
  auto bytes = w.Take();
  m.Tag(t.version == 2 ? tag::DefineText2 : tag::DefineText, bytes);
  return m;
}

void WriteEditText(BitWriter& w, const EditText& e) {
  w.U16(e.id);
  WriteRect(w, e.bounds);
  // Any nonzero layout field makes all five layout values be written.
  const bool hasLayout = e.align || e.leftMargin || e.rightMargin || e.indent || e.leading;
  w.U8(static_cast<std::uint8_t>((!e.initialText.empty() ? 0x80 : 0) | (e.wordWrap ? 0x40 : 0) |
                                 (e.multiline ? 0x20 : 0) | (e.password ? 0x10 : 0) | (e.readOnly ? 0x08 : 0) |
                                 0x04 | (e.maxLength ? 0x02 : 0) | (e.fontId ? 0x01 : 0)));
  w.U8(static_cast<std::uint8_t>((!e.fontClass.empty() ? 0x80 : 0) | (e.autoSize ? 0x40 : 0) |
                                 (hasLayout ? 0x20 : 0) | (e.noSelect ? 0x10 : 0) | (e.border ? 0x08 : 0) |
                                 (e.html ? 0x02 : 0) | (e.useOutlines ? 0x01 : 0)));
  if (e.fontId) w.U16(*e.fontId);
  if (!e.fontClass.empty()) w.String(e.fontClass);
  // The height follows whenever a font is named either by id or by class.
  if (e.fontId || !e.fontClass.empty()) w.U16(e.height);
  WriteRgba(w, e.color);
  if (e.maxLength) w.U16(*e.maxLength);
  if (hasLayout) {
    w.U8(e.align);
    w.U16(e.leftMargin);
    w.U16(e.rightMargin);
    w.U16(e.indent);
    w.U16(static_cast<std::uint16_t>(e.leading));
  }
  w.String(e.variable);
  if (!e.initialText.empty()) w.String(e.initialText);
}

MovieWriter& DefineEditText(MovieWriter& m, const EditText& e) {
  BitWriter w;
  WriteEditText(w, e);
  auto bytes = w.Take();
  m.Tag(tag::DefineEditText, bytes);
  return m;
}

Font BoxFont(std::uint16_t id, int version, const std::u16string& codes, bool layout) {
  Font f;
  f.id = id;
  f.version = version;
  f.name = "Boxes";
  // u is the em size over 1024: 1 for versions 1 and 2, 20 for version 3, so for version 3 an
  // ascent of 800 becomes 16000.
  f.emSize = version == 3 ? 20480 : 1024;
  f.hasLayout = layout && version > 1;
  const double u = f.emSize / 1024;
  f.ascent = 800 * u;
  f.descent = 200 * u;
  for (char16_t c : codes) {
    Glyph g;
    g.code = c;
    g.advance = 600 * u;
    const auto s = [&](double v) { return static_cast<std::int32_t>(v * u); };
    if (c != u' ') {
      ShapeBuilder b(1);
      auto fill = b.AddSolidFill({0, 0, 0, 255});
      // A box 500 wide and 700 high on the baseline with a notch cut from its top.
      const double notch = 100 + (c % 8) * 60;
      b.MoveTo(s(0), s(0)).Styles(0, fill, 0).LineTo(s(0), s(-700)).LineTo(s(200), s(-700))
          .LineTo(s(200), s(-700 + notch)).LineTo(s(300), s(-700 + notch)).LineTo(s(300), s(-700))
          .LineTo(s(500), s(-700)).LineTo(s(500), s(0)).LineTo(s(0), s(0));
      g.shape = b.Build(0);
      // The fill list is dropped after Build, so the glyph keeps only its shape records.
      g.shape.fills.clear();
      g.bounds = Rect{0, s(500), s(-700), 0};
    } else {
      // A space gets no outline, only an empty version 1 shape, but it keeps its advance.
      g.shape.version = 1;
    }
    f.glyphs.push_back(std::move(g));
  }
  f.IndexCodes();
  return f;
}

}  // namespace swf::test
