// DefineShape4 line scaling flags: a line that keeps its width along one
// axis still grows with the other, and keeps it along both.
#include <gtest/gtest.h>

#include "TestImage.h"
#include "swf/Player.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using namespace swf::test;

struct ScaleCase {
  const char* name;
  bool noH, noV;
  double sx, sy;
  int thickness;  // pixels of the horizontal line, drawn aliased
};

const ScaleCase kCases[] = {
    {"Scaled", false, false, 3, 3, 3},
    {"NoHorizontalScaleFollowsVertical", true, false, 8, 3, 3},
    {"NoVerticalScaleFollowsHorizontal", false, true, 8, 3, 8},
    {"NeitherKeepsItsWidth", true, true, 8, 4, 1},
};

class LineScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(LineScaling, WidthFollowsTheAxesItMayScaleWith) {
  const ScaleCase& c = GetParam();
  MovieWriter m(8, 100, 100);
  m.Background({255, 255, 255, 255});
  ShapeBuilder b(4);
  LineStyle l;
  l.width = kTwips;  // one pixel
  l.noHScale = c.noH;
  l.noVScale = c.noV;
  const std::uint32_t line = b.AddLine(l);
  b.MoveTo(0, 0).Styles(0, 0, line).LineTo(10 * kTwips, 0);
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1, ScaleRotate(c.sx, c.sy, 0, 5 * kTwips, 50 * kTwips)).ShowFrame();
  Player p;
  p.SetQuality("Low");
  p.Load(m.Bytes());
  p.Advance();
  const test::Image img = test::RenderImage(p, 100, 100);
  int dark = 0;
  for (int y = 0; y < 100; ++y) dark += img.At(20, y)[0] < 128;
  EXPECT_EQ(dark, c.thickness);
}

INSTANTIATE_TEST_SUITE_P(Strokes, LineScaling, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a stretch a line that scales is stroked in the shape's space and
// stretched with it: a line across the stretch grows with it, one along it
// does not. A line that keeps its width keeps it where the matrix stretches
// least and widens with the rest of the stretch elsewhere, as the reference
// draws a kept-width ring under a stretch; a hairline stays one pixel.
struct StretchCase {
  const char* name;
  bool keeps;
  double sx, sy;
  int horizontal, vertical;  // aliased thickness of a horizontal and a vertical line
};

const StretchCase kStretchCases[] = {
    {"ScaledEvenly", false, 3, 3, 6, 6},
    {"StretchedAcross", false, 4, 1, 2, 8},
    {"StretchedAlong", false, 1, 3, 6, 2},
    {"KeptWidthStretched", true, 4, 2, 2, 4},
    {"KeptWidthStretchedDown", true, 2, 4, 4, 2},
    {"KeptWidthEvenly", true, 3, 3, 2, 2},
};

class LineStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(LineStretch, LinesStretchWithTheShape) {
  const StretchCase& c = GetParam();
  MovieWriter m(8, 200, 200);
  m.Background({255, 255, 255, 255});
  ShapeBuilder b(4);
  LineStyle l;
  l.width = 2 * kTwips;
  l.noHScale = l.noVScale = c.keeps;
  const std::uint32_t line = b.AddLine(l);
  // A horizontal line from (0, 0) and a vertical one through (15, 0).
  b.MoveTo(0, 0).Styles(0, 0, line).LineTo(10 * kTwips, 0);
  b.MoveTo(15 * kTwips, -10 * kTwips).LineTo(15 * kTwips, 10 * kTwips);
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1, ScaleRotate(c.sx, c.sy, 0, 10 * kTwips, 100 * kTwips)).ShowFrame();
  Player p;
  p.SetQuality("Low");
  p.Load(m.Bytes());
  p.Advance();
  const test::Image img = test::RenderImage(p, 200, 200);
  // Down through the middle of the horizontal line, across the middle of the vertical one.
  const int midX = 10 + static_cast<int>(5 * c.sx), lineX = 10 + static_cast<int>(15 * c.sx);
  int down = 0, across = 0;
  for (int y = 0; y < 200; ++y) down += img.At(midX, y)[0] < 128;
  for (int x = lineX - 30; x < lineX + 30; ++x) across += img.At(x, 100 + static_cast<int>(5 * c.sy))[0] < 128;
  EXPECT_EQ(down, c.horizontal);
  EXPECT_EQ(across, c.vertical);
}

INSTANTIATE_TEST_SUITE_P(Strokes, LineStretch, ::testing::ValuesIn(kStretchCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swf
