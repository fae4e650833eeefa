// Bitmaps and morph shapes in movies built by the writer, rendered and
// compared with committed images (a table per feature).
// GLINTREX_UPDATE_GOLDEN=1 rewrites the images instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "TestImage.h"
#include "swf/Player.h"
#include "tests/support/SwfMediaExtra.h"

namespace swf {
namespace {

using namespace swf::test;
using Bytes = std::vector<std::uint8_t>;
constexpr int T = kTwips;
constexpr int kTolerance = 2;

// 4 x 4 checker of four colours, in the palette format.
void DefineChecker(MovieWriter& m, std::uint16_t id) {
  Bytes raw = {230, 40, 40, 40, 70, 220, 250, 210, 30, 40, 180, 60};  // 4 palette entries
  const std::uint8_t rows[4][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}};
  for (const auto& row : rows) raw.insert(raw.end(), row, row + 4);
  DefineBitsLossless(m, id, 1, 3, 4, 4, raw, 3);
}

// A 32 x 32 photograph stand-in: soft colour ramps and a dark ring.
Bytes PhotoRgb(int n = 32) {
  Bytes rgb(static_cast<std::size_t>(n) * n * 3);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * n + x) * 3];
      const int dx = x - n / 2, dy = y - n / 2, d2 = dx * dx + dy * dy;
      const bool ring = d2 > n * n / 9 && d2 < n * n / 6;
      p[0] = static_cast<std::uint8_t>(ring ? 30 : 255 * x / n);
      p[1] = static_cast<std::uint8_t>(ring ? 30 : 255 * y / n);
      p[2] = static_cast<std::uint8_t>(ring ? 60 : 160);
    }
  return rgb;
}

// A rectangle filled with a style, at (x, y) in pixels.
std::uint16_t Tile(MovieWriter& m, std::uint16_t id, const FillStyle& f, int x, int y, int w, int h) {
  ShapeBuilder b(3);
  b.Rectangle(x * T, y * T, w * T, h * T, b.AddFill(f));
  m.DefineShape(b.Build(id));
  return id;
}

// Clipped and repeating, smoothed and not, scaled and rotated.
Bytes BitmapFills() {
  MovieWriter m(8, 160, 120);
  m.Background({255, 255, 255, 255});
  DefineChecker(m, 1);
  // 5 pixels a texel; the 20 x 20 picture sits inside a 30 x 30 tile, so
  // the clipped fills show their edge texels repeated beyond it.
  const Matrix five = ScaleRotate(5 * T, 5 * T, 0, 10 * T, 10 * T);
  Tile(m, 10, BitmapFill(1, five, FillStyle::ClippedBitmap), 5, 5, 30, 30);
  Tile(m, 11, BitmapFill(1, ScaleRotate(5 * T, 5 * T, 0, 50 * T, 10 * T), FillStyle::NonSmoothedClippedBitmap), 45,
       5, 30, 30);
  Tile(m, 12, BitmapFill(1, ScaleRotate(3 * T, 3 * T, 30, 100 * T, 10 * T), FillStyle::RepeatingBitmap), 85, 5,
       70, 50);
  Tile(m, 13, BitmapFill(1, ScaleRotate(3 * T, 3 * T, 30, 100 * T, 70 * T), FillStyle::NonSmoothedRepeatingBitmap),
       85, 65, 70, 50);
  // A circle cut from a stretched clipped picture.
  ShapeBuilder c(3);
  c.Circle(40 * T, 85 * T, 28 * T, c.AddFill(BitmapFill(1, ScaleRotate(14 * T, 7 * T, 0, 12 * T, 71 * T))));
  m.DefineShape(c.Build(14));
  for (std::uint16_t d = 1; d <= 5; ++d) m.PlaceNew(d, static_cast<std::uint16_t>(9 + d));
  m.ShowFrame();
  return m.Bytes();
}

// Every bitmap tag, each on a tile over stripes so alpha shows; the last
// tile is drawn through a colour transform.
Bytes BitmapTags() {
  MovieWriter m(8, 160, 120);
  m.Background({255, 255, 255, 255});
  ShapeBuilder stripes(3);
  const std::uint32_t grey = stripes.AddSolidFill({90, 90, 90, 255});
  for (int i = 0; i < 16; ++i) stripes.Rectangle(i * 10 * T, 0, 5 * T, 120 * T, grey);
  m.DefineShape(stripes.Build(100));
  m.PlaceNew(1, 100);

  const Bytes rgb = PhotoRgb();
  const Bytes jpeg = EncodeJpeg(32, 32, rgb);
  Bytes tables, image;
  SplitJpegTables(jpeg, tables, image);
  Bytes alpha(32 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) alpha[y * 32 + x] = static_cast<std::uint8_t>(x * 8);
  Bytes rgba;
  for (std::size_t i = 0; i < 32 * 32; ++i) rgba.insert(rgba.end(), {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], alpha[i]});
  // Beside an alpha plane the JPEG holds colour multiplied by that alpha.
  Bytes rgbTimesAlpha(rgb.size());
  for (std::size_t i = 0; i < rgb.size(); ++i) rgbTimesAlpha[i] = static_cast<std::uint8_t>(rgb[i] * alpha[i / 3] / 255);
  const Bytes jpegTimesAlpha = EncodeJpeg(32, 32, rgbTimesAlpha);
  // 24-bit and 32-bit lossless: [pad or alpha, r, g, b]; alpha premultiplied.
  Bytes argb24, argb32;
  for (std::size_t i = 0; i < 32 * 32; ++i) {
    const std::uint8_t a = alpha[i];
    argb24.insert(argb24.end(), {0, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]});
    argb32.insert(argb32.end(), {a, static_cast<std::uint8_t>(rgb[i * 3] * a / 255),
                                 static_cast<std::uint8_t>(rgb[i * 3 + 1] * a / 255),
                                 static_cast<std::uint8_t>(rgb[i * 3 + 2] * a / 255)});
  }
  Bytes rgb15;
  for (std::size_t i = 0; i < 32 * 32; ++i) {
    const unsigned v = ((rgb[i * 3] >> 3) << 10) | ((rgb[i * 3 + 1] >> 3) << 5) | (rgb[i * 3 + 2] >> 3);
    rgb15.insert(rgb15.end(), {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 255)});
  }
  // Palette with a half-transparent entry (premultiplied) and 4 grey levels.
  Bytes pal = {255, 255, 255, 255, 128, 0, 0, 128, 60, 60, 60, 255, 0, 0, 0, 255};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pal.push_back(static_cast<std::uint8_t>(((x / 8) + (y / 8)) % 4));

  JpegTables(m, tables);
  DefineBits(m, 1, image);
  // Doubled markers before the file, as old writers stored them.
  Bytes quirky = {0xFF, 0xD9, 0xFF, 0xD8};
  quirky.insert(quirky.end(), jpeg.begin(), jpeg.end());
  DefineBitsJpeg2(m, 2, quirky);
  DefineBitsJpeg2(m, 3, EncodePng(32, 32, rgba));
  DefineBitsJpeg3(m, 4, jpegTimesAlpha, alpha);
  DefineBitsJpeg3(m, 5, jpegTimesAlpha, alpha, 4, 0x0100);
  DefineBitsLossless(m, 6, 1, 4, 32, 32, rgb15);
  DefineBitsLossless(m, 7, 1, 5, 32, 32, argb24);
  DefineBitsLossless(m, 8, 2, 5, 32, 32, argb32);
  DefineBitsLossless(m, 9, 2, 3, 32, 32, pal, 3);
  DefineBitsLossless(m, 10, 1, 5, 32, 32, argb24);
  for (std::uint16_t id = 1; id <= 10; ++id) {
    const int x = 4 + ((id - 1) % 4) * 39, y = 4 + ((id - 1) / 4) * 39;
    Tile(m, static_cast<std::uint16_t>(20 + id), BitmapFill(id, ScaleRotate(T, T, 0, x * T, y * T)), x, y, 32, 32);
    m.PlaceNew(static_cast<std::uint16_t>(1 + id), static_cast<std::uint16_t>(20 + id));
  }
  CxForm tint;
  tint.rMul = 128;
  tint.bAdd = 100;
  m.MoveCx(11, tint);
  m.ShowFrame();
  return m.Bytes();
}

// A red square with a thin line turning into a blue, half-transparent blob
// with a thick green line, and a gradient bar whose colours and angle move;
// placed at ratio 0, 1/4, 1/2 and 1.
Bytes Morph(int version) {
  MovieWriter m(8, 160, 120);
  m.Background({255, 255, 255, 255});
  ShapeBuilder a(3), b(3);
  LineStyle la, lb;
  la.width = T;
  la.color = {0, 0, 0, 255};
  lb.width = 4 * T;
  lb.color = {20, 160, 40, 255};
  const std::uint32_t fa = a.AddSolidFill({230, 40, 40, 255}), fb = b.AddSolidFill({40, 70, 220, 128});
  const std::uint32_t ia = a.AddLine(la), ib = b.AddLine(lb);
  a.MoveTo(0, 0).Styles(0, fa, ia).LineTo(30 * T, 0).LineTo(30 * T, 30 * T).LineTo(0, 30 * T).LineTo(0, 0);
  b.MoveTo(5 * T, 5 * T).Styles(0, fb, ib).LineTo(25 * T, 0).CurveTo(45 * T, 15 * T, 25 * T, 35 * T)
      .LineTo(5 * T, 30 * T).CurveTo(-5 * T, 15 * T, 5 * T, 5 * T);
  DefineMorphShape(m, MakeMorph(1, a.Build(1), b.Build(2), version));

  FillStyle ga, gb;
  ga.type = gb.type = FillStyle::Linear;
  ga.matrix = ScaleRotate(40.0 * T / 32768, 40.0 * T / 32768, 0, 20 * T, 10 * T);
  gb.matrix = ScaleRotate(20.0 * T / 32768, 20.0 * T / 32768, 60, 20 * T, 10 * T);
  ga.gradient.records = {{0, {250, 210, 30, 255}}, {255, {40, 70, 220, 255}}};
  gb.gradient.records = {{64, {230, 40, 40, 255}}, {200, {20, 160, 40, 255}}};
  ShapeBuilder ba(3), bb(3);
  ba.Rectangle(0, 0, 40 * T, 20 * T, ba.AddFill(ga));
  bb.Rectangle(0, 0, 40 * T, 20 * T, bb.AddFill(gb));
  DefineMorphShape(m, MakeMorph(2, ba.Build(3), bb.Build(4), version));

  const std::uint16_t ratios[] = {0, 16384, 32768, 65535};
  for (int i = 0; i < 4; ++i) {
    for (std::uint16_t id = 1; id <= 2; ++id) {
      PlaceObject p;
      p.depth = static_cast<std::uint16_t>(1 + i * 2 + (id - 1));
      p.characterId = id;
      p.matrix = Translate((5 + i * 39) * T, (id == 1 ? 15 : 75) * T);
      p.ratio = ratios[i];
      m.Place(p);
    }
  }
  m.ShowFrame();
  return m.Bytes();
}

struct Scene {
  const char* name;
  std::function<Bytes()> movie;
  const char* quality = "High";
};

void Check(const Scene& s) {
  Player p;
  p.SetQuality(s.quality);
  p.Load(s.movie());
  p.Advance();
  test::Image actual = test::RenderImage(p, 160, 120);
  const std::string path = std::string(GLINTREX_SWF_TEST_DIR) + "/golden/" + s.name + ".png";
  const char* update = std::getenv("GLINTREX_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(test::SavePng(actual, path)) << path;
    return;
  }
  test::Image expected = test::LoadPng(path);
  ASSERT_FALSE(expected.Empty()) << "missing " << path << " (GLINTREX_UPDATE_GOLDEN=1 writes it)";
  test::Diff d = test::Compare(expected, actual, kTolerance);
  ASSERT_TRUE(d.sizeMatches);
  EXPECT_EQ(d.outliers, 0u) << "largest difference " << d.maxDiff;
  if (d.outliers) test::SavePng(actual, ::testing::TempDir() + s.name + ".actual.png");
}

class BitmapGolden : public ::testing::TestWithParam<Scene> {};
TEST_P(BitmapGolden, MatchesCommittedImage) { Check(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Engine, BitmapGolden,
                         ::testing::Values(Scene{"bitmap_fills", BitmapFills},
                                           Scene{"bitmap_fills_low", BitmapFills, "Low"},
                                           Scene{"bitmap_tags", BitmapTags}),
                         [](const auto& info) { return std::string(info.param.name); });

class MorphGolden : public ::testing::TestWithParam<Scene> {};
TEST_P(MorphGolden, MatchesCommittedImage) { Check(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Engine, MorphGolden,
                         ::testing::Values(Scene{"morph", [] { return Morph(1); }},
                                           Scene{"morph2_low", [] { return Morph(2); }, "Low"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swf
