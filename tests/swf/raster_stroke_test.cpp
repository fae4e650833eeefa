#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <array>
#include <string>

#include "raster_support.h"

namespace {

using namespace raster_test;

constexpr double kPi = std::numbers::pi;

Stroke Style(float width, Cap start, Cap end, Join join = Join::Round, float miterLimit = 3) {
  Stroke s;
  s.width = width;
  s.startCap = start;
  s.endCap = end;
  s.join = join;
  s.miterLimit = miterLimit;
  return s;
}

struct StrokeCase {
  std::string name;
  Path path;
  Stroke stroke;
  double area, tolerance;
  std::vector<std::array<int, 3>> pixels;  // x, y, alpha
  int rightmost = -2;                      // rightmost covered column, -2: not checked
  friend void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }
};

class StrokeShapes : public testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeShapes, AreaAndPixels) {
  const StrokeCase& c = GetParam();
  Image img(64, 64);
  // Exact-area coverage, so the painted alpha measures the outline's area.
  img.canvas.SetFineCoverage(true);
  img.canvas.StrokePath(c.path, c.stroke, kWhite, true);
  EXPECT_NEAR(img.Area(), c.area, c.tolerance);
  for (auto [x, y, a] : c.pixels) EXPECT_EQ(img.Alpha(x, y), a) << "pixel " << x << "," << y;
  if (c.rightmost != -2) {
    EXPECT_EQ(img.RightmostColumn(), c.rightmost);
  }
}

const Path kBar = Polyline({{10, 10.5f}, {30, 10.5f}});
// A right angle at (30, 30) whose outer corner points to +x.
const Path kVee = Polyline({{10, 10}, {30, 30}, {10, 50}});
const Path kSquare = Polyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
// Two arms of 28.28 x 20 overlapping in a 10 x 10 square at the inner corner.
const double kVeeBody = 2 * 20 * std::sqrt(800.0) - 100;

INSTANTIATE_TEST_SUITE_P(
    Raster, StrokeShapes,
    testing::Values(
        // Rows 8.5 to 12.5: half-covered rows 8 and 12.
        StrokeCase{"ButtCaps", kBar, Style(4, Cap::None, Cap::None), 80, 0.15,
                   {{20, 8, 128}, {20, 10, 255}, {20, 12, 128}, {9, 10, 0}, {30, 10, 0}}},
        StrokeCase{"SquareCaps", kBar, Style(4, Cap::Square, Cap::Square), 96, 0.15, {{8, 10, 255}, {31, 10, 255}, {7, 10, 0}}},
        StrokeCase{"RoundCaps", kBar, Style(4, Cap::Round, Cap::Round), 80 + 4 * kPi, 1.0, {{9, 10, 255}, {33, 10, 0}}},
        StrokeCase{"MixedCaps", kBar, Style(4, Cap::None, Cap::Square), 88, 0.15, {{9, 10, 0}, {31, 10, 255}}},
        StrokeCase{"Hairline", kBar, Style(0.25f, Cap::None, Cap::None), 20, 0.05, {{15, 10, 255}, {15, 9, 0}, {15, 11, 0}}},
        StrokeCase{"DiagonalHairline", Polyline({{5, 5}, {45, 35}}), Style(0, Cap::None, Cap::None), 50, 0.2, {}},
        StrokeCase{"MiterJoin", kVee, Style(20, Cap::None, Cap::None, Join::Miter, 2), kVeeBody + 100, 0.3, {}, 44},
        StrokeCase{"MiterCutAtLimit", kVee, Style(20, Cap::None, Cap::None, Join::Miter, 1.2f),
                   kVeeBody + 100 - std::pow(10 * std::sqrt(2.0) - 12, 2), 0.3, {}, 41},
        StrokeCase{"BevelJoin", kVee, Style(20, Cap::None, Cap::None, Join::Bevel), kVeeBody + 50, 0.3, {}, 37},
        StrokeCase{"RoundJoin", kVee, Style(20, Cap::None, Cap::None, Join::Round), kVeeBody + 25 * kPi, 0.6, {}},
        // Closed: joins at the start corner too, no caps; the middle stays empty.
        StrokeCase{"ClosedMiter", kSquare, Style(4, Cap::Round, Cap::Round, Join::Miter), 24 * 24 - 16 * 16, 0.05,
                   {{8, 8, 255}, {20, 20, 0}, {31, 31, 255}}},
        StrokeCase{"ClosedBevel", kSquare, Style(4, Cap::Round, Cap::Round, Join::Bevel), 24 * 24 - 16 * 16 - 4 * 2, 0.05,
                   {{8, 8, 0}, {31, 8, 0}}},
        StrokeCase{"ClosedRound", kSquare, Style(4, Cap::Square, Cap::Square, Join::Round), 24 * 24 - 16 * 16 - 4 * (4 - kPi), 0.4,
                   {{20, 20, 0}}},
        StrokeCase{"BackAndForth", Polyline({{10, 20}, {40, 20}, {10, 20}}), Style(4, Cap::None, Cap::None), 30 * 4 + 4 * kPi, 1.0, {}},
        StrokeCase{"RoundDot", Polyline({{20, 20}, {20, 20}}), Style(6, Cap::Round, Cap::Round), 9 * kPi, 0.6, {{20, 20, 255}}},
        StrokeCase{"SquareDot", Polyline({{20, 20}, {20, 20}}), Style(6, Cap::Square, Cap::Square), 36, 0.05, {{17, 17, 255}}},
        StrokeCase{"NoCapDot", Polyline({{20, 20}, {20, 20}}), Style(6, Cap::None, Cap::None), 0, 0, {}}),
    [](const auto& info) { return info.param.name; });

TEST(RasterStroke, CurvesStrokeSmoothly) {
  // A quarter circle of radius 20 drawn with two quadratics, 6 pixels wide:
  // close to a quarter annulus.
  Path arc;
  const double r = 20, k = r * std::tan(kPi / 8);
  arc.MoveTo({40, 10});
  arc.QuadTo({40, static_cast<float>(10 + k)}, {static_cast<float>(20 + r * std::cos(kPi / 4)), static_cast<float>(10 + r * std::sin(kPi / 4))});
  arc.QuadTo({static_cast<float>(20 + k), 30}, {20, 30});
  Image img(64, 64);
  img.canvas.StrokePath(arc, Style(6, Cap::None, Cap::None, Join::Bevel), kWhite, true);
  EXPECT_NEAR(img.Area(), kPi / 4 * (23 * 23 - 17 * 17), 2.0);
  EXPECT_EQ(img.Alpha(35, 25), 255);  // 21.9 from the centre, on the joint of the two curves
  EXPECT_EQ(img.Alpha(30, 20), 0);    // 14.1 from the centre
}

TEST(RasterStroke, AliasedStrokeIsSharp) {
  Image aa(64, 64), sharp(64, 64);
  const Path p = Polyline({{5.3f, 7.1f}, {50.2f, 20.7f}, {12.9f, 44.4f}});
  aa.canvas.StrokePath(p, Style(5, Cap::Round, Cap::Square, Join::Miter), kWhite, true);
  sharp.canvas.StrokePath(p, Style(5, Cap::Round, Cap::Square, Join::Miter), kWhite, false);
  for (std::uint32_t px : sharp.pixels) ASSERT_TRUE(px == 0 || px == 0xFFFFFFFF);
  EXPECT_NEAR(sharp.Area(), aa.Area(), 15);
}

// Aliased round caps and joins take exactly the pixel centres within the
// circle: one 5.02 pixels from the corner stays out, one at 4.95 goes in.
TEST(RasterStroke, AliasedRoundEdgesKeepToTheCircle) {
  struct Case {
    const char* name;
    Path path;
    int x, y, alpha;
  };
  const Case cases[] = {
      {"cap, centre outside", Polyline({{10, 9.95f}, {29.95f, 9.95f}}), 33, 13, 0},
      {"cap, centre inside", Polyline({{10, 10}, {30, 10}}), 33, 13, 255},
      {"join, centre outside", Polyline({{40, 10.05f}, {21.05f, 10.05f}, {21.05f, 40}}), 17, 6, 0},
      {"join, centre inside", Polyline({{40, 10}, {21, 10}, {21, 40}}), 17, 6, 255},
  };
  for (const Case& c : cases) {
    Image img(64, 64);
    img.canvas.StrokePath(c.path, Style(10, Cap::Round, Cap::Round, Join::Round), kWhite, false);
    EXPECT_EQ(img.Alpha(c.x, c.y), c.alpha) << c.name;
  }
}

}  // namespace
