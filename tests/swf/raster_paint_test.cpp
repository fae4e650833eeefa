#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "raster_support.h"

namespace {

using namespace raster_test;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Gradient square spread over device x0..x1 (and the same scale in y about yc).
Affine Span(float x0, float x1, float yc = 0) {
  const float s = (x1 - x0) / 32768;
  return {s, 0, 0, s, (x0 + x1) / 2, yc};
}

Paint Gradient(Paint::Kind kind, Affine m, std::vector<GradientStop> stops, Spread spread = Spread::Pad) {
  Paint p;
  p.kind = kind;
  p.gradientToDevice = m;
  p.stops = std::move(stops);
  p.spread = spread;
  return p;
}

// Paints the whole canvas.
Image Painted(int w, int h, const Paint& paint, std::uint32_t background = 0) {
  Image img(w, h, background);
  img.canvas.Fill(Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), paint, FillRule::NonZero, true);
  return img;
}

testing::AssertionResult Near(std::uint32_t got, std::uint32_t want, int tol) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((got >> shift) & 255), b = static_cast<int>((want >> shift) & 255);
    if (std::abs(a - b) > tol)
      return testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
  }
  return testing::AssertionSuccess();
}

TEST(RasterPaint, SourceOverPremultiplied) {
  struct Case {
    const char* name;
    Rgba color;
    std::uint32_t background;
    float coverage;  // of the pixel, by the fill's width
    std::uint32_t want;
  };
  const Case cases[] = {
      {"opaque replaces", {10, 20, 30, 255}, 0xFFFFFFFF, 1, 0xFF0A141E},
      {"half alpha on clear", {255, 0, 0, 128}, 0, 1, 0x80800000},
      {"half alpha on white", {255, 0, 0, 128}, 0xFFFFFFFF, 1, 0xFFFF7F7F},
      {"half alpha, half covered", {255, 0, 0, 128}, 0, 0.5f, 0x40400000},
      {"opaque, quarter covered, on blue", {255, 255, 255, 255}, kBlue, 0.25f, 0xFF4040FF},
      {"transparent leaves it", {255, 255, 255, 0}, 0x11223344, 1, 0x11223344},
  };
  for (const Case& c : cases) {
    Image img(4, 1, c.background);
    img.canvas.Fill(Rect(1, 0, 1 + c.coverage, 1), SolidPaint(c.color), FillRule::NonZero, true);
    EXPECT_EQ(img.At(1, 0), c.want) << c.name;
    EXPECT_EQ(img.At(2, 0), c.background) << c.name;
  }
}

TEST(RasterPaint, ClearPremultiplies) {
  Image img(3, 2);
  img.canvas.Clear({255, 128, 0, 128});
  for (std::uint32_t p : img.pixels) EXPECT_EQ(p, 0x80804000u);
}

TEST(RasterPaint, LinearPadEndsAndStops) {
  // One pixel per table step from x = 10: pixel x shows entry x - 10 exactly.
  const Paint p = Gradient(Paint::Kind::Linear, Span(10, 266), {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}});
  const Image img = Painted(280, 2, p);
  EXPECT_EQ(img.At(0, 0), kRed);  // padded before the start
  EXPECT_EQ(img.At(10, 1), kRed);
  EXPECT_EQ(img.At(74, 0), 0xFF7F7F00u);  // halfway to the middle stop, truncated
  EXPECT_EQ(img.At(138, 0), kGreen);
  EXPECT_EQ(img.At(265, 0), kBlue);
  EXPECT_EQ(img.At(279, 1), kBlue);  // padded after the end
}

// Where pixel centres fall between table entries, the reference player
// blends the two entries; entries themselves truncate between stops. Two
// pixels per table step put every centre halfway between two entries. The
// wanted colours are the reference player's own.
TEST(RasterPaint, ColoursBetweenTableEntries) {
  const std::vector<GradientStop> rainbow = {{0, {255, 0, 0, 255}},   {42, {255, 255, 0, 255}},  {93, {0, 255, 0, 255}},
                                             {127, {0, 255, 255, 255}}, {170, {0, 0, 255, 255}}, {212, {255, 0, 255, 255}},
                                             {255, {255, 0, 0, 255}}};
  const Image img = Painted(128, 1, Gradient(Paint::Kind::Linear, Span(0, 128), rainbow));
  struct Case {
    int x;
    std::uint32_t want;
  };
  const Case cases[] = {
      {0, 0xFFFF0300},    // entries 0 and 1: 0 and 6 green
      {20, 0xFFFFF500},   // entries 40 and 41 of red to yellow
      {21, 0xFFFCFF00},   // yellow stop and the entry after it: 252.5 rounds down
      {64, 0xFF00F6FF},   // entries 128 and 129 of cyan to blue
      {113, 0xFFFF00A8},  // 171 and 166 blue
      {127, 0xFFFF0002},  // the last two entries
  };
  for (const Case& c : cases) EXPECT_EQ(img.At(c.x, 0), c.want) << c.x;
}

// Repeated and backward ratios. Unblended, pairs fill the table in record
// order from the first unwritten entry; a pair ending before it takes one
// entry in its first colour. Blended, a repeated ratio takes the next entry
// and the first pair spanning an entry wins. Either way blends run from the
// ratios as given.
TEST(RasterPaint, RepeatedAndBackwardRatios) {
  const Rgba blue{0, 0, 255, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255}, red{255, 0, 0, 255},
      white{255, 255, 255, 255};
  const std::vector<GradientStop> repeated = {{6, blue}, {6, green}, {6, black}, {150, red}},
                                  behind = {{0, red}, {100, green}, {50, blue}, {200, white}},
                                  lastBehind = {{0, red}, {200, blue}, {150, white}};
  struct Case {
    const char* name;
    bool blend;
    const std::vector<GradientStop>& stops;
    std::vector<std::pair<int, std::uint32_t>> entries;
  };
  const Case cases[] = {
      // Entry 9 starts the blend to red but lies 3 steps from ratio 6.
      {"Repeated", false, repeated,
       {{6, kBlue}, {7, kBlue}, {8, kGreen}, {9, 0xFF050000u}, {10, 0xFF070000u}, {150, kRed}}},
      {"RepeatedBlended", true, repeated, {{6, kBlue}, {7, kGreen}, {8, 0xFF000000u}, {10, 0xFF070000u}, {150, kRed}}},
      // Green falls back to 50: it keeps entry 101, and blue to white fills
      // on from 102, halfway at 125.
      {"Behind", false, behind,
       {{100, kGreen}, {101, kGreen}, {102, 0xFF5858FFu}, {125, 0xFF7F7FFFu}, {201, 0xFFFFFFFFu}}},
      {"BehindBlended", true, behind, {{100, kGreen}, {101, 0xFF5656FFu}, {125, 0xFF7F7FFFu}}},
      // A last pair ending early takes one entry; the last colour pads on.
      {"LastBehind", false, lastBehind, {{200, kBlue}, {201, kBlue}, {202, 0xFFFFFFFFu}, {255, 0xFFFFFFFFu}}},
      {"LastBehindBlended", true, lastBehind, {{200, kBlue}, {201, 0xFFFFFFFFu}}},
  };
  for (const Case& c : cases) {
    Paint p = Gradient(Paint::Kind::Linear, Span(0, 256), c.stops);
    p.blendEntries = c.blend;
    // Blended, pixel x samples entry x at its centre; unblended, at its
    // left edge.
    const Image img = Painted(256, 1, p);
    for (const auto& [entry, want] : c.entries) EXPECT_EQ(img.At(entry, 0), want) << c.name << " entry " << entry;
  }
}

TEST(RasterPaint, FifteenStopsAllShow) {
  std::vector<GradientStop> stops;
  for (int i = 0; i < 15; ++i)
    stops.push_back({static_cast<std::uint8_t>(18 * i), {static_cast<std::uint8_t>(17 * i), static_cast<std::uint8_t>(255 - 17 * i), static_cast<std::uint8_t>(i % 2 ? 255 : 0), 255}});
  // One pixel per table entry: pixel 18i shows entry 18i.
  const Image img = Painted(256, 1, Gradient(Paint::Kind::Linear, Span(0, 256), stops));
  for (int i = 0; i < 15; ++i) {
    const Rgba c = stops[i].color;
    const std::uint32_t want = 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b;
    EXPECT_EQ(img.At(18 * i, 0), want) << "stop " << i;
  }
}

// Colours of neighbouring table entries: the mirror of a pixel centre that
// falls exactly on an entry boundary samples the entry beside it.
bool NeighbourColours(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) return false;
  return true;
}

TEST(RasterPaint, SpreadModes) {
  // One gradient period (256 table entries) is 128 pixels: whole steps, so
  // every period repeats the first exactly.
  const std::vector<GradientStop> stops = {{0, {255, 0, 0, 255}}, {90, {30, 200, 10, 255}}, {255, {0, 0, 255, 255}}};
  const Image pad = Painted(384, 1, Gradient(Paint::Kind::Linear, Span(0, 128), stops, Spread::Pad));
  const Image repeat = Painted(384, 1, Gradient(Paint::Kind::Linear, Span(0, 128), stops, Spread::Repeat));
  const Image reflect = Painted(384, 1, Gradient(Paint::Kind::Linear, Span(0, 128), stops, Spread::Reflect));
  for (int x = 0; x < 128; ++x) {
    EXPECT_EQ(repeat.At(x, 0), pad.At(x, 0)) << x;
    EXPECT_EQ(reflect.At(x, 0), pad.At(x, 0)) << x;
    EXPECT_EQ(pad.At(x + 128, 0), kBlue) << x;
    EXPECT_EQ(repeat.At(x + 128, 0), pad.At(x, 0)) << x;
    EXPECT_PRED2(NeighbourColours, reflect.At(x + 128, 0), pad.At(127 - x, 0)) << x;  // mirrored
    EXPECT_EQ(reflect.At(x + 256, 0), pad.At(x, 0)) << x;
  }
  EXPECT_NE(pad.At(30, 0), pad.At(70, 0));

  // Half a step a pixel: the repeat seam lies at the end of each period,
  // the last entry unblended before it and the first after it.
  const std::vector<GradientStop> two = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
  const Image fine = Painted(1024, 1, Gradient(Paint::Kind::Linear, Span(0, 512), two, Spread::Repeat));
  EXPECT_EQ(fine.At(511, 0), kBlue);  // 255.75 steps
  EXPECT_EQ(fine.At(512, 0), kRed);   // 256.25 steps
  EXPECT_EQ(fine.At(1023, 0), kBlue);
}

TEST(RasterPaint, RadialAndFocal) {
  // Circle of radius 20 about (32.5, 32.5), the centre of pixel (32, 32).
  const Affine m = {20.0f / 16384, 0, 0, 20.0f / 16384, 32.5f, 32.5f};
  const std::vector<GradientStop> stops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
  const Image radial = Painted(64, 64, Gradient(Paint::Kind::Radial, m, stops));
  EXPECT_EQ(radial.At(32, 32), kRed);
  EXPECT_TRUE(Near(radial.At(42, 32), 0xFF7F0080, 1));  // r = 0.5
  EXPECT_TRUE(Near(radial.At(32, 22), 0xFF7F0080, 1));
  EXPECT_EQ(radial.At(60, 32), kBlue);
  EXPECT_EQ(radial.At(0, 0), kBlue);

  Paint focal = Gradient(Paint::Kind::Focal, m, stops);
  EXPECT_EQ(Painted(64, 64, focal).pixels, radial.pixels);  // focal point at the centre
  focal.focal = 0.5f;  // at (42.5, 32.5)
  const Image f = Painted(64, 64, focal);
  EXPECT_EQ(f.At(42, 32), kRed);
  EXPECT_EQ(f.At(10, 32), kBlue);
  // (33.5, 32.5) lies 9 of the 30 pixels from the focal point to the circle.
  EXPECT_TRUE(Near(f.At(33, 32), 0xFFB3004C, 1));

  // Beyond 0.98 the focal point stops at 0.98, either side; repeated bands
  // far from the centre show the smallest move of it.
  const Affine small = Span(0, 8, 4);
  auto bands = [&](float at) {
    Paint p = Gradient(Paint::Kind::Focal, small, stops, Spread::Repeat);
    p.focal = at;
    return Painted(64, 64, p).pixels;
  };
  for (float sign : {1.0f, -1.0f}) {
    EXPECT_TRUE(bands(sign * 0.995f) == bands(sign * 0.98f)) << sign;
    EXPECT_TRUE(bands(sign * 1.0f) == bands(sign * 0.98f)) << sign;
    EXPECT_FALSE(bands(sign * 0.975f) == bands(sign * 0.98f)) << sign;
  }
}

TEST(RasterPaint, InterpolationSpaces) {
  const std::vector<GradientStop> stops = {{0, {255, 0, 0, 255}}, {255, {0, 255, 0, 255}}};
  Paint p = Gradient(Paint::Kind::Linear, Span(0, 510), stops);
  // Pixel 255 takes table entry 128.
  EXPECT_TRUE(Near(Painted(512, 1, p).At(255, 0), 0xFF7F8000, 1));
  p.interpolation = Interpolation::LinearRgb;
  const double f = 128.0 / 255;
  auto srgb = [](double l) { return static_cast<std::uint32_t>(std::lround(255 * (1.055 * std::pow(l, 1 / 2.4) - 0.055))); };
  EXPECT_TRUE(Near(Painted(512, 1, p).At(255, 0), 0xFF000000 | srgb(1 - f) << 16 | srgb(f) << 8, 1));
  // One colour through 8-bit linear light, the same before, between and
  // after the stops: the reference shows 0xFF1319 as (255, 13, 22).
  const Rgba dark{255, 0x13, 0x19, 255};
  p = Gradient(Paint::Kind::Linear, Span(0, 510), {{64, dark}, {192, dark}});
  p.interpolation = Interpolation::LinearRgb;
  const Image img = Painted(512, 1, p);
  for (int x : {0, 255, 509}) EXPECT_EQ(img.At(x, 0), 0xFFFF0D16u) << x;

  // Neighbouring entries of a linearRGB gradient mix in linear light: two
  // pixels a step, pixel 255 lies a quarter of the way from the last red
  // entry to the first blue one.
  p = Gradient(Paint::Kind::Linear, Span(0, 512), {{127, {255, 0, 0, 255}}, {128, {0, 0, 255, 255}}});
  p.interpolation = Interpolation::LinearRgb;
  EXPECT_TRUE(Near(Painted(512, 1, p).At(255, 0), 0xFF000000 | srgb(0.75) << 16 | srgb(0.25), 1));
  p.interpolation = Interpolation::Rgb;
  EXPECT_TRUE(Near(Painted(512, 1, p).At(255, 0), 0xFFBF0040, 1));

  // Translucent linearRGB colours over white, as the reference draws them:
  // darker than the same colour premultiplied in sRGB.
  struct Case {
    Rgba color;
    std::uint32_t want;
  };
  const Case translucent[] = {
      {{0x0E, 0x14, 0xFF, 140}, 0xFF7979D7},  // 55%
      {{0xFF, 0x13, 0x19, 255}, 0xFFFF0D16},  // opaque: unchanged
  };
  for (const Case& c : translucent) {
    p = Gradient(Paint::Kind::Linear, Span(0, 510), {{0, c.color}, {255, c.color}});
    p.interpolation = Interpolation::LinearRgb;
    EXPECT_TRUE(Near(Painted(512, 1, p, 0xFFFFFFFF).At(255, 0), c.want, 3)) << std::hex << c.want;
    p.interpolation = Interpolation::Rgb;
    if (c.color.a != 255) {
      EXPECT_FALSE(Near(Painted(512, 1, p, 0xFFFFFFFF).At(255, 0), c.want, 6));
    }
  }
}

TEST(RasterPaint, DegenerateGradients) {
  const std::vector<GradientStop> stops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Paint paint;
    std::uint32_t want;  // 0: any opaque colour
  };
  const Case cases[] = {
      {"collapsed matrix", Gradient(Paint::Kind::Linear, {0, 0, 0, 0, 5, 5}, stops), kBlue},
      {"line matrix", Gradient(Paint::Kind::Radial, {1, 1, 1, 1, 5, 5}, stops), kBlue},
      {"NaN matrix", Gradient(Paint::Kind::Focal, {nan, 0, 0, 1, 0, 0}, stops), kBlue},
      {"no stops", Gradient(Paint::Kind::Linear, Span(0, 8), {}), 0x12345678},
      {"one stop", Gradient(Paint::Kind::Radial, Span(0, 8), {{40, {0, 255, 0, 255}}}), kGreen},
      {"huge scale", Gradient(Paint::Kind::Focal, {1e30f, 0, 0, 1e30f, 0, 0}, stops), kRed},
      {"tiny repeat", Gradient(Paint::Kind::Linear, Span(0, 1e-3f), stops, Spread::Reflect), 0},
  };
  for (const Case& c : cases) {
    const Image img = Painted(8, 8, c.paint, 0x12345678);
    if (c.want) {
      EXPECT_EQ(img.At(3, 3), c.want) << c.name;
    } else {
      for (std::uint32_t px : img.pixels) EXPECT_EQ(px >> 24, 255u) << c.name;
    }
  }
}

}  // namespace
