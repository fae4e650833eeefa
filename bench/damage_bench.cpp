// Drawing only what changed against drawing every frame whole, side by
// side: two players play one movie in step into 1920 x 1080 canvases; one
// redraws whole, the other only its damage. Counters: milliseconds per
// frame each way and their ratio (incremental / whole).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#include "swf/Player.h"
#include "tests/support/SwfSampleMovies.h"

namespace swf {
namespace {

using Clock = std::chrono::steady_clock;

void Compare(benchmark::State& state, const std::vector<std::uint8_t>& movie) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Player inc, full;
  inc.Load(movie);
  full.Load(movie);
  std::vector<std::uint32_t> a(static_cast<std::size_t>(w) * h), b(a.size());
  raster::Canvas ca(a.data(), w, h, w), cb(b.data(), w, h, w);
  // Both start from a drawn first frame.
  inc.Advance();
  full.Advance();
  inc.Render(ca);
  full.Render(cb);
  double incSec = 0, fullSec = 0;
  long long area = 0;
  for (auto _ : state) {
    inc.Advance();
    full.Advance();
    auto t0 = Clock::now();
    for (const auto& r : inc.Render(ca)) area += r.Area();
    auto t1 = Clock::now();
    full.RedrawAll();
    full.Render(cb);
    auto t2 = Clock::now();
    incSec += std::chrono::duration<double>(t1 - t0).count();
    fullSec += std::chrono::duration<double>(t2 - t1).count();
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["incremental_ms"] = incSec / n * 1000;
  state.counters["whole_ms"] = fullSec / n * 1000;
  state.counters["ratio"] = fullSec > 0 ? incSec / fullSec : 0;
  state.counters["drawn_share"] = static_cast<double>(area) / n / (static_cast<double>(w) * h);
}

void BM_Damage_Demo(benchmark::State& state) { Compare(state, test::DemoMovie()); }
void BM_Damage_MostlyStill(benchmark::State& state) { Compare(state, test::MostlyStillMovie()); }
void BM_Damage_FullMotion(benchmark::State& state) { Compare(state, test::FullMotionMovie()); }

BENCHMARK(BM_Damage_Demo)->Args({1920, 1080})->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Damage_MostlyStill)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Damage_FullMotion)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swf
