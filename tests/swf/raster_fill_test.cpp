#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <array>
#include <string>

#include "raster_support.h"

namespace {

using namespace raster_test;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

int Expect(double coverage) { return static_cast<int>(coverage * 255 + 0.5); }

// Aliased: one sample at the centre. Quarters: four samples, one on each
// quarter row. Area: the exact covered area (fine coverage).
enum class Mode { Aliased, Quarters, Area };

struct PixelCase {
  std::string name;
  Path path;
  Mode mode;
  std::vector<std::array<int, 3>> pixels;  // x, y, alpha
  friend void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }
};

class FillPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(FillPixels, ExactCoverage) {
  const PixelCase& c = GetParam();
  Image img(40, 30);
  img.canvas.SetFineCoverage(c.mode == Mode::Area);
  img.canvas.Fill(c.path, kWhite, FillRule::NonZero, c.mode != Mode::Aliased);
  for (auto [x, y, a] : c.pixels) EXPECT_EQ(img.Alpha(x, y), a) << "pixel " << x << "," << y;
}

Path HalfPixelTriangle() { return Polygon({{3, 3}, {4, 3}, {4, 4}}); }
Path Fragments() {
  // The four sides of [5,15]x[5,15] as separate open pieces, out of order.
  Path p;
  p.MoveTo({15, 5});
  p.LineTo({15, 15});
  p.MoveTo({5, 15});
  p.LineTo({5, 5});
  p.MoveTo({15, 15});
  p.LineTo({5, 15});
  p.MoveTo({5, 5});
  p.LineTo({15, 5});
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Raster, FillPixels,
    testing::Values(
        PixelCase{"FractionalColumns", Rect(10.25f, 5, 20.75f, 15), Mode::Area,
                  {{9, 10, 0}, {10, 10, Expect(0.75)}, {15, 10, 255}, {20, 10, Expect(0.75)}, {21, 10, 0}}},
        PixelCase{"FractionalCorner", Rect(10.25f, 5.5f, 20.75f, 15), Mode::Area,
                  {{10, 4, 0}, {10, 5, Expect(0.375)}, {15, 5, Expect(0.5)}, {15, 6, 255}}},
        PixelCase{"HalfPixelTriangle", HalfPixelTriangle(), Mode::Area, {{3, 3, Expect(0.5)}, {2, 3, 0}, {4, 3, 0}}},
        PixelCase{"Diagonal", Polygon({{0, 0}, {8, 0}, {8, 8}}), Mode::Area,
                  {{2, 2, Expect(0.5)}, {5, 5, Expect(0.5)}, {5, 2, 255}, {2, 5, 0}}},
        PixelCase{"ShallowEdge", Polygon({{0, 10}, {32, 10}, {32, 12}}), Mode::Area,
                  // Rows of a 1:16 slope: column x covers a trapezoid.
                  {{4, 10, Expect(4.5 / 16)}, {20, 11, Expect(4.5 / 16)}, {31, 10, 255}}},
        PixelCase{"ClockwiseOrNot", Polygon({{10.25f, 15}, {20.75f, 15}, {20.75f, 5}, {10.25f, 5}}), Mode::Area,
                  {{10, 10, Expect(0.75)}, {15, 10, 255}}},
        PixelCase{"OpenFragments", Fragments(), Mode::Area, {{5, 5, 255}, {14, 14, 255}, {4, 10, 0}, {15, 10, 0}}},
        PixelCase{"OffLeftAndTop", Rect(-5.5f, -3, 3.25f, 2), Mode::Area, {{0, 0, 255}, {2, 1, 255}, {3, 1, Expect(0.25)}, {0, 2, 0}}},
        PixelCase{"OffRightAndBottom", Rect(35.5f, 28, 1000, 500), Mode::Area, {{35, 29, Expect(0.5)}, {39, 29, 255}, {39, 27, 0}}},
        PixelCase{"AliasedCentres", Rect(10.25f, 5.5f, 20.75f, 15.4f), Mode::Aliased,
                  // Centres 10.5..20.5 across, 5.5..14.5 down (top edge inclusive).
                  {{9, 10, 0}, {10, 10, 255}, {20, 10, 255}, {21, 10, 0}, {15, 5, 255}, {15, 4, 0}, {15, 14, 255}, {15, 15, 0}}},
        PixelCase{"AliasedNarrow", Rect(10.6f, 5, 20.4f, 6), Mode::Aliased, {{10, 5, 0}, {11, 5, 255}, {19, 5, 255}, {20, 5, 0}}},
        // Samples of pixel column 10 lie at x = 10 + 3/8, 7/8, 1/8, 5/8 on rows
        // 1/8, 3/8, 5/8, 7/8 down; a sample on a left or top edge is inside,
        // one on a right or bottom edge outside.
        PixelCase{"QuartersLeftEdges", Rect(10.125f, 5, 20, 15), Mode::Quarters,
                  {{9, 10, 0}, {10, 10, 255}, {11, 10, 255}}},
        PixelCase{"QuartersJustPastASample", Rect(10.13f, 5, 20.875f, 15), Mode::Quarters,
                  {{10, 10, 192}, {20, 10, 192}, {21, 10, 0}}},
        PixelCase{"QuartersTwipPastABoundary", Rect(10.45f, 5.05f, 20.05f, 15.05f), Mode::Quarters,
                  // Exact area would give 55%, 95% and 5%.
                  {{10, 10, 128}, {15, 5, 255}, {20, 10, 0}, {15, 15, 0}, {19, 14, 255}}},
        PixelCase{"QuartersMissEveryColumnSample", Rect(10.88f, 5, 20.1f, 15), Mode::Quarters,
                  {{10, 10, 0}, {11, 10, 255}, {20, 10, 0}}},
        PixelCase{"QuartersCorner", Rect(10.45f, 5.45f, 20.9f, 15.6f), Mode::Quarters,
                  // Only the sample at (5/8, 7/8) of the corner pixel is inside.
                  {{10, 5, 64}, {15, 5, 128}, {10, 10, 128}, {20, 10, 255}, {15, 15, 128}, {20, 15, 128}}},
        PixelCase{"QuartersDiagonal", Polygon({{0, 0}, {8, 0}, {8, 8}}), Mode::Quarters,
                  {{2, 2, 128}, {5, 5, 128}, {5, 2, 255}, {2, 5, 0}}}),
    [](const auto& info) { return info.param.name; });

TEST(RasterFill, PixelAlignedSquareLeavesTheRestUntouched) {
  const std::uint32_t background = 0x80402010;
  Image img(32, 32, background);
  img.canvas.Fill(Rect(8, 8, 24, 24), SolidPaint({0, 0, 255, 255}), FillRule::NonZero, true);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
      ASSERT_EQ(img.At(x, y), inside ? 0xFF0000FFu : background) << x << "," << y;
    }
}

// Area enclosed by a path's contours, curves flattened.
double Shoelace(const Path& path) {
  const Path flat = path.Flattened();
  double twice = 0;
  Point start{}, prev{};
  for (std::size_t i = 0; i < flat.verbs.size(); ++i) {
    const Point p = flat.points[i];
    if (flat.verbs[i] == Path::Verb::Move) {
      twice += prev.x * start.y - start.x * prev.y;  // close the previous contour
      start = prev = p;
      continue;
    }
    twice += prev.x * p.y - p.x * prev.y;
    prev = p;
  }
  twice += prev.x * start.y - start.x * prev.y;
  return std::fabs(twice) / 2;
}

Path Circle(double cx, double cy, double r) {
  Path circle;
  const int n = 16;
  circle.MoveTo({static_cast<float>(cx + r), static_cast<float>(cy)});
  for (int i = 0; i < n; ++i) {
    // Quadratic arcs with their control points on the tangents.
    const double a0 = 2 * std::numbers::pi * i / n, a1 = 2 * std::numbers::pi * (i + 1) / n, am = (a0 + a1) / 2;
    const double rc = r / std::cos((a1 - a0) / 2);
    circle.QuadTo({static_cast<float>(cx + rc * std::cos(am)), static_cast<float>(cy + rc * std::sin(am))},
                  {static_cast<float>(cx + r * std::cos(a1)), static_cast<float>(cy + r * std::sin(a1))});
  }
  return circle;
}

// The coverage of every pixel adds up to the shape's area, whatever the slopes.
TEST(RasterFill, FineCoverageSumsToArea) {
  const Path shapes[] = {
      Polygon({{1.3f, 2.7f}, {37.9f, 9.1f}, {12.2f, 28.6f}}),
      Polygon({{3.1f, 3.3f}, {36.4f, 4.05f}, {35.7f, 26.2f}, {20.1f, 14.9f}, {4.2f, 27.7f}}),
      Polygon({{0.1f, 29.9f}, {39.9f, 29.2f}, {0.2f, 28.1f}}),
      Circle(20.4, 15.7, 9.3),
      Circle(3.5, 4.25, 1.2),
  };
  for (const Path& shape : shapes) {
    Image img(40, 30);
    img.canvas.SetFineCoverage(true);
    img.canvas.Fill(shape, kWhite, FillRule::NonZero, true);
    // Each partly covered pixel may round by half a level.
    EXPECT_NEAR(img.Area(), Shoelace(shape), 0.2) << "shape " << (&shape - shapes);
  }
}

// Four samples a pixel: every coverage is a whole number of quarters, under
// either fill rule, and the total stays near the area.
TEST(RasterFill, SampledCoverageComesInQuarters) {
  const Path shapes[] = {
      Polygon({{1.3f, 2.7f}, {37.9f, 9.1f}, {12.2f, 28.6f}}),
      Polygon({{0.1f, 29.9f}, {39.9f, 29.2f}, {0.2f, 28.1f}}),
      Circle(20.4, 15.7, 9.3),
  };
  for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd})
    for (const Path& shape : shapes) {
      Image img(40, 30);
      img.canvas.Fill(shape, kWhite, rule, true);
      int partial = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          const int a = img.Alpha(x, y);
          EXPECT_TRUE(a == 0 || a == 64 || a == 128 || a == 192 || a == 255) << x << "," << y << ": " << a;
          partial += a != 0 && a != 255;
        }
      EXPECT_GT(partial, 0);
      EXPECT_NEAR(img.Area(), Shoelace(shape), 0.05 * Shoelace(shape) + 1) << "shape " << (&shape - shapes);
    }
}

// Two fills of one shape that share an edge split its pixels' samples: the
// background never shows between them. Drawn one after the other, each
// blends with what is under it and the white leaks into the seam.
TEST(RasterFill, ShapeFillsMeetWithoutASeam) {
  const Path upper = Polygon({{2.3f, 1.1f}, {37.6f, 1.1f}, {37.6f, 28.7f}});
  const Path lower = Polygon({{2.3f, 1.1f}, {37.6f, 28.7f}, {2.3f, 28.7f}});
  Paint red, blue;
  red.color = {255, 0, 0, 255};
  blue.color = {0, 0, 255, 255};
  auto leak = [](const Image& img, int& mixed) {
    int worst = 0;
    mixed = 0;
    for (int y = 2; y < 28; ++y)
      for (int x = 3; x < 37; ++x) {
        const std::uint32_t p = img.At(x, y);
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        worst = std::max({worst, g, std::abs(r + b - 255)});
        mixed += r > 0 && b > 0;
      }
    return worst;
  };
  for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
    Image together(40, 30, 0xFFFFFFFFu);
    together.canvas.FillShape({{&upper, red}, {&lower, blue}}, rule, true);
    int mixed = 0;
    EXPECT_LE(leak(together, mixed), 1);
    EXPECT_GT(mixed, 20);

    Image apart(40, 30, 0xFFFFFFFFu);
    apart.canvas.Fill(upper, red, rule, true);
    apart.canvas.Fill(lower, blue, rule, true);
    EXPECT_GT(leak(apart, mixed), 40);
  }
  // Where fills overlap, the later one covers the earlier, sample by sample.
  const Path square = Polygon({{2.3f, 1.1f}, {37.6f, 1.1f}, {37.6f, 28.7f}, {2.3f, 28.7f}});
  Image over(40, 30, 0xFFFFFFFFu);
  over.canvas.FillShape({{&square, red}, {&lower, blue}}, FillRule::NonZero, true);
  Image apart(40, 30, 0xFFFFFFFFu);
  apart.canvas.Fill(square, red, FillRule::NonZero, true);
  apart.canvas.Fill(lower, blue, FillRule::NonZero, true);
  int mixed = 0;
  EXPECT_LE(leak(over, mixed), 1);
  EXPECT_EQ(over.At(5, 25), apart.At(5, 25));
  EXPECT_EQ(over.At(34, 4), apart.At(34, 4));
}

// Flattened curves stay within the tolerance of the true curve.
TEST(RasterFill, FlatteningKeepsToTolerance) {
  const Point p0{2, 3}, p1{250, -40}, p2{90, 160};
  Path curve;
  curve.MoveTo(p0);
  curve.QuadTo(p1, p2);
  const Path flat = curve.Flattened();
  ASSERT_GE(flat.points.size(), 3u);
  auto at = [&](double t) {
    const double u = 1 - t;
    return Point{static_cast<float>(u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x),
                 static_cast<float>(u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y)};
  };
  // Pieces are uniform in the curve parameter: check each chord's middle.
  const std::size_t n = flat.points.size() - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = flat.points[i], b = flat.points[i + 1], m = at((i + 0.5) / n);
    EXPECT_LT(std::hypot((a.x + b.x) / 2 - m.x, (a.y + b.y) / 2 - m.y), Path::kTolerance);
  }
  EXPECT_LT(n, 60u);  // and do not overdo it
}

// Taller and wider than one accumulation band.
TEST(RasterFill, LargeCanvasCoversExactly) {
  Image img(2100, 300);
  img.canvas.Fill(Polygon({{10.5f, 3.25f}, {2090.5f, 150.5f}, {30.75f, 297.5f}}), kWhite, FillRule::EvenOdd, true);
  const double area = 0.5 * std::fabs((2090.5 - 10.5) * (297.5 - 3.25) - (30.75 - 10.5) * (150.5 - 3.25));
  EXPECT_NEAR(img.Area(), area, 10.0);
  EXPECT_EQ(img.Alpha(500, 150), 255);
  EXPECT_EQ(img.Alpha(2095, 150), 0);
}

TEST(RasterFill, FillRulesOnOverlaps) {
  struct Case {
    const char* name;
    bool innerReversed;
    FillRule rule;
    int overlapAlpha;
  };
  const Case cases[] = {
      {"same way, non-zero", false, FillRule::NonZero, 255},
      {"same way, even-odd", false, FillRule::EvenOdd, 0},
      {"reversed, non-zero", true, FillRule::NonZero, 0},
      {"reversed, even-odd", true, FillRule::EvenOdd, 0},
  };
  for (const Case& c : cases) {
    Path p = Rect(4, 4, 28, 28);
    // Inner square with an edge through the middle of column 12.
    const Path inner = c.innerReversed ? Polygon({{12.5f, 12}, {12.5f, 20}, {20, 20}, {20, 12}}) : Rect(12.5f, 12, 20, 20);
    p.verbs.insert(p.verbs.end(), inner.verbs.begin(), inner.verbs.end());
    p.points.insert(p.points.end(), inner.points.begin(), inner.points.end());
    Image img(32, 32);
    img.canvas.Fill(p, kWhite, c.rule, true);
    EXPECT_EQ(img.Alpha(16, 16), c.overlapAlpha) << c.name;
    EXPECT_EQ(img.Alpha(6, 6), 255) << c.name;
    // Half in the outer ring, half in the overlap.
    EXPECT_EQ(img.Alpha(12, 16), c.overlapAlpha == 255 ? 255 : Expect(0.5)) << c.name;
  }
}

TEST(RasterFill, AliasedGivesOnlyFullOrNoCoverage) {
  Image img(40, 30);
  Path p;
  p.MoveTo({2.3f, 1.7f});
  p.QuadTo({39, 3}, {30.2f, 27.9f});
  p.LineTo({2.3f, 1.7f});
  img.canvas.Fill(p, kWhite, FillRule::EvenOdd, false);
  int covered = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_TRUE(img.Alpha(x, y) == 0 || img.Alpha(x, y) == 255);
      covered += img.Alpha(x, y) == 255;
    }
  Image smooth(40, 30);
  smooth.canvas.Fill(p, kWhite, FillRule::EvenOdd, true);
  EXPECT_NEAR(covered, smooth.Area(), 20);
}

// Aliased fills flatten a curve through points on the twip grid (1/20 px),
// worked out exactly. Here the midpoint falls at y = 2.275 px, half a twip:
// rounded up to 2.3 the chord meets row 2's centre line at x = 4.52, so
// pixel 4 stays out; with the midpoint at 2.25 (or 2.275 itself) it would
// come in. Either direction of the curve gives the same pixels.
TEST(RasterFill, AliasedCurvesBendThroughWholeTwips) {
  struct Row {
    int y, first, last;  // covered columns; first > last: none
  };
  auto shape = [](bool reversed) {
    Path p;
    if (reversed) {
      p.MoveTo({6.9f, 1.85f});
      p.QuadTo({4.8f, 1.9f}, {2.95f, 3.45f});
      p.LineTo({2.95f, 5});
      p.LineTo({6.9f, 5});
    } else {
      p.MoveTo({2.95f, 3.45f});
      p.QuadTo({4.8f, 1.9f}, {6.9f, 1.85f});
      p.LineTo({6.9f, 5});
      p.LineTo({2.95f, 5});
    }
    p.LineTo(p.points.front());
    return p;
  };
  const Row rows[] = {{1, 0, -1}, {2, 5, 6}, {3, 3, 6}, {4, 3, 6}, {5, 0, -1}};
  for (bool reversed : {false, true}) {
    Image img(10, 8);
    img.canvas.Fill(shape(reversed), kWhite, FillRule::EvenOdd, false);
    for (const Row& r : rows)
      for (int x = 0; x < 10; ++x)
        EXPECT_EQ(img.Alpha(x, r.y), x >= r.first && x <= r.last ? 255 : 0)
            << (reversed ? "reversed " : "") << "at " << x << "," << r.y;
  }
}

TEST(RasterFill, HostileInputStaysInBounds) {
  struct Case {
    std::string name;
    Path path;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", Path{}});
  {
    Path p;
    p.MoveTo({5, 5});
    cases.push_back({"lone move", p});
  }
  cases.push_back({"NaN corner", Polygon({{1, 1}, {kNaN, 3}, {30, 20}, {3, 25}})});
  cases.push_back({"infinite", Polygon({{-kInf, 1}, {kInf, 3}, {30, kInf}, {3, -kInf}})});
  cases.push_back({"huge", Polygon({{-1e30f, -1e30f}, {1e30f, 2}, {3e38f, 3e38f}, {2, 1e30f}})});
  {
    Path p;
    p.MoveTo({10, 10});
    p.QuadTo({1e30f, -1e30f}, {20, 20});
    p.QuadTo({kNaN, 0}, {10, 10});
    p.QuadTo({-3e38f, 3e38f}, {kInf, kNaN});
    cases.push_back({"hostile curves", p});
  }
  {
    Path p = Rect(1, 1, 9, 9);
    p.verbs.push_back(Path::Verb::Quad);  // its points are missing
    cases.push_back({"missing points", p});
  }
  for (const Case& c : cases) {
    for (bool aa : {true, false}) {
      Image img(32, 32);
      img.canvas.Fill(c.path, kWhite, FillRule::NonZero, aa);
      img.canvas.Fill(c.path, kWhite, FillRule::EvenOdd, aa);
      img.canvas.StrokePath(c.path, Stroke{}, kWhite, aa);
      for (std::uint32_t px : img.pixels) {
        const std::uint32_t a = px >> 24;
        ASSERT_TRUE(((px >> 16) & 255) <= a && ((px >> 8) & 255) <= a && (px & 255) <= a) << c.name;
      }
    }
  }
  // Zero-size and absent canvases draw nothing.
  std::uint32_t px = 0x12345678;
  for (Canvas canvas : {Canvas(&px, 0, 0, 0), Canvas(nullptr, 10, 10, 10), Canvas(&px, 1, 1, 0), Canvas(&px, -1, 5, 5)}) {
    canvas.Fill(Rect(0, 0, 10, 10), kWhite, FillRule::NonZero, true);
    canvas.StrokePath(Rect(0, 0, 10, 10), Stroke{}, kWhite, true);
    canvas.Clear({1, 2, 3, 4});
  }
  EXPECT_EQ(px, 0x12345678u);
}

TEST(RasterFill, BadPointsAreDroppedNotFatal) {
  // The NaN corner is skipped, leaving the square; far corners fill to the edge.
  Image a(32, 32);
  Path p = Rect(4, 4, 12, 12);
  p.verbs.insert(p.verbs.begin() + 2, Path::Verb::Line);
  p.points.insert(p.points.begin() + 2, Point{kNaN, 7});
  a.canvas.Fill(p, kWhite, FillRule::NonZero, true);
  EXPECT_NEAR(a.Area(), 64, 1e-9);

  Image b(32, 32);
  b.canvas.Fill(Rect(10, 10, 1e30f, 20), kWhite, FillRule::NonZero, true);
  EXPECT_NEAR(b.Area(), 22 * 10, 1e-9);
  EXPECT_EQ(b.Alpha(31, 15), 255);
}

}  // namespace
