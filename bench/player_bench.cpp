// Whole frames through the player: a busy movie of gradient and solid
// shapes animating in sprites, advanced and drawn at 1920 x 1080.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "swf/Player.h"
#include "swf/raster/Raster.h"
#include "tests/support/SwfWriter.h"

namespace {

using namespace swf;
using namespace swf::test;

std::vector<std::uint8_t> BusyMovie(int objects) {
  MovieWriter m(8, 1920, 1080, 30);
  m.Background(Rgba{10, 20, 40, 255});
  std::uint32_t seed = 12345;
  auto rnd = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int i = 0; i < objects; ++i) {
    const auto id = static_cast<std::uint16_t>(1 + 2 * i);
    ShapeBuilder b(4);
    Rgba c{static_cast<std::uint8_t>(rnd(256)), static_cast<std::uint8_t>(rnd(256)),
           static_cast<std::uint8_t>(rnd(256)), static_cast<std::uint8_t>(128 + rnd(128))};
    std::uint32_t fill;
    if (i % 6 == 0) {
      FillStyle g;
      g.type = FillStyle::Radial;
      g.gradient.records = {{0, c}, {255, Rgba{0, 0, 0, 200}}};
      g.matrix = Matrix{0.1, 0, 0, 0.1, 0, 0};
      fill = b.AddFill(g);
    } else {
      fill = b.AddSolidFill(c);
    }
    const int r = (20 + rnd(80)) * kTwips;
    if (i % 2)
      b.Circle(0, 0, r, fill, b.AddSolidLine(40, Rgba{255, 255, 255, 160}));
    else
      b.Rectangle(-r, -r / 2, 2 * r, r, fill);
    m.DefineShape(b.Build(id));
    TimelineWriter t;
    const int frames = 30 + rnd(30);
    const double x0 = rnd(1920), y0 = rnd(1080), dx = rnd(400) - 200, dy = rnd(300) - 150;
    for (int f = 0; f < frames; ++f) {
      const double p = 2 * M_PI * f / frames;
      const Matrix mx = ScaleRotate(1, 1, 360.0 * f / frames, (x0 + dx * std::sin(p)) * kTwips,
                                    (y0 + dy * std::cos(p)) * kTwips);
      if (f == 0)
        t.PlaceNew(1, id, mx);
      else
        t.Move(1, mx);
      t.ShowFrame();
    }
    m.DefineSprite(static_cast<std::uint16_t>(id + 1), t);
    m.PlaceNew(static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(id + 1));
  }
  m.ShowFrame();
  return m.Bytes();
}

void BM_PlayerFrame(benchmark::State& state) {
  const auto bytes = BusyMovie(static_cast<int>(state.range(0)));
  Player player;
  player.Load(bytes);
  player.SetQuality(state.range(1) ? "High" : "Low");
  std::vector<std::uint32_t> pixels(1920 * 1080);
  raster::Canvas canvas(pixels.data(), 1920, 1080, 1920);
  for (auto _ : state) {
    player.Advance();
    player.Render(canvas);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(state.range(1) ? "anti-aliased" : "aliased");
}
BENCHMARK(BM_PlayerFrame)->Args({300, 1})->Args({300, 0})->Unit(benchmark::kMillisecond);

}  // namespace
