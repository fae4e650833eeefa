// Bitmap decoding (lossless formats, JPEG with its movie quirks, PNG and GIF
// payloads), bitmap tags in movies, and morph shapes read and interpolated.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swf/Error.h"
#include "swf/format/Movie.h"
#include "swf/format/Reader.h"
#include "swf/format/Records.h"
#include "swf/media/Bitmap.h"
#include "swf/render/Morph.h"
#include "tests/support/SwfMediaExtra.h"

namespace swf {
namespace {

using namespace swf::test;
using Bytes = std::vector<std::uint8_t>;

struct LosslessCase {
  const char* name;
  int version, format, width, height, paletteSize;
  Bytes raw;
  std::vector<std::uint32_t> expected;
};

const LosslessCase kLossless[] = {
    // Two palette entries; index 5 lies past the table and stays transparent.
    {"Palette", 1, 3, 3, 2, 1,
     {255, 0, 0, 0, 0, 255, /* rows padded to 4 */ 0, 1, 5, 0, 1, 0, 0, 0},
     {0xFFFF0000, 0xFF0000FF, 0, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000}},
    // Premultiplied entries; a channel above its alpha is pinned to it.
    {"PaletteWithAlpha", 2, 3, 2, 1, 1, {128, 0, 0, 128, 200, 0, 0, 100, 0, 1, 0, 0}, {0x80800000, 0x64640000}},
    {"FifteenBit", 1, 4, 2, 1, 0, {0x7C, 0x00, 0x00, 0x1F}, {0xFFFF0000, 0xFF0000FF}},
    {"TwentyFourBit", 1, 5, 1, 1, 0, {0, 10, 20, 30}, {0xFF0A141E}},
    {"ThirtyTwoBit", 2, 5, 2, 1, 0, {128, 64, 32, 200, 0, 0, 0, 0}, {0x80402080, 0}},
};

class Lossless : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(Lossless, DecodesToPremultipliedPixels) {
  const LosslessCase& c = GetParam();
  media::Bitmap b = media::DecodeLossless(c.version, c.format, c.width, c.height, c.paletteSize, Zlib(c.raw));
  EXPECT_EQ(b.width, c.width);
  EXPECT_EQ(b.height, c.height);
  EXPECT_EQ(b.pixels, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, Lossless, ::testing::ValuesIn(kLossless),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lossless, RefusesBadFormsAndShortData) {
  const Bytes four = Zlib(Bytes(4, 0));
  EXPECT_THROW(media::DecodeLossless(1, 5, 2, 1, 0, four), Error);  // needs 8 bytes
  EXPECT_THROW(media::DecodeLossless(2, 4, 2, 1, 0, four), Error);  // no 15-bit form with alpha
  EXPECT_THROW(media::DecodeLossless(1, 7, 1, 1, 0, four), Error);  // no such format
  EXPECT_THROW(media::DecodeLossless(1, 5, 0, 1, 0, four), Error);  // no pixels
  EXPECT_THROW(media::DecodeLossless(1, 5, 1, 1, 0, Bytes{1, 2, 3}), Error);  // not zlib
  // Bigger than one bitmap may be: refused before anything is inflated.
  EXPECT_THROW(media::DecodeLossless(1, 5, 8193, 1, 0, four), Error);
  EXPECT_THROW(media::DecodeLossless(1, 5, 8192, 8192, 0, four), Error);
}

// A 16 x 16 picture of soft colour bands, and its pixels decoded as plain JPEG.
Bytes TestJpeg() {
  Bytes rgb(16 * 16 * 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = &rgb[(y * 16 + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 16);
      p[1] = static_cast<std::uint8_t>(y * 16);
      p[2] = 128;
    }
  return EncodeJpeg(16, 16, rgb);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct JpegCase {
  const char* name;
  Bytes tables, data;
};

std::vector<JpegCase> JpegCases() {
  const Bytes jpeg = TestJpeg();
  Bytes tables, image;
  SplitJpegTables(jpeg, tables, image);
  const Bytes eoiSoi = {0xFF, 0xD9, 0xFF, 0xD8};
  return {
      {"TablesInline", {}, jpeg},
      {"DoubledMarkersFirst", {}, Concat({{0xFF, 0xD8}, eoiSoi, jpeg})},
      {"EndAndStartBeforeTheImage", {}, Concat({eoiSoi, jpeg})},
      {"TablesApart", tables, image},
      {"TablesApartImageWithDoubledMarkers", tables, Concat({eoiSoi, image})},
      {"EmptyTablesTag", {0xFF, 0xD8, 0xFF, 0xD9}, jpeg},
      // Tables and image in one stream with an end and start between them,
      // as old DefineBitsJPEG2 writers stored them.
      {"TablesThenImageInOneStream", {}, Concat({tables, image})},
  };
}

class JpegQuirks : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegQuirks, DecodeLikeThePlainFile) {
  const media::Bitmap plain = media::DecodeImage({}, TestJpeg());
  ASSERT_EQ(plain.width, 16);
  // A reddish top-right corner, as encoded (JPEG is lossy: a margin).
  const std::uint32_t corner = plain.pixels[15];
  EXPECT_GT((corner >> 16) & 255, 200u);
  EXPECT_LT((corner >> 8) & 255, 40u);
  const JpegCase& c = GetParam();
  const media::Bitmap b = media::DecodeImage(c.tables, c.data);
  EXPECT_EQ(b.width, 16);
  EXPECT_EQ(b.height, 16);
  EXPECT_EQ(b.pixels, plain.pixels);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, JpegQuirks, ::testing::ValuesIn(JpegCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Beside an alpha plane the JPEG's colour is already multiplied by it: kept
// as it is, but pinned to alpha where compression lifted it above.
TEST(Jpeg, AlphaPlaneGoesWithPremultipliedColour) {
  const Bytes alpha(16 * 16, 0x80);
  const media::Bitmap opaque = media::DecodeImage({}, TestJpeg());
  const media::Bitmap b = media::DecodeImage({}, TestJpeg(), Zlib(alpha));
  ASSERT_EQ(b.pixels.size(), 256u);
  int pinned = 0, kept = 0;
  for (std::size_t i = 0; i < b.pixels.size(); ++i) {
    const std::uint32_t o = opaque.pixels[i], p = b.pixels[i];
    ASSERT_EQ(p >> 24, 0x80u) << i;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t c = (o >> shift) & 255;
      EXPECT_EQ((p >> shift) & 255, std::min(c, 0x80u)) << i;
      ++(c > 0x80 ? pinned : kept);
    }
  }
  // The picture has channels on both sides of the alpha.
  EXPECT_GT(pinned, 0);
  EXPECT_GT(kept, 0);
  // An alpha plane too short for the picture is refused.
  EXPECT_THROW(media::DecodeImage({}, TestJpeg(), Zlib(Bytes(100, 0))), Error);
}

TEST(Jpeg, HuffmanTablesOfMoreThan256CodesAreRefused) {
  // 16 lengths of 255 codes each: the decoder would write past its tables.
  Bytes dht = {0xFF, 0xC4, 0x00, 19, 0x10};
  dht.insert(dht.end(), 16, 0xFF);
  const Bytes jpeg = TestJpeg();
  Bytes inImage(jpeg.begin(), jpeg.begin() + 2);
  inImage.insert(inImage.end(), dht.begin(), dht.end());
  inImage.insert(inImage.end(), jpeg.begin() + 2, jpeg.end());
  Bytes inTables = {0xFF, 0xD8};
  inTables.insert(inTables.end(), dht.begin(), dht.end());
  inTables.insert(inTables.end(), {0xFF, 0xD9});
  EXPECT_THROW(media::DecodeImage({}, inImage), Error);
  EXPECT_THROW(media::DecodeImage(inTables, jpeg), Error);
  EXPECT_NO_THROW(media::DecodeImage({}, jpeg));
}

TEST(Jpeg, PngAndGifPayloadsKeepTheirOwnAlpha) {
  const Bytes rgba = {255, 0, 0, 255, 0, 0, 255, 0};  // opaque red, transparent blue
  const media::Bitmap png = media::DecodeImage({}, EncodePng(2, 1, rgba), Zlib(Bytes(2, 0x40)));
  EXPECT_EQ(png.pixels, (std::vector<std::uint32_t>{0xFFFF0000, 0}));
  // 1 x 1 GIF whose only pixel is the transparent colour.
  const Bytes gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                     0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                     0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  const media::Bitmap g = media::DecodeImage({}, gif);
  EXPECT_EQ(g.width, 1);
  EXPECT_EQ(g.pixels, (std::vector<std::uint32_t>{0}));
}

TEST(Jpeg, RefusesDataWithoutAnImage) {
  EXPECT_THROW(media::DecodeImage({}, Bytes{0xFF, 0xD8, 0xFF, 0xD9}), Error);
  EXPECT_THROW(media::DecodeImage({}, Bytes{}), Error);
  Bytes cut = TestJpeg();
  cut.resize(40);  // inside the tables
  EXPECT_THROW(media::DecodeImage({}, cut), Error);
  // Tables alone do not make a picture.
  Bytes tables, image;
  SplitJpegTables(TestJpeg(), tables, image);
  EXPECT_THROW(media::DecodeImage({}, tables), Error);
}

// Every bitmap tag in one movie; the one that cannot be decoded stays a
// character without pixels and leaves a warning.
TEST(BitmapTags, EveryTagDecodesInAMovie) {
  MovieWriter m(8, 100, 100);
  const Bytes jpeg = TestJpeg();
  Bytes tables, image;
  SplitJpegTables(jpeg, tables, image);
  JpegTables(m, tables);
  DefineBits(m, 1, image);
  DefineBitsJpeg2(m, 2, EncodePng(1, 1, Bytes{1, 2, 3, 255}));
  DefineBitsJpeg3(m, 3, jpeg, Bytes(256, 255));
  DefineBitsJpeg3(m, 4, jpeg, Bytes(256, 0), 4, 0x0100);
  DefineBitsLossless(m, 5, 1, 5, 1, 1, Bytes{0, 9, 8, 7});
  DefineBitsLossless(m, 6, 2, 3, 1, 1, Bytes{10, 10, 10, 255, 0, 0, 0, 0}, 0);
  DefineBitsJpeg2(m, 7, Bytes{1, 2, 3});
  m.ShowFrame();
  const Movie movie = ParseMovie(m.Bytes());
  struct Want {
    std::uint16_t id;
    int width;
    std::uint32_t first;  // 0: anything
  };
  for (const Want& w : {Want{1, 16, 0}, Want{2, 1, 0xFF010203}, Want{3, 16, 0}, Want{5, 1, 0xFF090807},
                        Want{6, 1, 0xFF0A0A0A}}) {
    const Character* c = movie.Find(w.id);
    ASSERT_TRUE(c && c->kind == Character::Kind::Bitmap && c->bitmap) << w.id;
    EXPECT_EQ(c->bitmap->width, w.width) << w.id;
    if (w.first) {
      EXPECT_EQ(c->bitmap->pixels[0], w.first) << w.id;
    }
  }
  const Character* clear = movie.Find(4);
  ASSERT_TRUE(clear && clear->bitmap);
  EXPECT_EQ(clear->bitmap->pixels[0], 0u);  // its alpha plane is all zero
  const Character* bad = movie.Find(7);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->kind, Character::Kind::Bitmap);
  EXPECT_FALSE(bad->bitmap);
  EXPECT_EQ(movie.warnings.size(), 1u);
}

// A square whose corners move and a side that turns into a curve; red to blue.
MorphShape SquareToBlob(int version) {
  ShapeBuilder a(3), b(3);
  const std::uint32_t fa = a.AddSolidFill({255, 0, 0, 255}), la = a.AddSolidLine(20, {0, 0, 0, 255});
  const std::uint32_t fb = b.AddSolidFill({0, 0, 255, 128}), lb = b.AddSolidLine(100, {0, 255, 0, 255});
  a.MoveTo(0, 0).Styles(0, fa, la).LineTo(1000, 0).LineTo(1000, 1000).LineTo(0, 1000).LineTo(0, 0);
  b.MoveTo(200, 100).Styles(0, fb, lb).LineTo(1200, 100).CurveTo(1600, 600, 1200, 1100).LineTo(200, 1100)
      .LineTo(200, 100);
  return MakeMorph(9, a.Build(1), b.Build(2), version);
}

class Morphs : public ::testing::TestWithParam<int> {};

TEST_P(Morphs, ReadBackAsWritten) {
  const MorphShape want = SquareToBlob(GetParam());
  BitWriter w;
  WriteMorphShape(w, want);
  const Bytes bytes = w.Take();
  Reader r(bytes.data(), bytes.size());
  const MorphShape got = ReadMorphShape(r, GetParam());
  EXPECT_EQ(got.id, want.id);
  EXPECT_EQ(got.startBounds, want.startBounds);
  EXPECT_EQ(got.endBounds, want.endBounds);
  EXPECT_EQ(got.startFills, want.startFills);
  EXPECT_EQ(got.endFills, want.endFills);
  EXPECT_EQ(got.startLines, want.startLines);
  EXPECT_EQ(got.endLines, want.endLines);
  EXPECT_EQ(got.startEdges, want.startEdges);
  EXPECT_EQ(got.endEdges, want.endEdges);
}

INSTANTIATE_TEST_SUITE_P(Versions, Morphs, ::testing::Values(1, 2));

// Absolute anchor points of a shape's edges, in order.
std::vector<std::pair<int, int>> Anchors(const Shape& s) {
  std::vector<std::pair<int, int>> out;
  int x = 0, y = 0;
  for (const ShapeRecord& r : s.records) {
    if (r.kind == ShapeRecord::Kind::StyleChange) {
      if (r.hasMove) x = r.moveX, y = r.moveY;
      continue;
    }
    x += r.cdx + r.dx;
    y += r.cdy + r.dy;
    out.emplace_back(x, y);
  }
  return out;
}

TEST(Morphs, InterpolateByRatio) {
  const MorphShape m = SquareToBlob(1);
  struct Case {
    std::uint16_t ratio;
    Rgba fill;
    std::uint16_t lineWidth;
    std::vector<std::pair<int, int>> anchors;
  };
  const Case cases[] = {
      {0, {255, 0, 0, 255}, 20, {{1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}},
      {65535, {0, 0, 255, 128}, 100, {{1200, 100}, {1200, 1100}, {200, 1100}, {200, 100}}},
      {32768, {127, 0, 128, 191}, 60, {{1100, 50}, {1100, 1050}, {100, 1050}, {100, 50}}},
  };
  for (const Case& c : cases) {
    const Shape s = MorphAt(m, c.ratio);
    ASSERT_EQ(s.fills.size(), 1u);
    EXPECT_EQ(s.fills[0].color, c.fill) << c.ratio;
    EXPECT_EQ(s.lines[0].width, c.lineWidth) << c.ratio;
    EXPECT_EQ(Anchors(s), c.anchors) << c.ratio;
  }
  // The straight side pairs with the end's curve: a curve whose control
  // starts at the side's middle.
  auto secondEdge = [](const Shape& s) {
    int n = 0;
    for (const ShapeRecord& r : s.records)
      if (r.kind != ShapeRecord::Kind::StyleChange && ++n == 2) return r;
    return ShapeRecord{};
  };
  const ShapeRecord start = secondEdge(MorphAt(m, 0)), end = secondEdge(MorphAt(m, 65535));
  EXPECT_EQ(start.kind, ShapeRecord::Kind::Curved);
  EXPECT_EQ(start.cdx, 0);
  EXPECT_EQ(start.cdy, 500);
  EXPECT_EQ(end.cdx, 400);
}

TEST(Morphs, EndEdgesThatRunOutLeaveTheRestUndrawn) {
  MorphShape m = SquareToBlob(1);
  m.endEdges.resize(3);  // the move and two edges
  const Shape s = MorphAt(m, 65535);
  EXPECT_EQ(Anchors(s), (std::vector<std::pair<int, int>>{{1200, 100}, {1200, 1100}}));
}

}  // namespace
}  // namespace swf
