// Rendering features checked pixel by pixel on movies built by the writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestImage.h"
#include "swf/Player.h"
#include "swf/render/Renderer.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using namespace swf::test;

constexpr int T = kTwips;
constexpr Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Character ids used by the mask movies.
enum : std::uint16_t { kFull = 1, kLeft, kTop, kBottomRight, kBlueFull, kMaskSprite, kContentSprite };

// Shapes on a 100 x 100 stage: a red square over all of it, masks for its
// left half and top half, a small bottom-right square, and a blue square.
void DefineShapes(MovieWriter& m) {
  auto rect = [&](std::uint16_t id, int x, int y, int w, int h, Rgba c) {
    ShapeBuilder b(3);
    b.Rectangle(x * T, y * T, w * T, h * T, b.AddSolidFill(c));
    m.DefineShape(b.Build(id));
  };
  rect(kFull, 0, 0, 100, 100, kRed);
  rect(kLeft, 0, 0, 50, 100, kGreen);
  rect(kTop, 0, 0, 100, 50, kGreen);
  rect(kBottomRight, 70, 70, 30, 30, kGreen);
  rect(kBlueFull, 0, 0, 100, 100, kBlue);
}

PlaceObject MaskPlace(std::uint16_t depth, std::uint16_t id, std::uint16_t clipDepth) {
  PlaceObject p;
  p.version = 2;
  p.depth = depth;
  p.characterId = id;
  p.matrix = Matrix{};
  p.clipDepth = clipDepth;
  return p;
}

test::Image Render(const std::vector<std::uint8_t>& bytes, bool antialias = false) {
  Player p;
  p.SetQuality(antialias ? "High" : "Low");
  p.Load(bytes);
  p.Advance();
  return test::RenderImage(p, 100, 100);
}

Rgba At(const test::Image& img, int x, int y) {
  const std::uint8_t* px = img.At(x, y);
  return {px[0], px[1], px[2], px[3]};
}

struct MaskCase {
  std::string name;
  std::vector<std::uint8_t> (*movie)();
  // Expected colour of the four quadrants: top-left, top-right, bottom-left, bottom-right.
  Rgba quadrants[4];
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class Masks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masks, ClipTheDepthsInTheirRange) {
  const test::Image img = Render(GetParam().movie());
  const int xs[] = {25, 75, 25, 75}, ys[] = {25, 25, 75, 75};
  for (int q = 0; q < 4; ++q) {
    const Rgba want = GetParam().quadrants[q], got = At(img, xs[q] - 5, ys[q] - 5);
    EXPECT_EQ(got, want) << "quadrant " << q << " got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Render, Masks,
    ::testing::Values(
        // The mask itself is not drawn; the depth right after its clip depth is not clipped.
        MaskCase{"LeftHalfThenUnclippedAbove",
                 [] {
                   MovieWriter m(8, 100, 100);
                   m.Background(kWhite);
                   DefineShapes(m);
                   m.Place(MaskPlace(1, kLeft, 2)).PlaceNew(2, kFull);
                   m.PlaceNew(3, kBottomRight).ShowFrame();
                   return m.Bytes();
                 },
                 {kRed, kWhite, kRed, kGreen}},
        // A mask inside another's range is cut by it; past its own range the outer one still clips.
        MaskCase{"NestedRanges",
                 [] {
                   MovieWriter m(8, 100, 100);
                   m.Background(kWhite);
                   DefineShapes(m);
                   m.Place(MaskPlace(1, kLeft, 5)).Place(MaskPlace(2, kTop, 3));
                   m.PlaceNew(3, kFull).PlaceNew(4, kBottomRight).ShowFrame();
                   return m.Bytes();
                 },
                 {kRed, kWhite, kWhite, kWhite}},
        // A sprite as mask: the union of its shapes.
        MaskCase{"SpriteMaskIsUnionOfItsShapes",
                 [] {
                   MovieWriter m(8, 100, 100);
                   m.Background(kWhite);
                   DefineShapes(m);
                   TimelineWriter s;
                   s.PlaceNew(1, kTop).PlaceNew(2, kBottomRight).ShowFrame();
                   m.DefineSprite(kMaskSprite, s);
                   m.Place(MaskPlace(1, kMaskSprite, 2)).PlaceNew(2, kBlueFull).ShowFrame();
                   return m.Bytes();
                 },
                 {kBlue, kBlue, kWhite, kBlue}},
        // Inside a sprite used as a mask, a mask layer cuts nothing: its
        // shape joins the mask like any other.
        MaskCase{"MaskLayerInsideMaskSpriteAddsToIt",
                 [] {
                   MovieWriter m(8, 100, 100);
                   m.Background(kWhite);
                   DefineShapes(m);
                   TimelineWriter s;
                   s.Place(MaskPlace(1, kTop, 2)).PlaceNew(2, kBottomRight).ShowFrame();
                   m.DefineSprite(kMaskSprite, s);
                   m.Place(MaskPlace(1, kMaskSprite, 2)).PlaceNew(2, kBlueFull).ShowFrame();
                   return m.Bytes();
                 },
                 {kBlue, kBlue, kWhite, kBlue}},
        // A mask clips a whole sprite; a mask inside a sprite does not reach past that sprite.
        MaskCase{"MaskedSpriteAndMaskInsideSprite",
                 [] {
                   MovieWriter m(8, 100, 100);
                   m.Background(kWhite);
                   DefineShapes(m);
                   TimelineWriter s;  // red square masked to the top half within the sprite
                   s.Place(MaskPlace(1, kTop, 2)).PlaceNew(2, kFull).ShowFrame();
                   m.DefineSprite(kContentSprite, s);
                   m.Place(MaskPlace(1, kLeft, 2)).PlaceNew(2, kContentSprite);
                   m.PlaceNew(3, kBottomRight).ShowFrame();
                   return m.Bytes();
                 },
                 {kRed, kWhite, kWhite, kGreen}},
        // Nothing lies inside a mask with no shape: its range is hidden.
        MaskCase{"MaskOffStageHidesItsRange",
                 [] {
                   MovieWriter m(8, 100, 100);
                   m.Background(kWhite);
                   DefineShapes(m);
                   PlaceObject mask = MaskPlace(1, kLeft, 2);
                   mask.matrix = Translate(500 * T, 0);
                   m.Place(mask).PlaceNew(2, kFull).ShowFrame();
                   return m.Bytes();
                 },
                 {kWhite, kWhite, kWhite, kWhite}}),
    [](const auto& info) { return info.param.name; });

TEST(MaskEdges, AntialiasedEdgeScalesCoverage) {
  // The mask's right edge runs through the middle of pixel column 50.
  MovieWriter m(8, 100, 100);
  m.Background(kWhite);
  ShapeBuilder b(3);
  b.Rectangle(0, 0, 1010, 100 * T, b.AddSolidFill(kGreen));
  m.DefineShape(b.Build(kLeft));
  ShapeBuilder full(3);
  full.Rectangle(0, 0, 100 * T, 100 * T, full.AddSolidFill({0, 0, 0, 255}));
  m.DefineShape(full.Build(kFull));
  m.Place(MaskPlace(1, kLeft, 2)).PlaceNew(2, kFull).ShowFrame();
  const test::Image img = Render(m.Bytes(), true);
  EXPECT_EQ(At(img, 49, 50).r, 0);
  EXPECT_NEAR(At(img, 50, 50).r, 128, 2);
  EXPECT_EQ(At(img, 51, 50).r, 255);
}

// A square nested in two placements, the outer one scaled: where their
// joined offset falls a fraction of a twip off a pixel centre, the edge
// lands on whole twips first, so a centre it reaches that way is in.
TEST(PlacementEdges, JoinedOffsetsLandOnWholeTwips) {
  struct Case {
    double outerTx;  // twips
    int firstColumn;
  };
  // Left edge at outerTx - 450 * k twips, k = 14086/65536.
  const Case cases[] = {
      {847, 37},  // 750.28: on 750, the centre of column 37
      {855, 38},  // 758.28: 37.9 pixels
      {837, 37},  // 740.28: 37.0 pixels
  };
  for (const Case& c : cases) {
    MovieWriter m(8, 100, 100);
    m.Background(kWhite);
    ShapeBuilder b(3);
    b.Rectangle(0, 0, 900, 900, b.AddSolidFill({0, 0, 0, 255}));
    m.DefineShape(b.Build(kFull));
    TimelineWriter inner;
    inner.PlaceNew(1, kFull, Translate(-450, -450)).ShowFrame();
    m.DefineSprite(kContentSprite, inner);
    Matrix outer;
    outer.a = outer.d = 14086 / 65536.0;
    outer.tx = c.outerTx;
    outer.ty = 1000;
    m.PlaceNew(1, kContentSprite, outer).ShowFrame();
    const test::Image img = Render(m.Bytes());
    EXPECT_EQ(At(img, c.firstColumn - 1, 50).r, 255) << c.outerTx;
    EXPECT_EQ(At(img, c.firstColumn, 50).r, 0) << c.outerTx;
  }
}

// The stage counts whole pixels: a window of its pixel size shows it
// unscaled from its top-left corner, and scaling works from that size.
TEST(Viewport, StageOfFractionalPixelsCountsWholeOnes) {
  struct Case {
    Rect stage;
    int w, h, mode;
    double scale, tx, ty;  // pixels per pixel; pixels
  };
  const Rect odd{-13, 2013, -13, 493};  // 101.3 x 25.3 pixels from -0.65
  const Case cases[] = {
      {odd, 101, 25, 0, 1, 0.65, 0.65},
      {odd, 202, 50, 0, 2, 1.3, 1.3},
      {odd, 101, 25, 3, 1, 0.65, 0.65},
      // Wider than the stage: centred on the whole-pixel width.
      {odd, 121, 25, 0, 1, 10.65, 0.65},
  };
  for (const Case& c : cases) {
    const Matrix m = ViewportMatrix(c.stage, c.w, c.h, c.mode);
    EXPECT_DOUBLE_EQ(m.a * 20, c.scale) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(m.d * 20, c.scale) << c.w << "x" << c.h;
    EXPECT_NEAR(m.tx, c.tx, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(m.ty, c.ty, 1e-9) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace swf
