#pragma once
// Text fields laid out into positioned glyphs: the HTML subset fields use,
// paragraphs, word wrap, alignment, margins, indent and leading.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "swf/format/Movie.h"

namespace swf {

// Fonts the host provides for text without embedded outlines.
class DeviceFonts;

struct TextFormat {
  std::string face;           // empty: the field's own font
  double size = 240;          // twips
  Rgba color{0, 0, 0, 255};
  bool bold = false, italic = false, underline = false;
  std::uint8_t align = 0;     // 0 left, 1 right, 2 centre, 3 justify
  bool kerning = false;       // the font's kerning pairs apply
  double letterSpacing = 0;   // twips added after every character
  double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;  // twips
  bool bullet = false;        // a list item: indented, a bullet before its first line
};

// A run of characters (UTF-8 decoded) in one format; '\n' ends a paragraph.
struct TextSpan {
  std::u32string text;
  TextFormat format;
};

struct LaidGlyph {
  const Shape* shape = nullptr;
  double scale = 1;  // twips per glyph unit
  double x = 0, y = 0;  // baseline origin, twips in the field's space
  Rgba color;
  double size = 0;  // twips, the font size
};

struct LaidLine {
  double x0 = 0, x1 = 0, y = 0;  // an underline, twips
  double thickness = 20;
  Rgba color;
};

// Where a caret before one character stands: x and its line's top and bottom, twips.
struct CaretStop {
  double x = 0, top = 0, bottom = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  std::vector<LaidLine> underlines;
  // One stop per character laid out, then one after the last.
  std::vector<CaretStop> stops;
  // The extent of the laid-out text without the field's gutters, twips.
  double textWidth = 0, textHeight = 0;
  // The box the laid glyphs cover, twips in the field's space (empty when
  // x0 > x1): text may run past the field's bounds.
  double inkX0 = 1e300, inkY0 = 1e300, inkX1 = -1e300, inkY1 = -1e300;
};

// One rule of a style sheet: the members it sets, the rest left as they are.
struct StyleRule {
  std::optional<std::string> face;
  std::optional<double> size, leftMargin, rightMargin, indent, letterSpacing, leading;  // twips
  std::optional<Rgba> color;
  std::optional<bool> bold, italic, underline, kerning;
  std::optional<std::uint8_t> align;
  // How the element stands: 0 inline, 1 a block of its own, 2 not shown.
  std::optional<std::uint8_t> display;
  void ApplyTo(TextFormat& f) const;
};

// A field's style sheet: rules by selector ("p", ".name"), lower case.
using StyleRules = std::map<std::string, StyleRule>;

// A rule from CSS property names and their values ("fontSize" or
// "font-size", "12px", "#FF0000", "bold", ...); unknown names are ignored.
StyleRule MakeStyleRule(const std::vector<std::pair<std::string, std::string>>& props);

// How far a list item's text stands in from its margin, twips.
constexpr double kBulletIndent = 36 * 20;

// The most spans (and tags open at once) one field keeps.
constexpr std::size_t kMaxTextSpans = 10000;
constexpr std::size_t kMaxTagNesting = 64;
constexpr std::size_t kMaxFieldChars = 1 << 20;

// The characters of UTF-8 text; a broken sequence gives U+FFFD.
std::u32string DecodeUtf8(const std::string& utf8);
// Spans of a field's text: plain (line breaks end paragraphs) or HTML.
std::vector<TextSpan> PlainSpans(const std::string& utf8, const TextFormat& base);
// With a style sheet, its rules for the tags (p, li, a) and classes apply
// before each tag's own attributes.
std::vector<TextSpan> HtmlSpans(const std::string& html, const TextFormat& base,
                                const StyleRules* styles = nullptr);
// Spans written back as HTML the way the original player regenerates it:
// a P per paragraph (in a TEXTFORMAT when it has margins, indent or
// leading), a FONT with every member per run, B, I and U inside it, tags
// upper case. Runs without a face take `face`; empty text gives one empty
// paragraph in format `empty`.
std::string SpansHtml(const std::vector<TextSpan>& spans, const TextFormat& empty, const std::string& face);
// The characters of spans as plain text (UTF-8), paragraphs ended by '\r'.
std::string SpansText(const std::vector<TextSpan>& spans);
// Characters in spans (a paragraph break counts as one).
std::size_t SpansLength(const std::vector<TextSpan>& spans);
// Changes the format of characters [begin, end), splitting runs at the ends.
void FormatRange(std::vector<TextSpan>& spans, std::size_t begin, std::size_t end,
                 const std::function<void(TextFormat&)>& change);
// Puts text in format f in place of characters [begin, end).
void ReplaceRange(std::vector<TextSpan>& spans, std::size_t begin, std::size_t end, const std::u32string& text,
                  const TextFormat& f);
// The field's own format: its font size, colour, alignment and layout values.
TextFormat FieldFormat(const EditText& e);

class TextLayouter {
 public:
  TextLayouter(const Movie& movie, DeviceFonts* device) : movie_(movie), device_(device) {}
  TextLayout Layout(const EditText& field, const std::vector<TextSpan>& spans);

 private:
  struct FontRef {
    const Font* font = nullptr;
  };
  const Font* Choose(const EditText& field, const TextFormat& f);
  const Movie& movie_;
  DeviceFonts* device_;
};

}  // namespace swf
