// Vector rasterizer against cairo on a busy 1920x1080 scene: a few hundred
// overlapping curved shapes, some with gradients, and curved strokes.
// Both render the same flattened paths in the same colours into the same
// premultiplied ARGB32 layout; BM_RasterVsCairo reports both frame times,
// their ratio and how far the two images differ. Strokes are stroked by
// each library, except in the "outlines" scene, where cairo fills the
// outlines our stroker made, to compare bare rasterization.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "swf/raster/Raster.h"
#include "swf/raster/RasterInternal.h"

namespace {

using namespace swf::raster;

constexpr int kWidth = 1920, kHeight = 1080;

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return static_cast<std::uint32_t>(s_ >> 11);
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 1000001) / 1e6f; }
  bool Chance(float p) { return Uniform(0, 1) < p; }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() & 255); }

 private:
  std::uint64_t s_;
};

struct Item {
  Path path;
  Paint paint;
  bool stroked = false;
  Stroke stroke;
  cairo_path_t* cairoPath = nullptr;  // the same path, flattened
  cairo_pattern_t* cairoSource = nullptr;
  bool cairoFillsOutline = false;
};

enum SceneKind { kAll, kFillsOnly, kStrokesOnly, kStrokeOutlines };

Rgba RandomColor(Rng& rng) {
  return {rng.Byte(), rng.Byte(), rng.Byte(), static_cast<std::uint8_t>(rng.Chance(0.7f) ? 255 : 80 + rng.Next() % 140)};
}

// A closed blob: quadratics through points around a centre.
Path Blob(Rng& rng, float cx, float cy, float r) {
  const int lobes = 5 + static_cast<int>(rng.Next() % 8);
  std::vector<Point> pts;
  for (int i = 0; i < lobes; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * (i + rng.Uniform(-0.3f, 0.3f)) / lobes;
    const float rr = r * rng.Uniform(0.5f, 1.2f);
    pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  Path p;
  auto mid = [&](int i) {
    const Point a = pts[i % lobes], b = pts[(i + 1) % lobes];
    return Point{(a.x + b.x) / 2, (a.y + b.y) / 2};
  };
  p.MoveTo(mid(0));
  for (int i = 1; i <= lobes; ++i) p.QuadTo(pts[i % lobes], mid(i));
  return p;
}

Path Squiggle(Rng& rng) {
  Path p;
  Point at{rng.Uniform(0, kWidth), rng.Uniform(0, kHeight)};
  p.MoveTo(at);
  const int n = 2 + static_cast<int>(rng.Next() % 5);
  for (int i = 0; i < n; ++i) {
    const Point c{at.x + rng.Uniform(-200, 200), at.y + rng.Uniform(-200, 200)};
    at = {at.x + rng.Uniform(-250, 250), at.y + rng.Uniform(-250, 250)};
    if (rng.Chance(0.3f))
      p.LineTo(at);
    else
      p.QuadTo(c, at);
  }
  return p;
}

void AddGradient(Rng& rng, Item& item, float cx, float cy, float r) {
  Paint& p = item.paint;
  p.kind = rng.Chance(0.5f) ? Paint::Kind::Linear : Paint::Kind::Radial;
  const int n = 2 + static_cast<int>(rng.Next() % 3);
  for (int i = 0; i < n; ++i) p.stops.push_back({static_cast<std::uint8_t>(255 * i / (n - 1)), RandomColor(rng)});
  const float angle = rng.Uniform(0, 2 * std::numbers::pi_v<float>), scale = r / 16384;
  p.gradientToDevice = {scale * std::cos(angle), scale * std::sin(angle), -scale * std::sin(angle),
                        scale * std::cos(angle), cx, cy};
  const Affine& m = p.gradientToDevice;
  item.cairoSource = p.kind == Paint::Kind::Linear
                         ? cairo_pattern_create_linear(m.tx - m.a * 16384, m.ty - m.b * 16384, m.tx + m.a * 16384,
                                                       m.ty + m.b * 16384)
                         : cairo_pattern_create_radial(m.tx, m.ty, 0, m.tx, m.ty, r);
  cairo_pattern_set_extend(item.cairoSource, CAIRO_EXTEND_PAD);
  for (const GradientStop& s : p.stops)
    cairo_pattern_add_color_stop_rgba(item.cairoSource, s.ratio / 255.0, s.color.r / 255.0, s.color.g / 255.0,
                                      s.color.b / 255.0, s.color.a / 255.0);
}

class Scene {
 public:
  explicit Scene(SceneKind kind) {
    Rng rng(20240611);
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    const bool onlyStrokes = kind == kStrokesOnly || kind == kStrokeOutlines;
    const int fills = onlyStrokes ? 0 : 300, strokes = kind == kFillsOnly ? 0 : 80;
    for (int i = 0; i < fills + strokes; ++i) {
      Item item;
      if (i < fills) {
        const float cx = rng.Uniform(-50, kWidth + 50), cy = rng.Uniform(-50, kHeight + 50);
        const float r = rng.Uniform(20, 220);
        item.path = Blob(rng, cx, cy, r);
        if (rng.Chance(0.15f)) {
          AddGradient(rng, item, cx, cy, r);
        } else {
          item.paint.color = RandomColor(rng);
        }
      } else {
        item.path = Squiggle(rng);
        item.stroked = true;
        item.stroke.width = rng.Chance(0.2f) ? 0 : rng.Uniform(1, 14);
        item.stroke.startCap = item.stroke.endCap = rng.Chance(0.7f) ? Cap::Round : Cap::None;
        item.stroke.join = rng.Chance(0.7f) ? Join::Round : Join::Miter;
        item.paint.color = RandomColor(rng);
      }
      if (!item.cairoSource) {
        const Rgba c = item.paint.color;
        item.cairoSource = cairo_pattern_create_rgba(c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
      }
      Path outline;
      if (item.stroked && kind == kStrokeOutlines) {
        swf::raster::detail::StrokeOutline(item.path, item.stroke, kWidth, kHeight, false, outline);
        item.cairoFillsOutline = true;
      }
      const Path flat = (item.cairoFillsOutline ? outline : item.path).Flattened();
      cairo_new_path(cr);
      for (std::size_t k = 0; k < flat.verbs.size(); ++k) {
        if (flat.verbs[k] == Path::Verb::Move)
          cairo_move_to(cr, flat.points[k].x, flat.points[k].y);
        else
          cairo_line_to(cr, flat.points[k].x, flat.points[k].y);
      }
      item.cairoPath = cairo_copy_path(cr);
      items_.push_back(std::move(item));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
  }
  ~Scene() {
    for (Item& item : items_) {
      cairo_path_destroy(item.cairoPath);
      cairo_pattern_destroy(item.cairoSource);
    }
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  void DrawOurs(Canvas& canvas, bool antialias) const {
    canvas.Clear({255, 255, 255, 255});
    for (const Item& item : items_) {
      if (item.stroked)
        canvas.StrokePath(item.path, item.stroke, item.paint, antialias);
      else
        canvas.Fill(item.path, item.paint, FillRule::NonZero, antialias);
    }
  }

  void DrawCairo(cairo_t* cr) const {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Item& item : items_) {
      cairo_new_path(cr);
      cairo_append_path(cr, item.cairoPath);
      cairo_set_source(cr, item.cairoSource);
      if (item.stroked && !item.cairoFillsOutline) {
        const Stroke& s = item.stroke;
        cairo_set_line_width(cr, std::max(s.width, 1.0f));
        cairo_set_line_cap(cr, s.startCap == Cap::Round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, s.join == Join::Round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, s.miterLimit);
        cairo_stroke(cr);
      } else {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
      }
    }
  }

 private:
  std::vector<Item> items_;
};

struct Target {
  Target() : pixels(static_cast<std::size_t>(kWidth) * kHeight), canvas(pixels.data(), kWidth, kHeight, kWidth) {}
  std::vector<std::uint32_t> pixels;
  Canvas canvas;
};

struct CairoTarget {
  CairoTarget() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cr = cairo_create(surface);
  }
  ~CairoTarget() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  const std::uint32_t* Row(int y) {
    cairo_surface_flush(surface);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                  static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

const char* KindName(SceneKind k) {
  switch (k) {
    case kAll: return "scene";
    case kFillsOnly: return "fills";
    case kStrokesOnly: return "strokes";
    default: return "outlines";
  }
}

void BM_Raster(benchmark::State& state) {
  const Scene scene(static_cast<SceneKind>(state.range(0)));
  Target t;
  const bool antialias = state.range(1) != 0;
  for (auto _ : state) {
    scene.DrawOurs(t.canvas, antialias);
    benchmark::DoNotOptimize(t.pixels.data());
  }
  state.SetLabel(KindName(static_cast<SceneKind>(state.range(0))));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Cairo(benchmark::State& state) {
  const Scene scene(static_cast<SceneKind>(state.range(0)));
  CairoTarget t;
  cairo_set_antialias(t.cr, state.range(1) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  for (auto _ : state) {
    scene.DrawCairo(t.cr);
    cairo_surface_flush(t.surface);
  }
  state.SetLabel(KindName(static_cast<SceneKind>(state.range(0))));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Both renderers per iteration, timed apart; the ratio is ours / cairo.
void BM_RasterVsCairo(benchmark::State& state) {
  const Scene scene(static_cast<SceneKind>(state.range(0)));
  Target ours;
  CairoTarget theirs;
  using Clock = std::chrono::steady_clock;
  double oursSeconds = 0, cairoSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    scene.DrawOurs(ours.canvas, true);
    const auto t1 = Clock::now();
    scene.DrawCairo(theirs.cr);
    cairo_surface_flush(theirs.surface);
    const auto t2 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    cairoSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  // How alike the two frames are: mean channel difference, share of pixels
  // off by more than 8 levels in some channel.
  double diff = 0;
  std::int64_t off = 0;
  for (int y = 0; y < kHeight; ++y) {
    const std::uint32_t* a = ours.pixels.data() + static_cast<std::ptrdiff_t>(y) * kWidth;
    const std::uint32_t* b = theirs.Row(y);
    for (int x = 0; x < kWidth; ++x) {
      int worst = 0;
      for (int s = 0; s < 32; s += 8) {
        const int d = std::abs(static_cast<int>((a[x] >> s) & 255) - static_cast<int>((b[x] >> s) & 255));
        diff += d;
        worst = std::max(worst, d);
      }
      off += worst > 8;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.SetLabel(KindName(static_cast<SceneKind>(state.range(0))));
  state.counters["ours_ms"] = oursSeconds / n * 1e3;
  state.counters["cairo_ms"] = cairoSeconds / n * 1e3;
  state.counters["ratio"] = oursSeconds / cairoSeconds;
  state.counters["mean_diff"] = diff / (4.0 * kWidth * kHeight);
  state.counters["pct_off8"] = 100.0 * static_cast<double>(off) / (static_cast<double>(kWidth) * kHeight);
}

BENCHMARK(BM_Raster)->ArgsProduct({{kAll, kFillsOnly, kStrokesOnly}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo)->ArgsProduct({{kAll, kFillsOnly, kStrokesOnly}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterVsCairo)->DenseRange(kAll, kStrokeOutlines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
