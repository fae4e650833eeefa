// Blend modes: a known source over a known backdrop, checked per mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "TestImage.h"
#include "swf/Player.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using namespace swf::test;

constexpr int T = kTwips;
constexpr Rgba kBackdrop{200, 100, 50, 255};
constexpr Rgba kSource{100, 150, 250, 255};

enum : std::uint16_t { kBackdropShape = 1, kLeftShape, kBlueShape, kLayerSprite };
enum Mode : std::uint8_t {
  kNormal = 0, kLayer = 2, kMultiply, kScreen, kLighten, kDarken, kDifference, kAdd, kSubtract,
  kInvert, kAlpha, kErase, kOverlay, kHardLight
};

void Rect(MovieWriter& m, std::uint16_t id, int w, Rgba c) {
  ShapeBuilder b(3);
  b.Rectangle(0, 0, w * T, 100 * T, b.AddSolidFill(c));
  m.DefineShape(b.Build(id));
}

PlaceObject Place3(std::uint16_t depth, std::uint16_t id, std::optional<std::uint8_t> mode) {
  PlaceObject p;
  p.version = 3;
  p.depth = depth;
  p.characterId = id;
  p.matrix = Matrix{};
  p.blendMode = mode;
  return p;
}

// The backdrop over the whole stage, then a source square over its left
// half with the mode.
std::vector<std::uint8_t> DirectMovie(std::uint8_t mode, Rgba source) {
  MovieWriter m(8, 100, 100);
  m.Background(kBackdrop);
  Rect(m, kBackdropShape, 100, kBackdrop);
  Rect(m, kLeftShape, 50, source);
  m.Place(Place3(1, kBackdropShape, std::nullopt));
  m.Place(Place3(2, kLeftShape, mode));
  m.ShowFrame();
  return m.Bytes();
}

// A layer sprite holding opaque blue with a white square of alpha 0.2 over
// its left half in the mode, over the backdrop.
std::vector<std::uint8_t> LayerMovie(std::uint8_t childMode) {
  MovieWriter m(8, 100, 100);
  m.Background(kBackdrop);
  Rect(m, kBackdropShape, 100, kBackdrop);
  Rect(m, kLeftShape, 50, Rgba{255, 255, 255, 51});
  Rect(m, kBlueShape, 100, Rgba{0, 0, 255, 255});
  TimelineWriter sprite;
  sprite.Place(Place3(1, kBlueShape, std::nullopt));
  sprite.Place(Place3(2, kLeftShape, childMode));
  sprite.ShowFrame();
  m.DefineSprite(kLayerSprite, sprite);
  m.Place(Place3(1, kBackdropShape, std::nullopt));
  m.Place(Place3(2, kLayerSprite, kLayer));
  m.ShowFrame();
  return m.Bytes();
}

struct BlendCase {
  std::string name;
  std::vector<std::uint8_t> (*movie)();
  Rgba inside;   // under the blended square
  Rgba outside;  // right half, where it does not reach
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

Rgba At(const test::Image& img, int x, int y) {
  const std::uint8_t* px = img.At(x, y);
  return {px[0], px[1], px[2], px[3]};
}

// One unit of rounding slack: the source is stored premultiplied.
bool Near(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 &&
         std::abs(a.a - b.a) <= 1;
}

class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, CombinesSourceWithBackdrop) {
  Player p;
  p.SetQuality("Low");
  p.Load(GetParam().movie());
  p.Advance();
  const test::Image img = test::RenderImage(p, 100, 100);
  auto show = [](Rgba c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
  };
  const Rgba in = At(img, 25, 50), out = At(img, 75, 50);
  EXPECT_TRUE(Near(in, GetParam().inside)) << "inside got " << show(in) << " want " << show(GetParam().inside);
  EXPECT_TRUE(Near(out, GetParam().outside)) << "outside got " << show(out) << " want " << show(GetParam().outside);
}

template <std::uint8_t M>
std::vector<std::uint8_t> Direct() { return DirectMovie(M, kSource); }
template <std::uint8_t M>
std::vector<std::uint8_t> HalfAlpha() { return DirectMovie(M, Rgba{100, 150, 250, 128}); }
template <std::uint8_t M>
std::vector<std::uint8_t> InLayer() { return LayerMovie(M); }

constexpr Rgba kBlue{0, 0, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Modes, Blend,
    ::testing::Values(
        BlendCase{"normal", Direct<kNormal>, kSource, kBackdrop},
        BlendCase{"layer", Direct<kLayer>, kSource, kBackdrop},
        BlendCase{"multiply", Direct<kMultiply>, {78, 59, 49, 255}, kBackdrop},
        BlendCase{"screen", Direct<kScreen>, {222, 191, 251, 255}, kBackdrop},
        BlendCase{"lighten", Direct<kLighten>, {200, 150, 250, 255}, kBackdrop},
        BlendCase{"darken", Direct<kDarken>, {100, 100, 50, 255}, kBackdrop},
        BlendCase{"difference", Direct<kDifference>, {100, 50, 200, 255}, kBackdrop},
        BlendCase{"add", Direct<kAdd>, {255, 250, 255, 255}, kBackdrop},
        BlendCase{"subtract", Direct<kSubtract>, {100, 0, 0, 255}, kBackdrop},
        BlendCase{"invert", Direct<kInvert>, {55, 155, 205, 255}, kBackdrop},
        BlendCase{"overlay", Direct<kOverlay>, {188, 118, 98, 255}, kBackdrop},
        BlendCase{"hardlight", Direct<kHardLight>, {157, 127, 247, 255}, kBackdrop},
        BlendCase{"multiply_half_alpha", HalfAlpha<kMultiply>, {139, 79, 49, 255}, kBackdrop},
        BlendCase{"normal_half_alpha", HalfAlpha<kNormal>, {150, 125, 150, 255}, kBackdrop},
        // Alpha and erase need an enclosing layer; on the stage they show nothing.
        BlendCase{"alpha_on_stage", Direct<kAlpha>, kBackdrop, kBackdrop},
        BlendCase{"erase_on_stage", Direct<kErase>, kBackdrop, kBackdrop},
        // In a layer they keep or cut the layer's alpha where they cover it.
        BlendCase{"alpha_in_layer", InLayer<kAlpha>, {160, 80, 91, 255}, kBlue},
        BlendCase{"erase_in_layer", InLayer<kErase>, {40, 20, 214, 255}, kBlue},
        BlendCase{"multiply_in_layer", InLayer<kMultiply>, {0, 0, 255, 255}, kBlue}),
    [](const auto& info) { return info.param.name; });

// Antialiased edges on the stage take four samples a pixel (whole quarters);
// inside a blend layer they keep their exact covered area. A black square
// whose right edge lies 0.45 px into column 50, over white.
TEST(BlendEdges, LayerKeepsExactCoverageStageTakesQuarters) {
  struct Case {
    const char* name;
    std::optional<std::uint8_t> mode;
    int red;  // of column 50
  };
  const Case cases[] = {
      {"stage", std::nullopt, 255 - 128},  // two of the four samples inside
      {"layer", kLayer, 255 - 115},        // 45% of the pixel
  };
  for (const Case& c : cases) {
    MovieWriter m(8, 100, 100);
    m.Background(Rgba{255, 255, 255, 255});
    ShapeBuilder b(3);
    b.Rectangle(0, 0, 50 * T + 9, 100 * T, b.AddSolidFill(Rgba{0, 0, 0, 255}));
    m.DefineShape(b.Build(kLeftShape));
    m.Place(Place3(1, kLeftShape, c.mode));
    m.ShowFrame();
    Player p;
    p.SetQuality("High");
    p.Load(m.Bytes());
    p.Advance();
    const test::Image img = test::RenderImage(p, 100, 100);
    EXPECT_EQ(At(img, 49, 50).r, 0) << c.name;
    EXPECT_NEAR(At(img, 50, 50).r, c.red, 1) << c.name;
    EXPECT_EQ(At(img, 51, 50).r, 255) << c.name;
  }
}

}  // namespace
}  // namespace swf
