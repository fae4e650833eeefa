// Whole frames of a bitmap-heavy movie: a full-screen photograph, scaled
// and turning a little every frame, smoothed or not, at 1920 x 1080.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "swf/Player.h"
#include "swf/raster/Raster.h"
#include "tests/support/SwfMediaExtra.h"

namespace {

using namespace swf;
using namespace swf::test;

// A 1024 x 768 picture with detail at every scale (rings and ramps).
std::vector<std::uint8_t> Photo(int w, int h) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      const double dx = x - w / 2.0, dy = y - h / 2.0, r = std::sqrt(dx * dx + dy * dy);
      p[0] = static_cast<std::uint8_t>(255.0 * x / w);
      p[1] = static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(r / 6));
      p[2] = static_cast<std::uint8_t>(255.0 * y / h);
    }
  return rgb;
}

std::vector<std::uint8_t> PhotoMovie(bool smoothed) {
  const int w = 1024, h = 768;
  MovieWriter m(8, 1920, 1080, 30);
  m.Background(Rgba{0, 0, 0, 255});
  DefineBitsJpeg2(m, 1, EncodeJpeg(w, h, Photo(w, h), 85));
  // The picture centred on its origin, so the placement turns it about its middle.
  ShapeBuilder b(3);
  const FillStyle fill = BitmapFill(1, ScaleRotate(kTwips, kTwips, 0, -w / 2.0 * kTwips, -h / 2.0 * kTwips),
                                    smoothed ? FillStyle::ClippedBitmap : FillStyle::NonSmoothedClippedBitmap);
  b.Rectangle(-w / 2 * kTwips, -h / 2 * kTwips, w * kTwips, h * kTwips, b.AddFill(fill));
  m.DefineShape(b.Build(2));
  // Scaled so that it covers the screen at every angle it turns through.
  const int frames = 60;
  for (int f = 0; f < frames; ++f) {
    const Matrix mx = ScaleRotate(2.3, 2.3, 10 * std::sin(2 * M_PI * f / frames), 960 * kTwips, 540 * kTwips);
    if (f == 0) m.PlaceNew(1, 2, mx);
    else m.Move(1, mx);
    m.ShowFrame();
  }
  return m.Bytes();
}

void BM_PhotoFrame(benchmark::State& state) {
  const bool smoothed = state.range(0) != 0;
  const auto bytes = PhotoMovie(smoothed);
  Player player;
  player.Load(bytes);
  player.SetQuality("High");
  std::vector<std::uint32_t> pixels(1920 * 1080);
  raster::Canvas canvas(pixels.data(), 1920, 1080, 1920);
  for (auto _ : state) {
    player.Advance();
    player.Render(canvas);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(smoothed ? "smoothed" : "nearest");
}
BENCHMARK(BM_PhotoFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
