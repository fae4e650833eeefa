// Drawing only what changed against drawing every frame whole, side by
// side: two players play one movie in step into 1920 x 1080 canvases; one
// redraws whole, the other only its damage. Counters: CPU milliseconds
// per frame each way, their ratio (incremental / whole) and the share of
// the canvas drawn incrementally.
#include <benchmark/benchmark.h>

#include <time.h>

#include <functional>

#include "swf/Player.h"
#include "tests/support/SwfSampleMovies.h"

namespace swf {
namespace {

// This thread's CPU time: the machine is shared, wall time would count others' work.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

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
  bool incFirst = true;
  for (auto _ : state) {
    inc.Advance();
    full.Advance();
    // Taken in turns, so neither always finds the caches warm.
    for (int k = 0; k < 2; ++k) {
      const double t0 = CpuSeconds();
      if ((k == 0) == incFirst) {
        for (const auto& r : inc.Render(ca)) area += r.Area();
        incSec += CpuSeconds() - t0;
      } else {
        full.RedrawAll();
        full.Render(cb);
        fullSec += CpuSeconds() - t0;
      }
    }
    incFirst = !incFirst;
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
