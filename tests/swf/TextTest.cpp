// Fonts, static texts and text fields: reading, HTML, layout, drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GoldenCheck.h"
#include "swf/Player.h"
#include "swf/display/Stage.h"
#include "swf/display/TextLayout.h"
#include "swf/format/Movie.h"
#include "tests/support/SwfButtonText.h"
#include "tests/support/SwfClipExtra.h"

namespace swf {
namespace {

using namespace swf::test;
// Shorthand for kTwips, so pixel counts below read as n * T twips; the 200 px stage width, for
// instance, appears as 200 * T in the text bounds.
constexpr int T = kTwips;

// Each pass writes a box font as DefineFont version 1, 2 or 3 into a one-frame movie, parses the
// bytes and compares the font that comes back. Version 1 takes its name and codes from the
// DefineFontInfo tag written after it, so for that version the name and code checks also cover
// that tag.
TEST(FontRead, EveryVersionRoundTrips) {
  for (int version : {1, 2, 3}) {
    SCOPED_TRACE(version);
    Font f = BoxFont(5, version, u"AB z\u00e9");
    MovieWriter m(8, 100, 100);
    DefineFont(m, f);
    if (version == 1) DefineFontInfo(m, f, 2);
    m.ShowFrame();
    Movie movie = ParseMovie(m.Bytes());
    // The parser must raise no warning for any of the three versions.
    EXPECT_TRUE(movie.warnings.empty());
    const Font* got = movie.FindFont(5);
    ASSERT_TRUE(got);
    // Version 3 outlines use a 20480-unit em and the older versions a 1024-unit one, so emSize
    // shows which reading was used.
    EXPECT_EQ(got->emSize, version == 3 ? 20480 : 1024);
    EXPECT_EQ(got->name, "Boxes");
    ASSERT_EQ(got->glyphs.size(), f.glyphs.size());
    for (std::size_t i = 0; i < f.glyphs.size(); ++i) {
      EXPECT_EQ(got->glyphs[i].code, f.glyphs[i].code);
      EXPECT_EQ(got->glyphs[i].shape.records, f.glyphs[i].shape.records);
      // Advances and ascent are compared only from version 2 on; the version 1 pass skips them.
      if (version > 1) {
        EXPECT_EQ(got->glyphs[i].advance, f.glyphs[i].advance);
      }
    }
    EXPECT_EQ(got->byCode.at(u'\u00e9'), 4);
    if (version > 1) {
      EXPECT_EQ(got->ascent, f.ascent);
    }
  }
}

// The font is written as "Boxes" and not bold, and the info tag that follows carries "Other" and
// bold, so the parsed font must take both from the info tag. Its codes are written through
// DefineFontInfo(m, f, 1, false), and 'y' must still land on glyph 1.
TEST(FontRead, NarrowFontInfoCodes) {
  Font f = BoxFont(5, 1, u"xy");
  MovieWriter m(6, 100, 100);
  DefineFont(m, f);
  f.name = "Other";
  f.bold = true;
  DefineFontInfo(m, f, 1, false);
  m.ShowFrame();
  Movie movie = ParseMovie(m.Bytes());
  const Font* got = movie.FindFont(5);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->name, "Other");
  EXPECT_TRUE(got->bold);
  EXPECT_EQ(got->byCode.at(u'y'), 1);
}

// Round-trips one version 2 static text and one edit text through their writers and readers. The
// first text record sets font, colour with alpha, offsets and height. The second sets only y and
// one glyph, so its fontId must read back empty.
TEST(TextRead, StaticAndEditTextRoundTrip) {
  StaticText t;
  t.id = 9;
  t.version = 2;
  // Rects list x min, x max, y min, y max; here y min is negative.
  t.bounds = {0, 2000, -300, 100};
  t.matrix = Translate(40, 300);
  TextRecord a;
  a.fontId = 5;
  a.color = Rgba{10, 20, 30, 128};
  a.x = 15;
  a.y = -4;
  a.height = 480;
  // Glyph entries are {index, advance}; the -20 advance checks that a negative advance survives
  // the write.
  a.glyphs = {{0, 300}, {3, -20}, {1, 0}};
  TextRecord b;
  b.y = 500;
  b.glyphs = {{2, 1000}};
  t.records = {a, b};
  BitWriter w;
  WriteStaticText(w, t);
  auto bytes = w.Take();
  Reader r(bytes.data(), bytes.size());
  // The tag version goes to the reader as a separate argument and matches t.version; under it the
  // record colour keeps its alpha of 128.
  StaticText got = ReadStaticText(r, 2);
  EXPECT_EQ(got.bounds, t.bounds);
  EXPECT_EQ(got.matrix, t.matrix);
  ASSERT_EQ(got.records.size(), 2u);
  EXPECT_EQ(got.records[0].color, a.color);
  EXPECT_EQ(got.records[0].x, a.x);
  EXPECT_EQ(got.records[0].y, a.y);
  EXPECT_EQ(got.records[0].height, 480);
  EXPECT_EQ(got.records[1].fontId, std::nullopt);
  EXPECT_EQ(got.records[1].y, b.y);
  ASSERT_EQ(got.records[0].glyphs.size(), 3u);
  EXPECT_EQ(got.records[0].glyphs[1].index, 3u);
  EXPECT_EQ(got.records[0].glyphs[1].advance, -20);

  // Every optional part of the edit text is set, including a negative leading, so each flag and
  // value has to be written and read in its own place.
  EditText e;
  e.id = 4;
  e.bounds = {-100, 3000, 0, 800};
  e.wordWrap = e.multiline = e.border = e.html = e.useOutlines = true;
  e.fontId = 5;
  e.height = 360;
  e.color = {1, 2, 3, 4};
  e.maxLength = 30;
  e.align = 2;
  e.leftMargin = 40;
  e.rightMargin = 60;
  e.indent = 80;
  e.leading = -20;
  e.variable = "_root.v";
  e.initialText = "<b>hi</b>";
  BitWriter ew;
  WriteEditText(ew, e);
  auto eb = ew.Take();
  Reader er(eb.data(), eb.size());
  EditText eg = ReadEditText(er);
  EXPECT_EQ(eg.bounds, e.bounds);
  EXPECT_TRUE(eg.wordWrap && eg.multiline && eg.border && eg.html && eg.useOutlines);
  EXPECT_EQ(eg.fontId, e.fontId);
  EXPECT_EQ(eg.height, 360);
  EXPECT_EQ(eg.color, e.color);
  EXPECT_EQ(eg.maxLength, e.maxLength);
  EXPECT_EQ(eg.align, 2);
  EXPECT_EQ(eg.leftMargin, 40);
  EXPECT_EQ(eg.rightMargin, 60);
  EXPECT_EQ(eg.indent, 80);
  EXPECT_EQ(eg.leading, -20);
  EXPECT_EQ(eg.variable, "_root.v");
  EXPECT_EQ(eg.initialText, "<b>hi</b>");
}

// One HTML input, the plain text that all its spans join to, and the format expected on the span
// holding character `at`. Members left unset keep the values of a default TextFormat: size 240,
// black, align 0, no face.
struct HtmlCase {
  const char* name;
  const char* html;
  const char* text;  // paragraphs end in \r
  // Checks on the span holding a character.
  char32_t at = 0;
  bool bold = false, italic = false, underline = false;
  // Sizes are in twips. The base 12 px is 240, so size="20" gives 400, and size="+4" adds 4 px to
  // make 320.
  double size = 240;
  std::uint32_t color = 0x000000;
  int align = 0;
  const char* face = "";
};

// Align values follow the field cases below: 0 left, 1 right, 2 centre. Values the reader cannot
// parse (size "big", colour "red") leave the base format. Unknown entities such as &bogus; stay as
// text, and unknown tags and the source newline vanish. An unclosed <b> stays open to the end,
// stray closing tags do nothing, and a '<' followed by a space is kept as text.
std::vector<HtmlCase> HtmlCases() {
  return {
      {"plain", "abc", "abc", U'b'},
      {"bold_italic_underline", "a<b>b<i>c<u>d</u></i></b>e", "abcde", U'd', true, true, true},
      {"closing_restores", "<b>x</b>y", "xy", U'y'},
      {"font_attributes", "<font face='Mono' size=\"20\" color=\"#FF8000\">f</font>", "f", U'f', false, false, false,
       400, 0xFF8000, 0, "Mono"},
      {"relative_size", "<font size=\"+4\">g</font>", "g", U'g', false, false, false, 320},
      {"bad_values_ignored", "<font size=\"big\" color=\"red\">h</font>", "h", U'h'},
      {"paragraphs_and_breaks", "<p>one</p><p align=\"center\">two<br>three</p>", "one\rtwo\rthree\r", U'h', false,
       false, false, 240, 0, 2},
      {"entities", "&lt;a&gt; &amp; &quot;&#65;&#x42;&bogus;", "<a> & \"AB&bogus;", U'A'},
      {"unknown_tags_and_source_breaks", "<span class=x>k</span>\nl<img src='x'>", "kl", U'k'},
      {"unclosed_tag", "m<b>n", "mn", U'n', true},
      {"stray_close", "</b>o</font>p", "op", U'p'},
      {"bare_angle", "q < r", "q < r", U'q'},
  };
}

class Html : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(Html, SpansCarryTextAndFormat) {
  const HtmlCase& c = GetParam();
  TextFormat base;
  auto spans = HtmlSpans(c.html, base);
  EXPECT_EQ(SpansText(spans), c.text);
  const TextSpan* found = nullptr;
  // When several spans hold the character, the last one found is the one checked.
  for (const TextSpan& s : spans)
    if (s.text.find(c.at) != std::u32string::npos) found = &s;
  ASSERT_TRUE(found);
  EXPECT_EQ(found->format.bold, c.bold);
  EXPECT_EQ(found->format.italic, c.italic);
  EXPECT_EQ(found->format.underline, c.underline);
  EXPECT_EQ(found->format.size, c.size);
  const Rgba& col = found->format.color;
  // The span colour is packed as 0xRRGGBB for the comparison; alpha is not checked.
  EXPECT_EQ((col.r << 16) | (col.g << 8) | col.b, c.color);
  EXPECT_EQ(found->format.align, c.align);
  EXPECT_EQ(found->format.face, c.face);
}

// The case name becomes the test's suffix, so case names must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Text, Html, ::testing::ValuesIn(HtmlCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// 100000 unclosed <font size="+1"><b> pairs surround one character. Each +1 adds 20 twips, so
// unbounded growth would reach 240 + 100000 * 20 = 2000240 twips. The size must instead stay at or
// below 2000 px, and the input must still come back as one bold span.
TEST(Html, DeepNestingIsBounded) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<font size=\"+1\"><b>";
  html += "x";
  auto spans = HtmlSpans(html, TextFormat{});
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_LE(spans[0].format.size, 2000.0 * 20);
  EXPECT_TRUE(spans[0].format.bold);
}

// One HTML input read with SampleSheet, with the colour, size and align expected on the span
// holding 'x'. A colour of 0 is the default black, meaning no colour rule reached the character.
struct StyleCase {
  const char* name;
  const char* html;
  std::uint32_t color;  // of the character 'x'
  double size = 240;
  int align = 0;
};

// A sheet: .red and .big classes, rules for p and span, and one that is no selector.
StyleRules SampleSheet() {
  // Keys are selectors as written. Property names mix the CSS hyphenated form (font-size) with
  // script forms (fontWeight, textAlign); in the cases below, font-size and textAlign both take
  // effect.
  StyleRules r;
  r[".red"] = MakeStyleRule({{"color", "#FF0000"}});
  r[".big"] = MakeStyleRule({{"font-size", "20px"}, {"fontWeight", "bold"}});
  r["p"] = MakeStyleRule({{"textAlign", "center"}, {"color", "#0000FF"}});
  r["a"] = MakeStyleRule({{"color", "#00FF00"}});
  r["span"] = MakeStyleRule({{"color", "#FFFF00"}});
  r["*"] = MakeStyleRule({{"color", "#FF00FF"}});
  return r;
}

class HtmlStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(HtmlStyle, RulesApplyByTagAndClass) {
  const StyleCase& c = GetParam();
  const StyleRules sheet = SampleSheet();
  auto spans = HtmlSpans(c.html, TextFormat{}, &sheet);
  const TextSpan* found = nullptr;
  for (const TextSpan& s : spans)
    if (s.text.find(U'x') != std::u32string::npos) found = &s;
  ASSERT_TRUE(found);
  const Rgba& col = found->format.color;
  EXPECT_EQ((col.r << 16) | (col.g << 8) | col.b, c.color);
  EXPECT_EQ(found->format.size, c.size);
  EXPECT_EQ(found->format.align, c.align);
}

// Class names match regardless of case, but a class attribute is taken as one name and is not
// trimmed, so "red big" and " red" match nothing. Rules for p and a apply, while those for span
// and * do not. A tag's rule is applied first and its class rule overrides it. An align attribute
// beats the rule, and the innermost element's font or class wins.
INSTANTIATE_TEST_SUITE_P(
    Text, HtmlStyle,
    ::testing::Values(StyleCase{"class_on_span", "<span class=\"red\">x</span>", 0xFF0000},
                      StyleCase{"class_any_case", "<span class=\"RED\">x</span>", 0xFF0000},
                      StyleCase{"class_list_is_one_name", "<span class=\"red big\">x</span>", 0},
                      StyleCase{"class_not_trimmed", "<span class=\" red\">x</span>", 0},
                      StyleCase{"unknown_class", "<span class=\"blue\">x</span>", 0},
                      StyleCase{"size_from_class", "<span class=\"big\">x</span>", 0, 400},
                      StyleCase{"closing_restores", "<span class=\"red\">a</span>x", 0},
                      StyleCase{"paragraph_rule", "<p>x</p>", 0x0000FF, 240, 2},
                      StyleCase{"attribute_beats_rule", "<p align=\"right\">x</p>", 0x0000FF, 240, 1},
                      StyleCase{"class_after_tag_rule", "<p class=\"red\">x</p>", 0xFF0000, 240, 2},
                      StyleCase{"link_rule", "<a>x</a>", 0x00FF00},
                      StyleCase{"no_span_or_star_rule", "<span>x</span>", 0},
                      StyleCase{"inner_font_wins", "<span class=\"red\"><font color=\"#00FFFF\">x</font></span>", 0x00FFFF},
                      StyleCase{"inner_class_wins", "<font color=\"#00FFFF\"><span class=\"red\">x</span></font>", 0xFF0000}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisplayCase {
  const char* name;
  const char* html;
  const char* text;
};

class HtmlDisplay : public ::testing::TestWithParam<DisplayCase> {};

// Paragraphs and list items stand as blocks, other tags inline, unless a
// style's display says otherwise; a hidden element drops all inside it.
TEST_P(HtmlDisplay, StylesPlaceElementsAsBlocksInlineOrNowhere) {
  const DisplayCase& c = GetParam();
  StyleRules sheet;
  // Only the display property is set, so these rules change where elements go and nothing else.
  sheet[".hide"] = MakeStyleRule({{"display", "none"}});
  sheet[".block"] = MakeStyleRule({{"display", "block"}});
  sheet[".inline"] = MakeStyleRule({{"display", "inline"}});
  EXPECT_EQ(SpansText(HtmlSpans(c.html, TextFormat{}, &sheet)), c.text);
}

// By default li and p each stand on their own line, separated by \r breaks, while span is inline.
// A hidden element drops everything nested in it, even a nested paragraph, and an unclosed one
// drops the rest of the input. A block span breaks before and after, and an inline p adds no
// break.
INSTANTIATE_TEST_SUITE_P(
    Text, HtmlDisplay,
    ::testing::Values(DisplayCase{"defaults", "a<li>b</li><p>c</p>d<span>e</span>", "a\rb\rc\rde"},
                      DisplayCase{"hidden_with_nesting", "a<span class=\"hide\">b<span>c</span><b>d</b></span>e", "ae"},
                      DisplayCase{"hidden_paragraph", "<p class=\"hide\">a<p>b</p>c</p>d", "d"},
                      DisplayCase{"unclosed_hidden_drops_the_rest", "a<span class=\"hide\">b", "a"},
                      DisplayCase{"span_as_block", "a<span class=\"block\">b</span>c", "a\rb\rc"},
                      DisplayCase{"paragraph_inline", "<p class=\"inline\">a</p>b", "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

struct HtmlBackCase {
  const char* name;
  const char* html;  // read as a field's HTML, in a 12 px black default format
  const char* back;  // as the field gives it back
};

class HtmlBack : public ::testing::TestWithParam<HtmlBackCase> {};

// SpansHtml writes the runs back under the given base format. "Serif" is the face written for runs
// whose format names none, as FONT_12 shows.
TEST_P(HtmlBack, RunsAreWrittenAsThePlayerWritesThem) {
  const HtmlBackCase& c = GetParam();
  const TextFormat base;
  EXPECT_EQ(SpansHtml(HtmlSpans(c.html, base), base, "Serif"), c.back);
}

// The FONT tag that a run in the base format is written with: face, 12 px, black, and zero letter
// spacing and kerning, with the attributes upper case and in this order.
#define FONT_12 "<FONT FACE=\"Serif\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">"
// An empty input still yields one empty left-aligned paragraph, and < > & " are escaped back as
// entities. Hex colours come out upper case, size 20.5 keeps its fraction, and letterSpacing is
// recognised in mixed case. List items are written as LI without a P, and non-ASCII text is
// written as raw UTF-8 rather than as entities.
INSTANTIATE_TEST_SUITE_P(
    Text, HtmlBack,
    ::testing::Values(
        HtmlBackCase{"empty", "", "<P ALIGN=\"LEFT\">" FONT_12 "</FONT></P>"},
        HtmlBackCase{"plain_text_escaped", "a &lt;b&gt; &amp; &quot;c&quot;",
                     "<P ALIGN=\"LEFT\">" FONT_12 "a &lt;b&gt; &amp; &quot;c&quot;</FONT></P>"},
        // Styles nest inside the font, which runs in one font share.
        HtmlBackCase{"styles_share_one_font", "<b>a<i>b</i></b><u>c</u>d",
                     "<P ALIGN=\"LEFT\">" FONT_12 "<B>a</B><B><I>b</I></B><U>c</U>d</FONT></P>"},
        HtmlBackCase{"font_members", "x<font face=\"Mono\" size=\"20.5\" color=\"#ff8000\" kerning=\"1\" letterSpacing=\"2\">y</font>",
                     "<P ALIGN=\"LEFT\">" FONT_12 "x</FONT><FONT FACE=\"Mono\" SIZE=\"20.5\" COLOR=\"#FF8000\" "
                     "LETTERSPACING=\"2\" KERNING=\"1\">y</FONT></P>"},
        // A paragraph per break; the text's last break opens no empty one.
        HtmlBackCase{"paragraphs", "<p align=\"right\">a</p>b<br><br><p align=\"justify\">c</p>",
                     "<P ALIGN=\"RIGHT\">" FONT_12 "a</FONT></P><P ALIGN=\"LEFT\">" FONT_12 "b</FONT></P><P ALIGN=\"LEFT\">"
                     FONT_12 "</FONT></P><P ALIGN=\"JUSTIFY\">" FONT_12 "c</FONT></P>"},
        // Only the members that are set, in a TEXTFORMAT around the paragraph.
        HtmlBackCase{"textformat", "<textformat leftmargin=\"3\" indent=\"-2\" leading=\"4\">a</textformat>",
                     "<TEXTFORMAT LEFTMARGIN=\"3\" INDENT=\"-2\" LEADING=\"4\"><P ALIGN=\"LEFT\">" FONT_12
                     "a</FONT></P></TEXTFORMAT>"},
        HtmlBackCase{"list_items", "<li>a</li>b",
                     "<LI>" FONT_12 "a</FONT></LI><P ALIGN=\"LEFT\">" FONT_12 "b</FONT></P>"},
        HtmlBackCase{"non_ascii", "\xC3\xA9\xE2\x82\xAC", "<P ALIGN=\"LEFT\">" FONT_12 "\xC3\xA9\xE2\x82\xAC</FONT></P>"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef FONT_12

// Written back and read again, HTML whose paragraphs all end keeps its text and formats.
TEST(HtmlBack, ReadsBackToTheSameRuns) {
  const TextFormat base;
  for (const char* html : {"<p align=\"center\"><b>a</b> <font color=\"#123456\" size=\"30\">b</font></p>",
                           "<textformat indent=\"5\"><u>x</u></textformat><p>y<br>z</p>"}) {
    SCOPED_TRACE(html);
    const auto spans = HtmlSpans(html, base);
    const std::string back = SpansHtml(spans, base, "Serif");
    // The written form must be stable: read and written again, it gives the same string, and its
    // plain text matches the first read of the input.
    EXPECT_EQ(SpansHtml(HtmlSpans(back, base), base, "Serif"), back);
    EXPECT_EQ(SpansText(HtmlSpans(back, base)), SpansText(spans));
  }
}

// Runs as "text" or "text/flags" (b bold, i italic), joined by '|'.
std::string Runs(const std::vector<TextSpan>& spans) {
  std::string out;
  for (const TextSpan& s : spans) {
    if (!out.empty()) out += '|';
    // Newlines show as '~'; every other character is cast to char, which leaves the ASCII test
    // text intact.
    for (char32_t c : s.text) out += c == U'\n' ? '~' : static_cast<char>(c);
    if (s.format.bold || s.format.italic)
      out += std::string("/") + (s.format.bold ? "b" : "") + (s.format.italic ? "i" : "");
  }
  return out;
}

struct RangeCase {
  const char* name;
  std::function<void(std::vector<TextSpan>&)> change;
  const char* runs;
};

// Every case starts from "a" plain, "bcd" bold and "ef" plain, with character positions 0 to 6.
// FormatRange(2, 5, italic), for example, makes c, d and e italic: "b" keeps bold alone, "cd"
// becomes bold italic, "e" becomes italic and "f" stays plain, giving a|b/b|cd/bi|e/i|f.
TEST(Spans, RangesChangeOnlyTheirCharacters) {
  auto italic = [](TextFormat& f) { f.italic = true; };
  auto bold = [](TextFormat& f) { f.bold = true; };
  TextFormat plain, strong;
  strong.bold = true;
  // Inserted text takes the format passed in and merges with an equal neighbour (XYf, <a), while
  // bold text inserted at the end forms its own run. A range running past the end stops at the
  // end, and an empty range changes nothing. With the end before the begin, "-" goes in at 2 and
  // nothing is deleted.
  const std::vector<RangeCase> cases = {
      {"format_splits_runs", [&](auto& s) { FormatRange(s, 2, 5, italic); }, "a|b/b|cd/bi|e/i|f"},
      {"format_joins_equal_neighbours", [&](auto& s) { FormatRange(s, 0, 6, bold); }, "abcdef/b"},
      {"format_empty_range", [&](auto& s) { FormatRange(s, 3, 3, italic); }, "a|bcd/b|ef"},
      {"format_past_the_end", [&](auto& s) { FormatRange(s, 5, 99, bold); }, "a|bcd/b|e|f/b"},
      {"replace_across_runs", [&](auto& s) { ReplaceRange(s, 2, 5, U"XY", plain); }, "a|b/b|XYf"},
      {"replace_inside_a_run", [&](auto& s) { ReplaceRange(s, 2, 3, U"Z", strong); }, "a|bZd/b|ef"},
      {"insert_at_end", [&](auto& s) { ReplaceRange(s, 6, 6, U"!", strong); }, "a|bcd/b|ef|!/b"},
      {"insert_at_start", [&](auto& s) { ReplaceRange(s, 0, 0, U"<", plain); }, "<a|bcd/b|ef"},
      {"end_before_begin_inserts", [&](auto& s) { ReplaceRange(s, 4, 2, U"-", plain); }, "a|b/b|-|cd/b|ef"},
      {"delete_everything", [&](auto& s) { ReplaceRange(s, 0, 99, U"", plain); }, ""},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TextSpan> spans = {{U"a", plain}, {U"bcd", strong}, {U"ef", plain}};
    c.change(spans);
    EXPECT_EQ(Runs(spans), c.runs);
    // SpansLength must agree with the length of the joined text after each change.
    EXPECT_EQ(SpansLength(spans), SpansText(spans).size());
  }
}

// Static text: the same line in each font version looks the same.
std::vector<std::uint8_t> StaticTextMovie(int fontVersion, bool colours) {
  MovieWriter m(8, 200, 80);
  m.Background({255, 255, 255, 255});
  Font f = BoxFont(1, fontVersion, u"ABCD ");
  DefineFont(m, f);
  if (fontVersion == 1) DefineFontInfo(m, f, 1);
  StaticText t;
  t.id = 2;
  // The second record's colour has alpha 128, so the coloured text is written as version 2, while
  // the plain one stays version 1.
  t.version = colours ? 2 : 1;
  t.bounds = {0, 200 * T, 0, 80 * T};
  t.matrix = Translate(10 * T, 40 * T);
  TextRecord r;
  r.fontId = 1;
  r.height = 20 * T;
  r.color = Rgba{30, 30, 160, 255};
  // A, B, space, C, D at 12 px advances, the space one wider.
  r.glyphs = {{0, 12 * T}, {1, 12 * T}, {4, 20 * T}, {2, 12 * T}, {3, 12 * T}};
  t.records.push_back(r);
  if (colours) {
    TextRecord second;
    second.color = Rgba{220, 30, 30, 128};
    second.x = 100 * T;
    second.y = 20 * T;
    second.glyphs = {{0, 14 * T}, {3, 14 * T}, {99, 14 * T}, {1, 14 * T}};  // 99: no such glyph
    TextRecord bigger;
    bigger.fontId = 1;
    bigger.height = 40 * T;
    bigger.y = -5 * T;
    bigger.glyphs = {{2, 30 * T}};
    t.records.push_back(second);
    t.records.push_back(bigger);
  }
  DefineText(m, t);
  m.PlaceNew(1, 2).ShowFrame();
  return m.Bytes();
}

// The same line is drawn with a font of each version. The version 2 picture is checked against the
// golden image, and the version 1 and 3 pictures must show no outliers when compared with it.
TEST(StaticTextDraw, FontVersionsDrawAlike) {
  test::Image images[3];
  for (int v = 1; v <= 3; ++v) {
    Player p;
    p.Load(StaticTextMovie(v, false));
    p.Advance();
    images[v - 1] = RenderImage(p, 200, 80);
  }
  ExpectGolden(images[1], "text_static");
  for (int v : {0, 2}) {
    Diff d = Compare(images[1], images[v], 2);
    EXPECT_EQ(d.outliers, 0u) << "DefineFont" << (v + 1) << " differs by " << d.maxDiff;
  }
}

TEST(StaticTextDraw, ColoursOffsetsAndHeights) {
  Player p;
  p.Load(StaticTextMovie(3, true));
  p.Advance();
  ExpectGolden(RenderImage(p, 200, 80), "text_static_records");
}

// Places static text `t` (id 2) of movie `m` and draws its first frame aliased.
test::Image DrawAliased(MovieWriter& m, const StaticText& t, int w, int h) {
  DefineText(m, t);
  m.PlaceNew(1, 2).ShowFrame();
  Player p;
  // Low quality draws without anti-aliasing, so each pixel is wholly inked or not, and callers can
  // test single pixels against 128.
  p.SetQuality("low");
  p.Load(m.Bytes());
  p.Advance();
  return RenderImage(p, w, h);
}

TEST(StaticTextDraw, GlyphCurvesFollowTheTrueOutline) {
  // One glyph: the area under a parabola as wide as the em and a quarter of it high.
  Font font = BoxFont(1, 3, u"A");
  ShapeBuilder b(1);
  auto fill = b.AddSolidFill({0, 0, 0, 255});
  // The quadratic from (0, 0) with control (10240, -10240) to (20480, 0) peaks half way to its
  // control point, at y -5120. That is a quarter of the 20480 em, which the bounds set below
  // match; the line back to the start closes the area.
  b.MoveTo(0, 0).Styles(0, fill, 0).CurveTo(10240, -10240, 20480, 0).LineTo(0, 0);
  font.glyphs[0].shape = b.Build(0);
  font.glyphs[0].shape.fills.clear();
  font.glyphs[0].bounds = Rect{0, 20480, -5120, 0};
  MovieWriter m(8, 240, 120);
  m.Background({255, 255, 255, 255});
  DefineFont(m, font);
  StaticText t;
  t.id = 2;
  t.bounds = {0, 200 * T, -60 * T, 0};
  // The pixel origin matches the twip translation: 207 / 20 = 10.35 and 1513 / 20 = 75.65, both
  // off the pixel grid. The 180 px height is 3600 twips.
  const double ox = 10.35, oy = 75.65, size = 180;  // pixels
  t.matrix = Translate(207, 1513);
  TextRecord r;
  r.fontId = 1;
  r.height = static_cast<std::uint16_t>(size * T);
  r.color = Rgba{0, 0, 0, 255};
  r.glyphs = {{0, 0}};
  t.records.push_back(r);
  const test::Image img = DrawAliased(m, t, 240, 120);
  // Aliased pixels take their centre's side of the curve, unless it lies
  // closer to the curve than a fiftieth of a pixel.
  int checked = 0, wrong = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // u is the pixel centre's place across the em (0 to 1), and above is its height over the
      // baseline in pixels. In em units the curve is x = 20480 t, y = -20480 t (1 - t), so at
      // `size` pixels its top lies size * u * (1 - u) above the baseline, which is 45 px at u =
      // 0.5.
      const double u = (x + 0.5 - ox) / size, above = oy - (y + 0.5);
      // Pixels outside the em, or within 0.05 px of the baseline where the glyph's flat bottom
      // edge lies, are not judged.
      if (u <= 0 || u >= 1 || above <= 0.05) continue;
      const double top = size * u * (1 - u), slope = 1 - 2 * u;
      // The vertical gap divided by sqrt(1 + slope^2) approximates the distance to the curve,
      // where slope is the top's rise per pixel along x.
      if (std::fabs(above - top) / std::sqrt(1 + slope * slope) < 0.02) continue;
      const bool inside = above < top;
      ++checked;
      wrong += inside != (img.At(x, y)[0] < 128);
    }
  // More than 5000 pixels must be judged, so the skips above cannot leave the check empty.
  EXPECT_GT(checked, 5000);
  EXPECT_EQ(wrong, 0);
}

TEST(StaticTextDraw, GlyphOriginsLandOnWholeTwips) {
  // At 31/32 scale the pen stands at 976.5 twips: rounded up to 977, the
  // box's right edge (946.3 twips on) passes the centre of pixel 98 (1970).
  MovieWriter m(8, 240, 120);
  m.Background({255, 255, 255, 255});
  DefineFont(m, BoxFont(1, 3, u"A"));
  StaticText t;
  t.id = 2;
  t.bounds = {0, 200 * T, 0, 100 * T};
  t.matrix = Matrix{31.0 / 32, 0, 0, 31.0 / 32, 0, 0};
  TextRecord r;
  r.fontId = 1;
  r.height = 2100;
  r.color = Rgba{0, 0, 0, 255};
  r.x = 1008;
  r.y = 2000;
  r.glyphs = {{0, 0}};
  t.records.push_back(r);
  const test::Image img = DrawAliased(m, t, 240, 120);
  // Columns 49 (left edge at 48.85 px) to 98, on a row below the notch.
  EXPECT_GT(img.At(48, 80)[0], 128);
  EXPECT_LT(img.At(49, 80)[0], 128);
  EXPECT_LT(img.At(98, 80)[0], 128);
  EXPECT_GT(img.At(99, 80)[0], 128);
}

// Script calls on a field named f: f.method(args), a result traced or dropped.
using PV = Actions::PushValue;
struct FieldScript {
  Actions a;
  // Pushes the arguments: values, or {key, value, ...} objects when given as Obj.
  FieldScript& Call(const char* method, std::vector<PV> args, bool keep) {
    // Arguments are pushed in reverse, so the first one ends up on top, where CallMethod expects
    // it. The count, the object f and the method name follow, and CallMethod pops them in the
    // opposite order.
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push({*it});
    a.Push({static_cast<int>(args.size()), "f"}).Op(avm1::Op::GetVariable).Push({method}).Op(avm1::Op::CallMethod);
    // Without keep, the return value is popped so the stack stays level between calls.
    if (!keep) a.Op(avm1::Op::Pop);
    return *this;
  }
  // f.method(args..., {key: value})
  FieldScript& Format(const char* method, std::vector<PV> args, const char* key, PV value) {
    // The format object is pushed before the other arguments, so it lies deepest and becomes the
    // last argument; the count includes it. The call's result is always dropped.
    a.Push({key, value, 1}).Op(avm1::Op::InitObject);
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push({*it});
    a.Push({static_cast<int>(args.size()) + 1, "f"}).Op(avm1::Op::GetVariable).Push({method}).Op(avm1::Op::CallMethod);
    a.Op(avm1::Op::Pop);
    return *this;
  }
  // trace(f.method(args).member)
  FieldScript& TraceMember(const char* method, std::vector<PV> args, const char* member) {
    // The result stays on the stack so that GetMember can read the member from it.
    Call(method, std::move(args), true);
    a.Push({member}).Op(avm1::Op::GetMember).Op(avm1::Op::Trace);
    return *this;
  }
  FieldScript& Set(const char* member, PV v) {
    // SetMember takes the object, the name and the value in push order.
    a.Push({"f"}).Op(avm1::Op::GetVariable).Push({member, v}).Op(avm1::Op::SetMember);
    return *this;
  }
  FieldScript& Show(const char* member) {
    // Traces the member through TraceVar as the path "f.member".
    TraceVar(a, std::string("f.") + member);
    return *this;
  }
};

// Text fields with the box font; each case one field on a 240 x 120 stage.
struct FieldCase {
  const char* name;
  EditText field;
  const char* script = nullptr;  // text set by script after the first frame
  std::function<void(FieldScript&)> run = nullptr;  // more script calls on the field
};

// Makes a 220 x 100 px bordered field, id 3, drawn with font 1's outlines as 16 px near-black
// text. The cases use align 0 for left, 1 for right, 2 for centre and 3 for justify.
EditText Field(const std::string& text, std::uint8_t align = 0) {
  EditText e;
  e.id = 3;
  e.bounds = {0, 220 * T, 0, 100 * T};
  e.fontId = 1;
  e.height = 16 * T;
  e.color = {20, 20, 20, 255};
  e.useOutlines = true;
  e.border = true;
  e.align = align;
  e.initialText = text;
  return e;
}

std::vector<FieldCase> FieldCases() {
  EditText wrap = Field("AB CD ABCD AB CD DCBA AB CD ABCD AB");
  wrap.wordWrap = wrap.multiline = true;
  EditText margins = wrap;
  // Margins, indent and leading are given in twips: 30, 20, 20 and 8 px.
  margins.leftMargin = 30 * T;
  margins.rightMargin = 20 * T;
  margins.indent = 20 * T;
  margins.leading = 8 * T;
  EditText html = Field(
      "<p align=\"right\">AB<b>CD</b></p><p><font size=\"24\" color=\"#C02020\">AB</font> <u>CD DC</u></p>"
      "<textformat leftmargin=\"40\"><p>ABCD</p></textformat>");
  html.html = html.multiline = true;
  EditText noBorder = Field("ABCD\rDCBA");
  noBorder.border = false;
  noBorder.multiline = true;
  EditText single = Field("AB\rCD");
  EditText scripted = Field("AB");
  EditText justify = wrap;
  justify.align = 3;
  // Only the first line turns kerning on, and it uses the font's A-B pair set in the test below.
  // The third line spaces its letters 4 px apart.
  EditText kerned = Field("<font kerning=\"1\">ABAB CD</font><br>ABAB CD<br><font letterspacing=\"4\">ABAB</font>");
  kerned.html = kerned.multiline = true;
  // The first paragraph's indent reaches left past its margin; the second's
  // lies past the field's width, so its line does not wrap and shows nothing.
  EditText indents = Field(
      "<textformat leftmargin=\"10\" indent=\"-30\"><p>ABCD AB CD ABCD AB CD ABCD</p></textformat>"
      "<textformat indent=\"400\"><p>AB CD ABCD AB CD ABCD AB CD</p></textformat><p>DCBA</p>");
  indents.html = indents.multiline = indents.wordWrap = true;
  // List items stand in from the margin with a bullet before their first line, wrapped lines too.
  EditText list = Field("<li>AB CD ABCD AB CD DCBA AB CD</li><li><font color=\"#C02020\">DC</font></li>ABCD");
  list.html = list.multiline = list.wordWrap = true;
  // An empty 100 x 30 px field whose text and autoSize come only from script.
  EditText sized = Field("");
  sized.bounds = {0, 100 * T, 0, 30 * T};
  // Each mode's script sets autoSize before the text "AB CD", so the text arrives with the mode
  // already set.
  auto autoSize = [](const char* mode) {
    return [mode](FieldScript& s) { s.Set("autoSize", mode).Set("text", "AB CD"); };
  };
  return {
      {"field_left", Field("ABCD AB")},
      {"field_center", Field("ABCD AB", 2)},
      {"field_right", Field("ABCD AB", 1)},
      {"field_wrap", wrap},
      {"field_margins_indent_leading", margins},
      {"field_html", html},
      {"field_multiline_no_border", noBorder},
      {"field_single_line_joins_breaks", single},
      {"field_text_from_script", scripted, "DCBA DC"},
      {"field_justify", justify},
      {"field_indent_limits", indents},
      {"field_list_items", list},
      {"field_kerning_letter_spacing", kerned},
      {"field_format_ranges", wrap, nullptr,
       [](FieldScript& s) {
         // The colour range 3 to 9 and the size range 6 to 14 overlap, and centring 20 to 21
         // reaches that character's paragraph. The replaceText then swaps positions 14 to 16 for
         // "DDDD" after all the formats are set.
         s.Format("setTextFormat", {3, 9}, "color", 0xC02020).Format("setTextFormat", {6, 14}, "size", 24);
         s.Format("setTextFormat", {20, 21}, "align", "center").Format("setTextFormat", {0, 2}, "underline", true);
         s.Call("replaceText", {14, 16, "DDDD"}, false);
       }},
      {"field_autosize_left", sized, nullptr, autoSize("left")},
      {"field_autosize_center", sized, nullptr, autoSize("center")},
      {"field_autosize_right", sized, nullptr, autoSize("right")},
  };
}

class FieldGolden : public ::testing::TestWithParam<FieldCase> {};

// Builds one frame: font 1 with the bullet U+2022 used by list items, then the field placed at
// (10, 10) px as instance f. Any script text and calls follow in the same frame, so they run after
// the placement and before the picture is taken.
TEST_P(FieldGolden, DrawsTheLaidOutText) {
  const FieldCase& c = GetParam();
  MovieWriter m(8, 240, 120);
  m.Background({230, 236, 245, 255});
  Font font = BoxFont(1, 3, u"ABCD \u2022");
  // A kerning key packs the first code into the high 16 bits and the second into the low ones.
  // Here A followed by B moves in by 4000 units, which is 3.125 px at 16 px on the 20480 em.
  font.kerning[(u'A' << 16) | u'B'] = -200 * 20;
  DefineFont(m, font);
  DefineEditText(m, c.field);
  m.PlaceNew(1, 3, Translate(10 * T, 10 * T), "f");
  if (c.script) {
    Actions a;
    a.Push({"f"}).Op(avm1::Op::GetVariable).Push({"text", c.script}).Op(avm1::Op::SetMember);
    m.DoAction(a);
  }
  if (c.run) {
    FieldScript s;
    c.run(s);
    m.DoAction(s.a);
  }
  m.ShowFrame();
  Player p;
  p.Load(m.Bytes());
  p.Advance();
  ExpectGolden(RenderImage(p, 240, 120), c.name);
}

INSTANTIATE_TEST_SUITE_P(Text, FieldGolden, ::testing::ValuesIn(FieldCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The font goes straight into a Movie's character table, so the layouter reads it without parsing
// a movie. The field is 12.5 px (250 twips) high and Field sets no leading; the layout starts 40
// twips in from the left and top edges.
TEST(TextLayout, EmbeddedAscentAndPairAdvancesDropTwipFractions) {
  Movie movie;
  Font font = BoxFont(1, 3, u"AB");
  font.kerning[(u'A' << 16) | u'B'] = -500;
  movie.characters[1].kind = Character::Kind::Font;
  movie.characters[1].font = std::make_shared<Font>(font);
  // At 12.5 px the em scales by 1/81.92: ascent 195.3, descent 48.8, advance 146.5 twips.
  EditText e = Field("");
  e.height = 250;
  e.multiline = true;
  TextFormat kerned = FieldFormat(e), plain = kerned;
  kerned.kerning = true;
  TextLayouter layouter(movie, nullptr);
  struct Case {
    TextFormat format;
    double bx;  // where B stands after A
  };
  // A kerned pair's adjustment (-6.1) joins the advance before the fraction goes.
  for (const Case& c : {Case{plain, 40 + 146}, Case{kerned, 40 + 140}}) {
    // "\n" ends the first line, so the second A starts the next line, whose baseline lies one
    // descent and one ascent below the first.
    TextLayout l = layouter.Layout(e, {{U"AB\nA", c.format}});
    ASSERT_EQ(l.glyphs.size(), 3u);
    EXPECT_EQ(l.glyphs[0].x, 40);
    EXPECT_EQ(l.glyphs[0].y, 40 + 195);
    EXPECT_EQ(l.glyphs[1].x, c.bx);
    // The descent keeps its fraction.
    EXPECT_DOUBLE_EQ(l.glyphs[2].y, 40 + 195 + 4000 * 250 / 20480.0 + 195);
  }
}

TEST(TextLayout, CentredLinesStartOnAWholeTwip) {
  Movie movie;
  movie.characters[1].kind = Character::Kind::Font;
  movie.characters[1].font = std::make_shared<Font>(BoxFont(1, 3, u"A"));
  EditText e = Field("", 2);
  // The odd width 4401 leaves a half twip on each side, and the start drops it instead of rounding
  // up to 2088.
  e.bounds = {0, 4401, 0, 2000};
  e.height = 250;
  TextLayouter layouter(movie, nullptr);
  // 4321 twips of room less a 146-twip glyph leave 2087.5 on each side.
  TextLayout l = layouter.Layout(e, {{U"A", FieldFormat(e)}});
  ASSERT_EQ(l.glyphs.size(), 1u);
  EXPECT_EQ(l.glyphs[0].x, 40 + 2087);
}

// Each case sets one colour on both an edit text and a static text. For 153 the field shows 152,
// and for 254 it shows 253, while 0 and 255 pass through unchanged; the static text always shows
// the set colour.
TEST(TextField, TextColourReachesGlyphsAsAFixedPointMultiplier) {
  // Full and empty channels stay, the rest lose a step; static text keeps its colour.
  struct Case {
    Rgba set, field, text;
  };
  for (const Case& c : {Case{{255, 153, 204, 255}, {255, 152, 203, 255}, {255, 153, 204, 255}},
                        Case{{1, 128, 254, 255}, {0, 127, 253, 255}, {1, 128, 254, 255}},
                        Case{{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}}}) {
    MovieWriter m(8, 240, 120);
    m.Background({40, 40, 40, 255});
    DefineFont(m, BoxFont(1, 3, u"A"));
    EditText e = Field("A");
    e.border = false;
    e.color = c.set;
    DefineEditText(m, e);
    StaticText t;
    t.id = 4;
    t.version = 2;
    t.bounds = {0, 100 * T, 0, 60 * T};
    TextRecord r;
    r.fontId = 1;
    r.height = 40 * T;
    r.color = c.set;
    r.x = 120 * T;
    r.y = 50 * T;
    r.glyphs = {{0, 0}};
    t.records.push_back(r);
    DefineText(m, t);
    m.PlaceNew(1, 3).PlaceNew(2, 4).ShowFrame();
    Player p;
    // Low quality keeps the sampled pixels solid, so their exact channel values can be compared.
    p.SetQuality("low");
    p.Load(m.Bytes());
    p.Advance();
    const test::Image img = RenderImage(p, 240, 120);
    // Inside the field's box glyph (16 px, from 2 px in) and the static one (40 px at 120 px).
    const std::uint8_t* f = img.At(3, 10);
    const std::uint8_t* s = img.At(125, 40);
    EXPECT_EQ((Rgba{f[0], f[1], f[2], f[3]}), c.field);
    EXPECT_EQ((Rgba{s[0], s[1], s[2], s[3]}), c.text);
  }
}

TEST(TextField, ScriptSeesAndSetsItsText) {
  MovieWriter m(8, 240, 120);
  DefineFont(m, BoxFont(1, 3, u"ABCD "));
  EditText e = Field("<b>AB</b>CD");
  e.html = true;
  DefineEditText(m, e);
  EditText bound = Field("");
  bound.id = 4;
  bound.variable = "shown";
  DefineEditText(m, bound);
  m.PlaceNew(1, 3, {}, "f").PlaceNew(2, 4, {}, "g");
  Actions a;
  TraceVar(a, "f.text");
  TraceVar(a, "f.htmlText");
  a.Push({"shown", "DC"}).Op(avm1::Op::SetVariable);
  m.DoAction(a).ShowFrame();
  Actions b;
  TraceVar(b, "g.text");
  b.Push({"f"}).Op(avm1::Op::GetVariable).Push({"htmlText", "<i>A</i>"}).Op(avm1::Op::SetMember);
  m.DoAction(b).ShowFrame();
  Actions c;
  TraceVar(c, "f.text");
  c.Stop();
  m.DoAction(c).ShowFrame();
  Player p;
  std::vector<std::string> traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(m.Bytes());
  for (int i = 0; i < 3; ++i) p.Advance();
  // An HTML field gives its HTML back as the player writes it from the runs.
  EXPECT_EQ(traces, (std::vector<std::string>{
                        "ABCD",
                        "<P ALIGN=\"LEFT\"><FONT FACE=\"Boxes\" SIZE=\"16\" COLOR=\"#141414\" LETTERSPACING=\"0\" "
                        "KERNING=\"0\"><B>AB</B>CD</FONT></P>",
                        "DC", "A"}));
}

// The field is defined without the html flag, so "A<B" is its plain text and html reads false.
// While html is set, htmlText is written from the runs with '<' escaped; once html is cleared
// again, it gives the plain text back.
TEST(TextField, HtmlFlagDecidesHowHtmlTextReadsBack) {
  MovieWriter m(8, 240, 120);
  DefineFont(m, BoxFont(1, 3, u"ABCD "));
  DefineEditText(m, Field("A<B"));
  m.PlaceNew(1, 3, {}, "f");
  FieldScript s;
  s.Show("html").Show("htmlText").Set("html", true).Show("htmlText").Set("html", false).Show("htmlText");
  m.DoAction(s.a).ShowFrame();
  Player p;
  std::vector<std::string> traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(m.Bytes());
  p.Advance();
  EXPECT_EQ(traces, (std::vector<std::string>{"false", "A<B",
                                              "<P ALIGN=\"LEFT\"><FONT FACE=\"Boxes\" SIZE=\"16\" COLOR=\"#141414\" "
                                              "LETTERSPACING=\"0\" KERNING=\"0\">A&lt;B</FONT></P>",
                                              "A<B"}));
}

TEST(TextField, RangesOfFormatsFromScript) {
  MovieWriter m(8, 240, 120);
  DefineFont(m, BoxFont(1, 3, u"ABCD "));
  DefineEditText(m, Field("AB"));
  m.PlaceNew(1, 3, {}, "f");
  FieldScript s;
  // Text set and formatted in one script keeps the format.
  s.Set("text", "ABCD DC").Format("setTextFormat", {1, 3}, "bold", true);
  // Bold over 1 to 3 traces true, 0 to 2 is mixed and traces null, position 0 traces false and the
  // whole text traces null. The empty range at 6 still reports a size, 16.
  s.TraceMember("getTextFormat", {1, 3}, "bold").TraceMember("getTextFormat", {0, 2}, "bold");
  s.TraceMember("getTextFormat", {0}, "bold").TraceMember("getTextFormat", {}, "bold");
  s.TraceMember("getTextFormat", {6, 6}, "size");
  // Paragraph members reach the whole paragraph of the range.
  s.Format("setTextFormat", {2, 3}, "align", "right").TraceMember("getTextFormat", {}, "align");
  // replaceText(2, 4, "xy") swaps "CD" for "xy", giving "ABxy DC" with length 7. B keeps its bold,
  // while x does not take the bold of the C it replaced.
  s.Call("replaceText", {2, 4, "xy"}, false).Show("text").Show("length");
  s.TraceMember("getTextFormat", {1}, "bold").TraceMember("getTextFormat", {2}, "bold");
  // With the end before the begin, replaceText(5, 2, "no") leaves the text as it was.
  s.Call("replaceText", {5, 2, "no"}, false).Show("text");
  // Whole pixels, halves to even.
  for (double v : {0.5, 1.5, -2.6})
    s.Format("setNewTextFormat", {}, "indent", v).TraceMember("getNewTextFormat", {}, "indent");
  // New text takes the new-text format, not the one of the text it replaces.
  s.Format("setNewTextFormat", {}, "indent", 0).Format("setNewTextFormat", {}, "italic", true).Set("text", "DD");
  s.TraceMember("getTextFormat", {0}, "bold").TraceMember("getTextFormat", {0}, "italic");
  // autoSize reads "none" at first; true reads back as "left", and "center" as itself.
  s.Show("autoSize").Set("autoSize", true).Show("autoSize").Set("autoSize", "center").Show("autoSize");
  // "sideways" reads back as "none", and the value 5 written to textWidth is not kept.
  s.Set("autoSize", "sideways").Show("autoSize").Set("textWidth", 5).Show("textWidth");
  m.DoAction(s.a).ShowFrame();
  Player p;
  std::vector<std::string> traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(m.Bytes());
  p.Advance();
  // Glyphs of 16 px advance 9.375 px, stepped in whole twips: "DD" is 18.7 px wide.
  EXPECT_EQ(traces, (std::vector<std::string>{"true", "null", "false", "null", "16", "right", "ABxy DC", "7", "true",
                                              "false", "ABxy DC", "0", "2", "-3", "false", "true", "none", "left",
                                              "center", "none", "18.7"}));
}

// Builds css = new TextField.StyleSheet() in script and fills it through setStyle and parseCSS. It
// then reads the sheet back through getStyleNames, getStyle and transform, sets it as the field's
// sheet, and reads the formats of HTML set afterwards.
TEST(TextField, StyleSheetFromScript) {
  MovieWriter m(8, 240, 120);
  DefineFont(m, BoxFont(1, 3, u"ABCD "));
  DefineEditText(m, Field(""));
  m.PlaceNew(1, 3, {}, "f");
  FieldScript s;
  Actions& a = s.a;
  // css = new TextField.StyleSheet()
  a.Push({"css", 0, "TextField"}).Op(avm1::Op::GetVariable).Push({"StyleSheet"}).Op(avm1::Op::NewMethod);
  a.Op(avm1::Op::SetVariable);
  auto onCss = [&](const char* method, int args) {
    a.Push({args, "css"}).Op(avm1::Op::GetVariable).Push({method}).Op(avm1::Op::CallMethod);
  };
  // Calls setStyle(".warm", {color: "#FF0000", fontWeight: "bold"}); the object is pushed first,
  // so the selector on top is the first argument.
  a.Push({"color", "#FF0000", "fontWeight", "bold", 2}).Op(avm1::Op::InitObject).Push({".warm"});
  onCss("setStyle", 2);
  a.Op(avm1::Op::Pop);
  // Well-formed CSS is taken (hyphenated names as scripts name them); broken CSS is refused.
  a.Push({"p { text-align: center; font-size: 20px } /* note */ .cold, .ice { color: #0000FF }"});
  onCss("parseCSS", 1);
  // The first parseCSS traces true, and the unclosed rule that follows traces false.
  a.Op(avm1::Op::Trace).Push({"p { color: #000000"});
  onCss("parseCSS", 1);
  a.Op(avm1::Op::Trace);
  // getStyleNames lists ".warm,p,.cold,.ice": the grouped selector becomes two names and the CSS
  // comment is dropped.
  onCss("getStyleNames", 0);
  a.Op(avm1::Op::Trace);
  a.Push({"p"});
  onCss("getStyle", 1);
  // getStyle("p").fontSize traces "20px": the hyphenated font-size is stored under its script name
  // and keeps its unit.
  a.Push({"fontSize"}).Op(avm1::Op::GetMember).Op(avm1::Op::Trace);
  a.Push({"p"});
  onCss("getStyle", 1);
  // transform turns the style object into a format whose align traces "center".
  onCss("transform", 1);
  a.Push({"align"}).Op(avm1::Op::GetMember).Op(avm1::Op::Trace);
  // Only an object is kept as a field's sheet.
  s.Set("styleSheet", 4).Show("styleSheet");
  // The number 4 is not kept, so styleSheet traces undefined; the StyleSheet object set here is
  // kept.
  a.Push({"f"}).Op(avm1::Op::GetVariable).Push({"styleSheet", "css"}).Op(avm1::Op::GetVariable);
  a.Op(avm1::Op::SetMember);
  // The field is not an HTML one: its sheet makes htmlText read as HTML.
  s.Set("htmlText", "<p><span class=\"Warm\">AB</span>C<span class=\"ice\">D</span></p>");
  // Class "Warm" matches .warm regardless of case, so A takes colour 16711680 (0xFF0000) and bold.
  s.TraceMember("getTextFormat", {0}, "color").TraceMember("getTextFormat", {0}, "bold");
  // C keeps the field's own colour (0x141414) and takes the size of the p rule.
  s.TraceMember("getTextFormat", {2}, "color").TraceMember("getTextFormat", {2}, "size");
  // D, in class ice, takes 255 (0x0000FF) from the grouped rule, and the p rule's centre alignment
  // reaches the paragraph.
  s.TraceMember("getTextFormat", {3}, "color").TraceMember("getTextFormat", {2}, "align");
  m.DoAction(s.a).ShowFrame();
  Player p;
  std::vector<std::string> traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(m.Bytes());
  p.Advance();
  EXPECT_EQ(traces, (std::vector<std::string>{"true", "false", ".warm,p,.cold,.ice", "20px", "center", "undefined",
                                              "16711680", "true", "1315860", "20", "255", "center"}));
}

// Returns the whole file as bytes, or an empty vector when the file cannot be opened; the test
// below takes an empty result to mean the font is absent.
std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The field has no font id and does not use outlines, so its faces come from the host through the
// loader, which logs each request as the face plus " bold" and ignores its third argument. Exactly
// two requests are expected: "_sans" for the plain text and "_sans bold" for the bold run.
// ExpectGolden is given 8 here.
TEST(TextField, DeviceFontsComeFromTheHost) {
  const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (ReadFile(kFont).empty()) GTEST_SKIP() << kFont << " is not installed";
  MovieWriter m(8, 240, 120);
  m.Background({255, 255, 255, 255});
  EditText e = Field("<p>Hello, <b>world</b>!</p><p align=\"center\"><font color=\"#2040C0\" size=\"24\">Centred</font></p>");
  e.fontId.reset();
  e.useOutlines = false;
  e.html = e.multiline = true;
  e.height = 14 * T;
  DefineEditText(m, e);
  m.PlaceNew(1, 3, Translate(10 * T, 10 * T)).ShowFrame();
  std::vector<std::string> asked;
  Player p;
  p.SetDeviceFontLoader([&](const std::string& face, bool bold, bool) {
    asked.push_back(face + (bold ? " bold" : ""));
    return ReadFile(bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : kFont);
  });
  p.Load(m.Bytes());
  p.Advance();
  ExpectGolden(RenderImage(p, 240, 120), "field_device_font", 8);
  EXPECT_EQ(asked, (std::vector<std::string>{"_sans", "_sans bold"}));
}

// The same kind of field with no loader set: nothing supplies a face, so the picture must hold
// only the border.
TEST(TextField, NoDeviceFontDrawsOnlyTheFrame) {
  MovieWriter m(8, 100, 60);
  m.Background({255, 255, 255, 255});
  EditText e = Field("text");
  e.fontId.reset();
  e.useOutlines = false;
  e.bounds = {0, 80 * T, 0, 40 * T};
  DefineEditText(m, e);
  m.PlaceNew(1, 3, Translate(10 * T, 10 * T)).ShowFrame();
  Player p;
  p.Load(m.Bytes());
  p.Advance();
  Image img = RenderImage(p, 100, 60);
  // The frame is drawn, its inside stays white.
  EXPECT_EQ(img.At(10, 30)[0], 0);
  // Samples every fourth pixel from 12 to 84 across and 12 to 44 down, all inside the 80 x 40 px
  // field, and each must stay white.
  for (int x = 12; x < 88; x += 4)
    for (int y = 12; y < 48; y += 4) ASSERT_EQ(img.At(x, y)[0], 255) << x << "," << y;
}

}  // namespace
}  // namespace swf
