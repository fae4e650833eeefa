#pragma once
// Fonts, static texts and edit texts as read from the file.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/format/Reader.h"
#include "swf/format/Types.h"

namespace swf {

struct Glyph {
  Shape shape;             // one fill (index 1), coordinates in em units
  std::uint16_t code = 0;  // UCS-2 (or the font's own code page when not wide)
  double advance = 0;      // em units; 0 when the font has no layout
  Rect bounds;
};

struct Font {
  std::uint16_t id = 0;
  int version = 1;         // DefineFont 1..3
  std::string name;
  bool bold = false, italic = false, hasLayout = false;
  // Glyph coordinates are in twips of a 1024 em (1, 2) or twentieths of it (3).
  double emSize = 1024;
  double ascent = 0, descent = 0, leading = 0;  // em units
  // Kerning pairs of the layout table: (left code << 16 | right code) -> em units.
  std::unordered_map<std::uint32_t, std::int16_t> kerning;
  std::vector<Glyph> glyphs;
  std::unordered_map<std::uint16_t, std::uint16_t> byCode;  // code -> glyph index
  void IndexCodes();
};

struct GlyphEntry {
  std::uint32_t index = 0;
  std::int32_t advance = 0;  // twips
};

struct TextRecord {
  std::optional<std::uint16_t> fontId;
  std::optional<Rgba> color;
  std::optional<std::int16_t> x, y;  // twips
  std::uint16_t height = 0;           // twips, with fontId
  std::vector<GlyphEntry> glyphs;
};

struct StaticText {
  std::uint16_t id = 0;
  int version = 1;  // DefineText 1 (RGB) or 2 (RGBA)
  Rect bounds;
  Matrix matrix;
  std::vector<TextRecord> records;
};

struct EditText {
  std::uint16_t id = 0;
  Rect bounds;
  bool wordWrap = false, multiline = false, password = false, readOnly = false;
  bool autoSize = false, noSelect = false, border = false, html = false, useOutlines = false;
  std::optional<std::uint16_t> fontId;
  std::string fontClass;
  std::uint16_t height = 240;  // twips
  Rgba color{0, 0, 0, 255};
  std::optional<std::uint16_t> maxLength;
  std::uint8_t align = 0;  // 0 left, 1 right, 2 centre, 3 justify
  std::uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
  std::int16_t leading = 0;
  std::string variable;
  std::string initialText;
};

// DefineFont (1), DefineFont2 (2), DefineFont3 (3) bodies.
Font ReadFont(Reader& r, int version);
// DefineFontInfo (1) or DefineFontInfo2 (2) into its font: name, style, codes.
void ReadFontInfo(Reader& r, int version, Font& font);
StaticText ReadStaticText(Reader& r, int version);
EditText ReadEditText(Reader& r);

}  // namespace swf
