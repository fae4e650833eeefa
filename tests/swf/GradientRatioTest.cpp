// Gradient records whose ratios repeat or fall behind their predecessor's.
#include <gtest/gtest.h>

#include <vector>

#include "TestImage.h"
#include "swf/Player.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using namespace swf::test;

struct RatioCase {
  const char* name;
  std::vector<GradientRecord> records;
  int entry;  // table entry, one a pixel along the stage
  Rgba want;
};

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

const RatioCase kCases[] = {
    // Repeated ratios: each record takes the next entry, so each shows.
    {"RepeatFirst", {{10, kRed}, {10, kGreen}, {10, kBlue}, {255, kWhite}}, 10, kRed},
    {"RepeatSecond", {{10, kRed}, {10, kGreen}, {10, kBlue}, {255, kWhite}}, 11, kGreen},
    {"RepeatThird", {{10, kRed}, {10, kGreen}, {10, kBlue}, {255, kWhite}}, 12, kBlue},
    // A ratio that falls behind keeps its place: entry 125 lies halfway
    // along blue at 50 to white at 200.
    {"BehindKeepsItsPlace", {{0, kRed}, {100, kGreen}, {50, kBlue}, {200, kWhite}}, 125, {127, 127, 255, 255}},
    // The first pair spanning an entry wins: 75 is between red and green.
    {"FirstSpanningPairWins", {{0, kRed}, {100, kGreen}, {50, kBlue}, {200, kWhite}}, 75, {63, 191, 0, 255}},
};

class GradientRatios : public ::testing::TestWithParam<RatioCase> {};

TEST_P(GradientRatios, PickTheReferencePlayersEntries) {
  const RatioCase& c = GetParam();
  MovieWriter m(8, 256, 10);
  ShapeBuilder b(3);
  FillStyle g;
  g.type = FillStyle::Linear;
  g.matrix = ScaleRotate(256.0 * kTwips / 32768, 256.0 * kTwips / 32768, 0, 128 * kTwips, 5 * kTwips);
  g.gradient.records = c.records;
  b.Rectangle(0, 0, 256 * kTwips, 10 * kTwips, b.AddFill(g));
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1).ShowFrame();
  Player p;
  p.SetQuality("Low");
  p.Load(m.Bytes());
  p.Advance();
  const test::Image img = test::RenderImage(p, 256, 10);
  const std::uint8_t* px = img.At(c.entry, 5);
  EXPECT_EQ((Rgba{px[0], px[1], px[2], px[3]}), c.want);
}

INSTANTIATE_TEST_SUITE_P(Gradients, GradientRatios, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swf
