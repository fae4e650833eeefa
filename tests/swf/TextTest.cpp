// Fonts, static texts and text fields: reading, HTML, layout, drawing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
constexpr int T = kTwips;

TEST(FontRead, EveryVersionRoundTrips) {
  for (int version : {1, 2, 3}) {
    SCOPED_TRACE(version);
    Font f = BoxFont(5, version, u"AB z\u00e9");
    MovieWriter m(8, 100, 100);
    DefineFont(m, f);
    if (version == 1) DefineFontInfo(m, f, 2);
    m.ShowFrame();
    Movie movie = ParseMovie(m.Bytes());
    EXPECT_TRUE(movie.warnings.empty());
    const Font* got = movie.FindFont(5);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->emSize, version == 3 ? 20480 : 1024);
    EXPECT_EQ(got->name, "Boxes");
    ASSERT_EQ(got->glyphs.size(), f.glyphs.size());
    for (std::size_t i = 0; i < f.glyphs.size(); ++i) {
      EXPECT_EQ(got->glyphs[i].code, f.glyphs[i].code);
      EXPECT_EQ(got->glyphs[i].shape.records, f.glyphs[i].shape.records);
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

TEST(TextRead, StaticAndEditTextRoundTrip) {
  StaticText t;
  t.id = 9;
  t.version = 2;
  t.bounds = {0, 2000, -300, 100};
  t.matrix = Translate(40, 300);
  TextRecord a;
  a.fontId = 5;
  a.color = Rgba{10, 20, 30, 128};
  a.x = 15;
  a.y = -4;
  a.height = 480;
  a.glyphs = {{0, 300}, {3, -20}, {1, 0}};
  TextRecord b;
  b.y = 500;
  b.glyphs = {{2, 1000}};
  t.records = {a, b};
  BitWriter w;
  WriteStaticText(w, t);
  auto bytes = w.Take();
  Reader r(bytes.data(), bytes.size());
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

struct HtmlCase {
  const char* name;
  const char* html;
  const char* text;  // paragraphs end in \r
  // Checks on the span holding a character.
  char32_t at = 0;
  bool bold = false, italic = false, underline = false;
  double size = 240;
  std::uint32_t color = 0x000000;
  int align = 0;
  const char* face = "";
};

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
  for (const TextSpan& s : spans)
    if (s.text.find(c.at) != std::u32string::npos) found = &s;
  ASSERT_TRUE(found);
  EXPECT_EQ(found->format.bold, c.bold);
  EXPECT_EQ(found->format.italic, c.italic);
  EXPECT_EQ(found->format.underline, c.underline);
  EXPECT_EQ(found->format.size, c.size);
  const Rgba& col = found->format.color;
  EXPECT_EQ((col.r << 16) | (col.g << 8) | col.b, c.color);
  EXPECT_EQ(found->format.align, c.align);
  EXPECT_EQ(found->format.face, c.face);
}

INSTANTIATE_TEST_SUITE_P(Text, Html, ::testing::ValuesIn(HtmlCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Html, DeepNestingIsBounded) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "<font size=\"+1\"><b>";
  html += "x";
  auto spans = HtmlSpans(html, TextFormat{});
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_LE(spans[0].format.size, 2000.0 * 20);
  EXPECT_TRUE(spans[0].format.bold);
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

// Text fields with the box font; each case one field on a 240 x 120 stage.
struct FieldCase {
  const char* name;
  EditText field;
  const char* script = nullptr;  // text set by script after the first frame
};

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
  };
}

class FieldGolden : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldGolden, DrawsTheLaidOutText) {
  const FieldCase& c = GetParam();
  MovieWriter m(8, 240, 120);
  m.Background({230, 236, 245, 255});
  DefineFont(m, BoxFont(1, 3, u"ABCD "));
  DefineEditText(m, c.field);
  m.PlaceNew(1, 3, Translate(10 * T, 10 * T), "field");
  if (c.script) {
    Actions a;
    a.Push({"field"}).Op(avm1::Op::GetVariable).Push({"text", c.script}).Op(avm1::Op::SetMember);
    m.DoAction(a);
  }
  m.ShowFrame();
  Player p;
  p.Load(m.Bytes());
  p.Advance();
  ExpectGolden(RenderImage(p, 240, 120), c.name);
}

INSTANTIATE_TEST_SUITE_P(Text, FieldGolden, ::testing::ValuesIn(FieldCases()),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_EQ(traces, (std::vector<std::string>{"ABCD", "<b>AB</b>CD", "DC", "A"}));
}

std::vector<std::uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
  for (int x = 12; x < 88; x += 4)
    for (int y = 12; y < 48; y += 4) ASSERT_EQ(img.At(x, y)[0], 255) << x << "," << y;
}

}  // namespace
}  // namespace swf
