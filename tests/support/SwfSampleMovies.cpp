#include "tests/support/SwfSampleMovies.h"

#include <cmath>

#include "tests/support/SwfWriter.h"

namespace swf::test {

namespace {

FillStyle RadialFill(Rgba inner, Rgba outer, double scale, double tx, double ty) {
  FillStyle f;
  f.type = FillStyle::Radial;
  f.gradient.records = {{0, inner}, {255, outer}};
  f.matrix = Matrix{scale, 0, 0, scale, tx, ty};
  return f;
}

constexpr int W = 800, H = 600;

// The sky (1) and the moon (2), placed at depths 1 and 2.
void SkyAndMoon(MovieWriter& m) {
  m.Background(Rgba{8, 12, 40, 255});
  ShapeBuilder sky(4);
  sky.Rectangle(0, 0, W * kTwips, H * kTwips,
                sky.AddFill(RadialFill(Rgba{40, 70, 150, 255}, Rgba{6, 8, 30, 255}, 1.2, W * 10.0, H * 16.0)));
  m.DefineShape(sky.Build(1));
  ShapeBuilder moon(4);
  moon.Circle(0, 0, 70 * kTwips,
              moon.AddFill(RadialFill(Rgba{255, 250, 220, 255}, Rgba{230, 200, 120, 255}, 0.12, -400, -400)));
  m.DefineShape(moon.Build(2));
  m.PlaceNew(1, 1);
  m.PlaceNew(2, 2, Translate(620 * kTwips, 130 * kTwips));
}

// A star of `points` spikes around (0, 0).
Shape Star(std::uint16_t id, int points, double outer, double inner, Rgba c) {
  ShapeBuilder b(3);
  auto fill = b.AddSolidFill(c);
  for (int k = 0; k <= 2 * points; ++k) {
    const double a = M_PI * k / points;
    const double r = (k % 2 ? inner : outer) * kTwips;
    const auto x = static_cast<std::int32_t>(std::lround(r * std::cos(a)));
    const auto y = static_cast<std::int32_t>(std::lround(r * std::sin(a)));
    if (k == 0) b.MoveTo(x, y).Styles(0, fill, 0);
    else b.LineTo(x, y);
  }
  return b.Build(id);
}

}  // namespace

// A night sky: a glowing gradient backdrop, a moon, and coloured bubbles
// drifting on their own loops inside sprites.
std::vector<std::uint8_t> DemoMovie(int closeAt) {
  MovieWriter m(8, W, H, 24);
  SkyAndMoon(m);

  const Rgba colours[] = {{255, 120, 160, 200}, {120, 220, 255, 200}, {180, 255, 140, 200},
                          {255, 210, 90, 200},  {200, 140, 255, 200}, {255, 160, 90, 200}};
  std::uint16_t id = 10;
  for (int i = 0; i < 6; ++i) {
    ShapeBuilder bubble(4);
    bubble.Circle(0, 0, (24 + 8 * i) * kTwips, bubble.AddSolidFill(colours[i]),
                  bubble.AddSolidLine(40, Rgba{255, 255, 255, 120}));
    m.DefineShape(bubble.Build(id));
    // Each bubble loops over its own number of frames on a Lissajous path.
    TimelineWriter t;
    const int frames = 48 + 12 * i;
    for (int f = 0; f < frames; ++f) {
      double phase = 2 * M_PI * f / frames;
      double x = (W / 2 + (W / 2 - 90) * std::sin(phase * (1 + i % 3) + i)) * kTwips;
      double y = (H / 2 + (H / 2 - 90) * std::sin(phase * (2 + i % 2) + 0.5 * i)) * kTwips;
      double s = 0.8 + 0.3 * std::sin(phase * 2 + i);
      if (f == 0)
        t.PlaceNew(1, id, ScaleRotate(s, s, 0, x, y));
      else
        t.Move(1, ScaleRotate(s, s, 0, x, y));
      t.ShowFrame();
    }
    m.DefineSprite(static_cast<std::uint16_t>(id + 100), t);
    m.PlaceNew(static_cast<std::uint16_t>(10 + i), static_cast<std::uint16_t>(id + 100));
    ++id;
  }
  for (int f = 1; f < closeAt; ++f) m.ShowFrame();
  if (closeAt > 0) m.DoAction(Actions().GetURL("FSCommand:CLOSE", "TRUE").Stop());
  m.ShowFrame();
  return m.Bytes(true);
}


std::vector<std::uint8_t> BigMovie(std::size_t bytes) {
  MovieWriter m(8, W, H, 24);
  SkyAndMoon(m);
  m.ShowFrame();
  // Detailed stars, each placed over the last on a frame of its own.
  std::uint16_t id = 100;
  while (m.TagBytes().size() < bytes && id < 60000) {
    const Rgba c{static_cast<std::uint8_t>(id * 37), static_cast<std::uint8_t>(id * 91), 200, 220};
    m.DefineShape(Star(id, 120, 60 + id % 40, 30, c));
    const double x = (100 + (id * 53) % 600) * kTwips, y = (100 + (id * 71) % 400) * kTwips;
    if (id == 100) m.PlaceNew(3, id, Translate(x, y));
    else m.Place([&] {
      PlaceObject p;
      p.depth = 3;
      p.move = true;
      p.characterId = id;
      p.matrix = Translate(x, y);
      return p;
    }());
    m.ShowFrame();
    ++id;
  }
  return m.Bytes();
}

std::vector<std::uint8_t> MostlyStillMovie() {
  MovieWriter m(8, W, H, 24);
  SkyAndMoon(m);
  m.DefineShape(Star(3, 5, 6, 2.5, Rgba{255, 250, 200, 230}));
  for (int i = 0; i < 200; ++i) {
    const double x = ((i * 137) % W) * kTwips, y = ((i * 251) % H) * kTwips;
    const double s = 0.6 + (i % 5) * 0.25;
    m.PlaceNew(static_cast<std::uint16_t>(10 + i), 3, ScaleRotate(s, s, i * 7.0, x, y));
  }
  ShapeBuilder bubble(4);
  bubble.Circle(0, 0, 20 * kTwips, bubble.AddSolidFill(Rgba{120, 220, 255, 200}),
                bubble.AddSolidLine(40, Rgba{255, 255, 255, 120}));
  m.DefineShape(bubble.Build(4));
  TimelineWriter t;
  const int frames = 96;
  for (int f = 0; f < frames; ++f) {
    const double phase = 2 * M_PI * f / frames;
    const Matrix at = Translate((W / 2 + 250 * std::sin(phase)) * kTwips, (H / 2 + 150 * std::sin(2 * phase)) * kTwips);
    if (f == 0) t.PlaceNew(1, 4, at);
    else t.Move(1, at);
    t.ShowFrame();
  }
  m.DefineSprite(5, t);
  m.PlaceNew(300, 5);
  m.ShowFrame();
  return m.Bytes(true);
}

std::vector<std::uint8_t> FullMotionMovie() {
  MovieWriter m(8, W, H, 24);
  m.Background(Rgba{0, 0, 0, 255});
  // Twelve tall gradient bands as wide as a sixth of the stage, swaying
  // across all of it, with big bubbles over them.
  FillStyle linear;
  linear.type = FillStyle::Linear;
  linear.gradient.records = {{0, Rgba{250, 80, 40, 255}}, {255, Rgba{40, 60, 250, 255}}};
  linear.matrix = ScaleRotate(200.0 * kTwips / 32768, 200.0 * kTwips / 32768, 90, 0, 0);
  ShapeBuilder band(4);
  band.Rectangle(-70 * kTwips, -400 * kTwips, 140 * kTwips, 800 * kTwips, band.AddFill(linear));
  m.DefineShape(band.Build(1));
  ShapeBuilder bubble(4);
  bubble.Circle(0, 0, 120 * kTwips, bubble.AddSolidFill(Rgba{255, 255, 255, 90}),
                bubble.AddSolidLine(60, Rgba{255, 255, 255, 160}));
  m.DefineShape(bubble.Build(2));
  auto bandAt = [](int i, int f) {
    return ScaleRotate(1, 1, 10 * std::sin(0.2 * f + i), (i * 70 + 40 * std::sin(0.15 * f + i)) * kTwips,
                       H / 2.0 * kTwips);
  };
  auto bubbleAt = [](int i, int f) {
    return Translate((100 + i * 200 + 80 * std::sin(0.1 * f + i)) * kTwips, (150 + (i % 2) * 300 + 80 * std::cos(0.13 * f + i)) * kTwips);
  };
  for (int i = 0; i < 12; ++i) m.PlaceNew(static_cast<std::uint16_t>(1 + i), 1, bandAt(i, 0));
  for (int i = 0; i < 4; ++i) m.PlaceNew(static_cast<std::uint16_t>(20 + i), 2, bubbleAt(i, 0));
  m.ShowFrame();
  for (int f = 1; f < 120; ++f) {
    for (int i = 0; i < 12; ++i) m.Move(static_cast<std::uint16_t>(1 + i), bandAt(i, f));
    for (int i = 0; i < 4; ++i) m.Move(static_cast<std::uint16_t>(20 + i), bubbleAt(i, f));
    m.ShowFrame();
  }
  return m.Bytes(true);
}

}  // namespace swf::test
