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

}  // namespace
}  // namespace swf
