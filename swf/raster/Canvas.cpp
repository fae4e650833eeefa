// Exact-area coverage by signed-area accumulation.
//
// Each line segment deposits, per pixel row it crosses, the signed area it
// leaves to its right in the cells it passes through plus the remainder in
// the cell after; a running sum along the row then gives the signed,
// winding-weighted area of every pixel. Non-zero takes min(1, |sum|);
// even-odd folds |sum| with period 2 (1.5 windings reads as 0.5 coverage),
// which is exact wherever a pixel holds one edge, like the non-zero rule.
//
// Cells live in a float buffer covering a band of the path's bounding box.
// A bitmask marks the cells that were touched, so the sweep jumps from
// touched cell to touched cell and paints the stretches in between as spans
// of constant coverage; it zeroes what it reads, so the buffer is clean for
// the next fill without a clear.
#include <algorithm>
#include <climits>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "swf/raster/Raster.h"
#include "swf/raster/RasterInternal.h"
#include "swf/raster/RasterPaint.h"

namespace swf::raster {

using detail::DPoint;

namespace {

struct Seg {
  float x0, y0, x1, y1;
};

// Flattens and clips a path's edges to the clip rectangle [0,w] x [0,h].
// Whatever lies left of it is pushed onto x = 0, where it still carries its
// winding to the pixels on its right; whatever lies right of it, above or
// below cannot change a visible pixel and is dropped.
struct EdgeSink {
  double w, h, tol;
  std::vector<Seg>& segs;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  bool droppedRight = false;
  std::size_t maxSegs = SIZE_MAX;  // past this the fill is given up
  bool full = false;
  // Aliased fills place the points of flattened curves on the twip grid
  // (1/20 pixel), worked out exactly from the curve's ends and control
  // point in whole twips, as the reference player places them.
  bool twipCurves = false;

  void Move(DPoint) {}

  void Line(DPoint a, DPoint b) {
    if (a.y == b.y) return;
    if (segs.size() >= maxSegs) {
      full = true;
      return;
    }
    if ((a.y <= 0 && b.y <= 0) || (a.y >= h && b.y >= h)) return;
    if (a.x >= w && b.x >= w) {
      droppedRight = true;
      return;
    }
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    const double tTop = (0 - a.y) / dy, tBottom = (h - a.y) / dy;
    t0 = std::max(t0, std::min(tTop, tBottom));
    t1 = std::min(t1, std::max(tTop, tBottom));
    if (!(t0 < t1)) return;
    // Split where the segment crosses x = 0 and x = w.
    double ts[4] = {t0, t1, t1, t1};
    int n = 1;
    if (dx != 0) {
      double c0 = (0 - a.x) / dx, c1 = (w - a.x) / dx;
      if (c0 > c1) std::swap(c0, c1);
      if (c0 > t0 && c0 < t1) ts[n++] = c0;
      if (c1 > t0 && c1 < t1) ts[n++] = c1;
    }
    ts[n++] = t1;
    for (int i = 0; i + 1 < n; ++i) {
      const double ta = ts[i], tb = ts[i + 1];
      if (!(tb > ta)) continue;
      const double xa = a.x + dx * ta, xb = a.x + dx * tb;
      const double ya = a.y + dy * ta, yb = a.y + dy * tb;
      const double mid = 0.5 * (xa + xb);
      if (mid >= w) {
        droppedRight = true;
      } else if (mid <= 0) {
        Emit(0, ya, 0, yb);
      } else {
        Emit(xa, ya, xb, yb);
      }
    }
  }

  void Quad(DPoint p0, DPoint p1, DPoint p2) {
    if (segs.size() >= maxSegs) {
      full = true;
      return;
    }
    const double minx = std::min({p0.x, p1.x, p2.x}), maxx = std::max({p0.x, p1.x, p2.x});
    const double miny = std::min({p0.y, p1.y, p2.y}), maxy = std::max({p0.y, p1.y, p2.y});
    if (maxy <= 0 || miny >= h) return;
    if (minx >= w) {
      droppedRight = true;
      return;
    }
    if (maxx <= 0) {
      // Only its vertical extent matters there: down to the turning point
      // of y and back.
      const double den = p0.y - 2 * p1.y + p2.y;
      const double t = den != 0 ? (p0.y - p1.y) / den : -1;
      if (t > 0 && t < 1) {
        const DPoint turn{p0.x, detail::QuadAt(p0, p1, p2, t).y};
        Line(p0, turn);
        Line(turn, p2);
      } else {
        Line(p0, p2);
      }
      return;
    }
    const int n = detail::QuadPieces(p0, p1, p2, tol);
    DPoint prev = p0;
    const bool twips = twipCurves && InTwipRange(p0) && InTwipRange(p1) && InTwipRange(p2);
    for (int i = 1; i <= n; ++i) {
      const DPoint next = i == n    ? p2
                          : twips ? TwipPoint(p0, p1, p2, i, n)
                                  : detail::QuadAt(p0, p1, p2, static_cast<double>(i) / n);
      Line(prev, next);
      prev = next;
    }
  }

  static constexpr double kTwips = 20;
  // Small enough that the sums in TwipPoint stay exact in 64 bits.
  static bool InTwipRange(DPoint p) { return std::fabs(p.x) < 1e8 && std::fabs(p.y) < 1e8; }
  // The curve's point at t = i/n to the nearest twip, halves rounded up.
  static DPoint TwipPoint(DPoint p0, DPoint p1, DPoint p2, int i, int n) {
    const long long a = static_cast<long long>(n - i) * (n - i), b = 2LL * i * (n - i), c = 1LL * i * i;
    const long long den = 1LL * n * n;
    auto at = [&](double v0, double v1, double v2) {
      const long long num = a * std::llround(v0 * kTwips) + b * std::llround(v1 * kTwips) + c * std::llround(v2 * kTwips);
      // floor((num + den / 2) / den), exact for either sign
      const long long twice = 2 * num + den, q = twice / (2 * den);
      const long long rounded = (twice % (2 * den) != 0 && twice < 0) ? q - 1 : q;
      return static_cast<double>(rounded) / kTwips;
    };
    return {at(p0.x, p1.x, p2.x), at(p0.y, p1.y, p2.y)};
  }

  void Emit(double x0, double y0, double x1, double y1) {
    Seg s{static_cast<float>(std::clamp(x0, 0.0, w)), static_cast<float>(std::clamp(y0, 0.0, h)),
          static_cast<float>(std::clamp(x1, 0.0, w)), static_cast<float>(std::clamp(y1, 0.0, h))};
    if (s.y0 == s.y1) return;
    segs.push_back(s);
    minX = std::min({minX, s.x0, s.x1});
    maxX = std::max({maxX, s.x0, s.x1});
    minY = std::min({minY, s.y0, s.y1});
    maxY = std::max({maxY, s.y0, s.y1});
  }
};

// Cells per band: keeps the accumulation buffer within cache reach.
constexpr int kBandCells = 1 << 17;

struct Scratch {
  std::vector<Seg> segs;
  std::vector<float> acc;        // band rows x stride, all zero between fills
  std::vector<std::uint64_t> mask;  // touched cells, same layout in bits
  std::vector<std::uint8_t> cov;    // coverage of the current row's edge cells
  std::vector<std::uint32_t> colors;  // paint colours of the current run
  std::vector<std::uint8_t> clipped;  // coverage of the current row after the clip
  std::vector<std::uint32_t> keep;    // pixels a windowed run must not change
  std::vector<std::uint8_t> owners;   // a shape's fill per kept sample, 4 a pixel; zero between shapes
  std::vector<std::uint8_t> rowKept;  // rows of `owners` that may hold kept samples
  std::vector<std::uint32_t> kept;    // pixels whose samples are kept
  std::vector<std::uint8_t> whole;    // a row's pixels covered whole
  Path outline;                  // stroke outline
};

Scratch& GetScratch() {
  thread_local Scratch s;
  return s;
}

// The band being accumulated: local rows [row0, row0 + rows).
struct Band {
  float* acc;
  std::uint64_t* mask;
  int stride, words, width, row0, rows;

  void Mark(int r, int i) { mask[r * words + (i >> 6)] |= std::uint64_t{1} << (i & 63); }
  void MarkRange(int r, int i0, int i1) {  // inclusive
    std::uint64_t* m = mask + r * words;
    const int w0 = i0 >> 6, w1 = i1 >> 6;
    const std::uint64_t first = ~std::uint64_t{0} << (i0 & 63);
    const std::uint64_t last = ~std::uint64_t{0} >> (63 - (i1 & 63));
    if (w0 == w1) {
      m[w0] |= first & last;
      return;
    }
    m[w0] |= first;
    for (int w = w0 + 1; w < w1; ++w) m[w] = ~std::uint64_t{0};
    m[w1] |= last;
  }

  // One row's share of a segment: from xa to xb while descending dy
  // (negative when the segment goes up).
  void Cell(int r, float xa, float xb, float dy) {
    const float fw = static_cast<float>(width);
    xa = std::clamp(xa, 0.0f, fw);  // interpolation may stray by an ulp
    xb = std::clamp(xb, 0.0f, fw);
    if (xa > xb) std::swap(xa, xb);
    const int r0 = r - row0;
    float* a = acc + r0 * stride;
    int i0 = static_cast<int>(xa), i1 = static_cast<int>(xb);
    if (i0 == i1 || xb - xa < 1e-3f) {
      // Within one cell (or nearly vertical): the area right of the mean x.
      const float xm = 0.5f * (xa + xb);
      const int i = std::min(static_cast<int>(xm), width);
      const float f = xm - static_cast<float>(i);
      a[i] += dy * (1 - f);
      a[i + 1] += dy * f;
      MarkRange(r0, i, i + 1);
      return;
    }
    // The edge crosses cells i0..i1; k is the area per unit of x. F is the
    // coverage the edge gives the current cell, summed up to it.
    const float k = dy / (xb - xa);
    const float fa = static_cast<float>(i0 + 1) - xa;  // (0, 1]
    float prevF = 0.5f * k * fa * fa;
    a[i0] += prevF;
    if (i1 > i0 + 1) {
      const float f1 = k * (fa + 0.5f);
      a[i0 + 1] += f1 - prevF;
      for (int i = i0 + 2; i < i1; ++i) a[i] += k;
      prevF = k * (static_cast<float>(i1 - 1 - i0) + fa - 0.5f);
    }
    const float fb = static_cast<float>(i1 + 1) - xb;  // (0, 1]
    const float f = k * (static_cast<float>(i1 - i0) + fa - 0.5f - 0.5f * fb * fb);
    a[i1] += f - prevF;
    a[i1 + 1] += dy - f;
    MarkRange(r0, i0, i1 + 1);
  }

  void AddAntialiased(const Seg& s) {
    float x0 = s.x0, y0 = s.y0, x1 = s.x1, y1 = s.y1, dir = 1;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dir = -1;
    }
    const float top = std::max(y0, static_cast<float>(row0));
    const float bottom = std::min(y1, static_cast<float>(row0 + rows));
    if (!(top < bottom)) return;
    const float dxdy = (x1 - x0) / (y1 - y0);
    int r = static_cast<int>(top);
    const int rEnd = std::min(static_cast<int>(std::ceil(bottom)), row0 + rows);
    float x = top == y0 ? x0 : x0 + (top - y0) * dxdy;
    for (; r < rEnd; ++r) {
      const float yTop = std::max(top, static_cast<float>(r));
      const float yBottom = std::min(bottom, static_cast<float>(r + 1));
      if (!(yTop < yBottom)) continue;
      const float xNext = yBottom == y1 ? x1 : x0 + (yBottom - y0) * dxdy;
      Cell(r, x, xNext, (yBottom - yTop) * dir);
      x = xNext;
    }
  }

  // Aliased: one sample per pixel centre, decided exactly as the reference
  // player decides it. Edge ends are taken on its grid of 1/256 pixel and
  // the crossing with a row's centre line is worked out in integers, so a
  // centre on (or within a rounding error of) an edge always falls the same
  // way: the crossing adds the segment's direction to the first pixel whose
  // centre lies on or right of it, and a row counts when its centre line
  // lies on or below the top end and above the bottom end.
  static constexpr long long kGrid = 256;
  static long long CeilDiv(long long num, long long den) {  // den > 0
    const long long q = num / den;
    return q * den < num ? q + 1 : q;
  }
  void AddAliased(const Seg& s) {
    long long x0 = std::llround(static_cast<double>(s.x0) * kGrid), y0 = std::llround(static_cast<double>(s.y0) * kGrid);
    long long x1 = std::llround(static_cast<double>(s.x1) * kGrid), y1 = std::llround(static_cast<double>(s.y1) * kGrid);
    float dir = 1;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dir = -1;
    }
    if (y0 == y1) return;
    constexpr long long kHalf = kGrid / 2;
    const long long rBegin = std::max<long long>(row0, CeilDiv(y0 - kHalf, kGrid));
    const long long rEnd = std::min<long long>(row0 + rows, CeilDiv(y1 - kHalf, kGrid));
    const long long dy = y1 - y0, dx = x1 - x0;
    for (long long r = rBegin; r < rEnd; ++r) {
      // Smallest i with i + 1/2 >= x0 + (centre - y0) * dx / dy.
      const long long num = (r * kGrid + kHalf - y0) * dx + (x0 - kHalf) * dy;
      const int i = static_cast<int>(std::clamp<long long>(CeilDiv(num, kGrid * dy), 0, width));
      const int lr = static_cast<int>(r) - row0;
      acc[lr * stride + i] += dir;
      Mark(lr, i);
    }
  }
};

// Four samples a pixel, one on each of its quarter rows (1/8, 3/8, 5/8 and
// 7/8 down), at a different quarter column each, so that edges near
// horizontal and near vertical both get four steps. Each is decided as an
// aliased centre is. A pixel row holds the four sample rows, `stride` cells
// apart; the mask marks pixels.
constexpr long long kSampleX[4] = {96, 224, 32, 160};  // 1/256 pixel
struct SuperBand {
  float* acc;
  std::uint64_t* mask;
  int stride, words, width, row0, rows;

  void Add(const Seg& s) {
    constexpr long long kGrid = 256;
    long long x0 = std::llround(static_cast<double>(s.x0) * kGrid), y0 = std::llround(static_cast<double>(s.y0) * kGrid);
    long long x1 = std::llround(static_cast<double>(s.x1) * kGrid), y1 = std::llround(static_cast<double>(s.y1) * kGrid);
    float dir = 1;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dir = -1;
    }
    if (y0 == y1) return;
    constexpr long long kStep = kGrid / 4, kHalf = kStep / 2;
    auto ceilDiv = [](long long num, long long den) {
      const long long q = num / den;
      return q * den < num ? q + 1 : q;
    };
    const long long kBegin = std::max<long long>(4LL * row0, ceilDiv(y0 - kHalf, kStep));
    const long long kEnd = std::min<long long>(4LL * (row0 + rows), ceilDiv(y1 - kHalf, kStep));
    const long long dy = y1 - y0, dx = x1 - x0;
    for (long long k = kBegin; k < kEnd; ++k) {
      const int j = static_cast<int>(k & 3);
      // Smallest pixel i whose sample on this row lies on or right of the crossing.
      const long long num = (k * kStep + kHalf - y0) * dx + (x0 - kSampleX[j]) * dy;
      const int i = static_cast<int>(std::clamp<long long>(ceilDiv(num, kGrid * dy), 0, width));
      const int lr = static_cast<int>(k / 4) - row0;
      acc[(4 * lr + j) * stride + i] += dir;
      mask[lr * words + (i >> 6)] |= std::uint64_t{1} << (i & 63);
    }
  }
};

// Coverage (0..255) of the running winding-weighted area.
struct NonZeroAA {
  static int Of(float s) { return static_cast<int>(std::min(std::fabs(s), 1.0f) * 255.0f + 0.5f); }
};
struct EvenOddAA {
  static int Of(float s) {
    float a = std::min(std::fabs(s), 1e6f);
    a -= 2.0f * static_cast<float>(static_cast<int>(a * 0.5f));
    if (a > 1) a = 2 - a;
    return static_cast<int>(std::max(a, 0.0f) * 255.0f + 0.5f);
  }
};
struct NonZeroAliased {
  static int Of(float s) { return std::fabs(s) > 0.5f ? 255 : 0; }
};
struct EvenOddAliased {
  static int Of(float s) { return (static_cast<int>(std::min(std::fabs(s), 1e6f) + 0.5f) & 1) ? 255 : 0; }
};

// Gaps this short between touched cells stay inside one per-pixel run.
constexpr int kShortGap = 4;

// Sums one row, zeroing its cells and bits, and hands the painter runs of
// constant coverage and runs of per-pixel coverage.
template <class Cov, class Painter>
void SweepRow(float* acc, std::uint64_t* mask, int words, int width, std::uint8_t* cov, Painter& p) {
  float s = 0;
  int x = 0;           // first pixel not handed out yet
  int maskStart = -1;  // start of the pending per-pixel run
  for (int w = 0; w < words; ++w) {
    std::uint64_t bits = mask[w];
    if (!bits) continue;
    mask[w] = 0;
    do {
      const int i = w * 64 + std::countr_zero(bits);
      bits &= bits - 1;
      if (i >= width) {  // margin cells: cleared, never painted
        acc[i] = 0;
        continue;
      }
      if (i > x) {
        const int c = Cov::Of(s);
        if (maskStart >= 0 && i - x <= kShortGap) {
          std::memset(cov + x, c, static_cast<std::size_t>(i - x));
        } else {
          if (maskStart >= 0) p.Mask(maskStart, x - maskStart, cov);
          maskStart = -1;
          if (c) p.Const(x, i - x, c);
        }
      }
      s += acc[i];
      acc[i] = 0;
      cov[i] = static_cast<std::uint8_t>(Cov::Of(s));
      if (maskStart < 0) maskStart = i;
      x = i + 1;
    } while (bits);
  }
  if (maskStart >= 0) p.Mask(maskStart, x - maskStart, cov);
  if (x < width) {
    const int c = Cov::Of(s);
    if (c) p.Const(x, width - x, c);
  }
}

// Sums the four sample rows of one pixel row, zeroing their cells and the
// mask, and hands the painter runs as SweepRow does: a pixel's coverage is
// a quarter per sample inside.
// With kBits the painter gets which samples are inside (bit j: quarter row
// j) instead of a coverage level.
template <class Inside, bool kBits, class Painter>
void SweepSuperRow(float* acc, int stride, std::uint64_t* mask, int words, int width, std::uint8_t* cov, Painter& p) {
  static constexpr std::uint8_t kLevels[5] = {0, 64, 128, 192, 255};
  float sum[4] = {0, 0, 0, 0};
  auto level = [&] {
    int n = 0;
    for (int j = 0; j < 4; ++j) {
      if constexpr (kBits)
        n |= (Inside::Of(sum[j]) != 0) << j;
      else
        n += Inside::Of(sum[j]) != 0;
    }
    return kBits ? static_cast<std::uint8_t>(n) : kLevels[n];
  };
  int x = 0, maskStart = -1;
  for (int w = 0; w < words; ++w) {
    std::uint64_t bits = mask[w];
    if (!bits) continue;
    mask[w] = 0;
    do {
      const int i = w * 64 + std::countr_zero(bits);
      bits &= bits - 1;
      if (i >= width) {  // margin cells: cleared, never painted
        for (int j = 0; j < 4; ++j) acc[j * stride + i] = 0;
        continue;
      }
      if (i > x) {
        const int c = level();
        if (maskStart >= 0 && i - x <= kShortGap) {
          std::memset(cov + x, c, static_cast<std::size_t>(i - x));
        } else {
          if (maskStart >= 0) p.Mask(maskStart, x - maskStart, cov);
          maskStart = -1;
          if (c) p.Const(x, i - x, c);
        }
      }
      for (int j = 0; j < 4; ++j) {
        sum[j] += acc[j * stride + i];
        acc[j * stride + i] = 0;
      }
      cov[i] = level();
      if (maskStart < 0) maskStart = i;
      x = i + 1;
    } while (bits);
  }
  if (maskStart >= 0) p.Mask(maskStart, x - maskStart, cov);
  if (x < width) {
    const int c = level();
    if (c) p.Const(x, width - x, c);
  }
}

// Paints through the coverage runs of one row at a time.
struct SolidPainter {
  std::uint32_t color;
  bool opaque;
  std::uint32_t* row = nullptr;  // first pixel of the box on this row

  void BeginRow(std::uint32_t* r, int, int) { row = r; }
  void Const(int x, int len, int c) {
    std::uint32_t* d = row + x;
    if (c == 255 && opaque) {
      std::fill_n(d, len, color);
      return;
    }
    const std::uint32_t src = c == 255 ? color : paint::Mul(color, static_cast<std::uint32_t>(c));
    if (!src) return;
    const std::uint32_t ia = 255 - (src >> 24);
    for (int i = 0; i < len; ++i) d[i] = src + paint::Mul(d[i], ia);
  }
  // Part [a, b) of a run from x: every pixel stands alone.
  void ConstPart(int, int, int c, int a, int b) { Const(a, b - a, c); }
  void MaskPart(int, int, const std::uint8_t* cov, int a, int b) { Mask(a, b - a, cov); }
  void Mask(int x, int len, const std::uint8_t* cov) {
    std::uint32_t* d = row + x;
    cov += x;
    for (int i = 0; i < len; ++i) {
      const std::uint32_t c = cov[i];
      if (!c) continue;
      if (c == 255 && opaque) {
        d[i] = color;
      } else {
        const std::uint32_t src = paint::Mul(color, c);
        d[i] = src + paint::Mul(d[i], 255 - (src >> 24));
      }
    }
  }
};

// Paints colours a shader computes per pixel (gradients, bitmaps).
template <class Shader>
struct ShaderPainter {
  const Shader& shader;
  std::uint32_t* colors;
  std::uint32_t* row = nullptr;
  int devX0 = 0, devY = 0;

  void BeginRow(std::uint32_t* r, int x0, int y) {
    row = r;
    devX0 = x0;
    devY = y;
  }
  void Const(int x, int len, int c) {
    shader.Shade(colors, devX0 + x, devY, len);
    paint::BlendConst(row + x, colors, len, static_cast<std::uint32_t>(c));
  }
  void Mask(int x, int len, const std::uint8_t* cov) {
    shader.Shade(colors, devX0 + x, devY, len);
    paint::BlendMask(row + x, colors, len, cov + x);
  }
  // Part [a, b) of a run from x, shaded as the whole run would be.
  void ConstPart(int x, int len, int c, int a, int b) {
    paint::BlendConst(row + a, ShadePart(x, len, a, b), b - a, static_cast<std::uint32_t>(c));
  }
  void MaskPart(int x, int len, const std::uint8_t* cov, int a, int b) {
    paint::BlendMask(row + a, ShadePart(x, len, a, b), b - a, cov + a);
  }
  // A shader that steps along the run can start inside it; any other shades
  // the whole run, so the part's colours never depend on the window.
  const std::uint32_t* ShadePart(int x, int len, int a, int b) {
    if constexpr (requires { shader.Shade(colors, 0, 0, 0, 0); }) {
      shader.Shade(colors, devX0 + x, devY, b - a, a - x);
      return colors;
    } else {
      shader.Shade(colors, devX0 + x, devY, len);
      return colors + (a - x);
    }
  }
};

// Keeps another painter's runs inside the window's columns [lo, hi) (box
// columns). A run cut by the window is painted as its part of the whole
// run; a painter without part methods paints the whole run and the pixels
// outside the window get their old values back.
template <class Inner>
struct WindowedPainter {
  Inner& inner;
  int lo = 0, hi = 0;
  std::uint32_t* row = nullptr;
  std::vector<std::uint32_t>& keep;

  void BeginRow(std::uint32_t* r, int x0, int y) {
    row = r;
    inner.BeginRow(r, x0, y);
  }
  // Paints [a, b) of the run [x, x + len) through `part`, or the whole run
  // through `whole` with the pixels outside put back.
  template <bool kHasPart, class Whole, class Part>
  void Cut(int x, int len, Whole whole, Part part) {
    const int a = std::max(x, lo), b = std::min(x + len, hi);
    if (a >= b) return;
    if (a == x && b == x + len) return whole();
    if constexpr (kHasPart) {
      part(a, b);
    } else {
      keep.assign(row + x, row + x + len);
      whole();
      std::copy(keep.begin(), keep.begin() + (a - x), row + x);
      std::copy(keep.begin() + (b - x), keep.end(), row + b);
    }
  }
  void Const(int x, int len, int c) {
    constexpr bool kPart = requires { inner.ConstPart(0, 0, 0, 0, 0); };
    Cut<kPart>(x, len, [&] { inner.Const(x, len, c); }, [&]([[maybe_unused]] int a, [[maybe_unused]] int b) {
      if constexpr (kPart) inner.ConstPart(x, len, c, a, b);
    });
  }
  void Mask(int x, int len, const std::uint8_t* cov) {
    constexpr bool kPart = requires { inner.MaskPart(0, 0, nullptr, 0, 0); };
    Cut<kPart>(x, len, [&] { inner.Mask(x, len, cov); }, [&]([[maybe_unused]] int a, [[maybe_unused]] int b) {
      if constexpr (kPart) inner.MaskPart(x, len, cov, a, b);
    });
  }
};

// Scales another painter's coverage by a clip mask's alpha, and keeps it
// inside the mask's box.
template <class Inner>
struct ClippedPainter {
  Inner& inner;
  const ClipMask& clip;
  std::uint8_t* cov;  // row-indexed like the sweep's coverage
  const std::uint32_t* clipRow = nullptr;  // mask pixel under box column 0
  int lo = 0, hi = 0;  // box columns the mask box lets through

  void BeginRow(std::uint32_t* r, int x0, int y) {
    inner.BeginRow(r, x0, y);
    clipRow = clip.pixels + static_cast<std::ptrdiff_t>(y) * clip.stride + x0;
    lo = clip.x0 - x0;
    hi = clip.x1 - x0;
  }
  static std::uint8_t Scale(std::uint32_t c, std::uint32_t m) {
    const std::uint32_t v = c * m + 128;
    return static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
  }
  // Only [pa, pb) is painted when a window cuts the run.
  template <class CovAt>
  void Run(int x, int len, CovAt covAt, int pa = INT_MIN, int pb = INT_MAX) {
    const int a = std::max(x, lo), b = std::min(x + len, hi);
    pa = std::max(a, pa);
    pb = std::min(b, pb);
    if (pa >= pb) return;
    bool any = false;
    for (int i = pa; i < pb; ++i) {
      cov[i] = Scale(covAt(i), clipRow[i] >> 24);
      any |= cov[i] != 0;
    }
    if (!any) return;
    if (pa == a && pb == b) {
      inner.Mask(a, b - a, cov);
    } else {
      if constexpr (requires { inner.MaskPart(0, 0, nullptr, 0, 0); }) inner.MaskPart(a, b - a, cov, pa, pb);
    }
  }
  void Const(int x, int len, int c) {
    Run(x, len, [c](int) { return static_cast<std::uint32_t>(c); });
  }
  void Mask(int x, int len, const std::uint8_t* src) {
    Run(x, len, [src](int i) { return static_cast<std::uint32_t>(src[i]); });
  }
  void ConstPart(int x, int len, int c, int pa, int pb)
    requires requires(Inner& i) { i.MaskPart(0, 0, nullptr, 0, 0); }
  {
    Run(x, len, [c](int) { return static_cast<std::uint32_t>(c); }, pa, pb);
  }
  void MaskPart(int x, int len, const std::uint8_t* src, int pa, int pb)
    requires requires(Inner& i) { i.MaskPart(0, 0, nullptr, 0, 0); }
  {
    Run(x, len, [src](int i) { return static_cast<std::uint32_t>(src[i]); }, pa, pb);
  }
};

struct Box {
  int x0, y0, width, height;
};

// A paint made ready for one fill: one colour, or a shader.
struct SettledPaint {
  enum class Kind { Solid, Bitmap, Gradient } kind = Kind::Solid;
  std::uint32_t solid = 0;
  paint::Gradient gradient;
  paint::BitmapShader bitmap;

  // False when the paint can show nothing.
  bool Settle(const Paint& spec) {
    kind = Kind::Solid;
    solid = 0;
    if (spec.kind == Paint::Kind::Solid) {
      solid = paint::Premultiply(spec.color);
    } else if (spec.kind == Paint::Kind::Bitmap) {
      if (!bitmap.Build(spec)) return false;
      kind = Kind::Bitmap;
    } else {
      switch (gradient.Build(spec)) {
        case paint::Gradient::Status::Nothing:
          return false;
        case paint::Gradient::Status::Flat:
          solid = gradient.flatColor;
          break;
        case paint::Gradient::Status::Shaded:
          kind = Kind::Gradient;
          break;
      }
    }
    return kind != Kind::Solid || solid != 0;
  }
  // Colours of pixels [a, b) of the run [x, x + len) on row y, shaded as the
  // whole run would be, so they never depend on where a window cuts it.
  const std::uint32_t* ShadePart(std::uint32_t* out, int x, int y, int len, int a, int b) const {
    if (kind == Kind::Solid) {
      std::fill_n(out, b - a, solid);
      return out;
    }
    if (kind == Kind::Gradient) {
      gradient.Shade(out, x, y, b - a, a - x);
      return out;
    }
    bitmap.Shade(out, x, y, len);
    return out + (a - x);
  }
};

// Paints the pixels a shape's fill covers whole through `inner`, as a lone
// fill paints them; the samples of a pixel it covers in part are kept as
// its own (a later fill takes a sample from an earlier one), to be mixed
// once all the shape's fills are down.
template <class Inner>
struct SeamPainter {
  Inner& inner;
  std::uint8_t* owners;              // canvas rows, 4 a pixel
  std::uint8_t* rowKept;             // canvas rows that hold kept samples
  std::vector<std::uint32_t>& kept;  // pixels (y * width + x) that do
  std::uint8_t* whole;               // box-indexed: 255 where a pixel is covered whole
  int width;
  std::uint8_t id;
  int y = 0, x0 = 0;
  std::uint8_t* row = nullptr;

  void BeginRow(std::uint32_t* r, int bx0, int dy) {
    inner.BeginRow(r, bx0, dy);
    y = dy;
    x0 = bx0;
    row = owners + (static_cast<std::size_t>(dy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(bx0)) * 4;
  }
  void Keep(int x, int bits) {
    std::uint8_t* o = row + 4 * x;
    if (!(o[0] | o[1] | o[2] | o[3])) kept.push_back(static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(width) + static_cast<std::uint32_t>(x0 + x));
    for (int j = 0; j < 4; ++j)
      if ((bits >> j) & 1) o[j] = id;
    rowKept[y] = 1;
  }
  // A pixel covered whole loses what earlier fills kept of it.
  void Drop(int x, int len) {
    if (rowKept[y]) std::memset(row + 4 * x, 0, 4 * static_cast<std::size_t>(len));
  }
  void Const(int x, int len, int bits) {
    if (bits == 15) {
      inner.Const(x, len, 255);
      Drop(x, len);
      return;
    }
    for (int i = x; i < x + len; ++i) Keep(i, bits);
  }
  void Mask(int x, int len, const std::uint8_t* bits) {
    bool any = false;
    for (int i = x; i < x + len; ++i) {
      whole[i] = bits[i] == 15 ? 255 : 0;
      if (bits[i] == 15) {
        any = true;
        Drop(i, 1);
      } else if (bits[i]) {
        Keep(i, bits[i]);
      }
    }
    if (any) inner.Mask(x, len, whole);
  }
};

// Sizes the scratch rows for a band of `bandRows` pixel rows, each of
// `samplesPerRow` accumulator rows, and points the painter's colour row at it.
template <class Painter>
void PrepareScratch(Scratch& s, int stride, int words, int bandRows, int samplesPerRow, Painter& painter) {
  const std::size_t accSize = static_cast<std::size_t>(bandRows) * samplesPerRow * stride;
  const std::size_t maskSize = static_cast<std::size_t>(bandRows) * words;
  if (s.acc.size() < accSize) s.acc.resize(accSize, 0.0f);
  if (s.mask.size() < maskSize) s.mask.resize(maskSize, 0);
  if (s.cov.size() < static_cast<std::size_t>(stride)) s.cov.resize(stride);
  if (s.colors.size() < static_cast<std::size_t>(stride)) s.colors.resize(stride);
  if constexpr (requires { painter.colors; }) painter.colors = s.colors.data();
  if constexpr (requires { painter.inner.colors; }) painter.inner.colors = s.colors.data();
  if constexpr (requires { painter.inner.inner.colors; }) painter.inner.inner.colors = s.colors.data();
  if constexpr (requires { painter.inner.inner.inner.colors; }) painter.inner.inner.inner.colors = s.colors.data();
}

template <class Cov, class Painter>
void Rasterize(Canvas& canvas, Scratch& s, const Box& box, int rowLo, int rowHi, bool antialias, Painter& painter) {
  const int stride = box.width + 2;
  const int words = (stride + 63) / 64;
  const int bandRows = std::clamp(kBandCells / stride, 1, box.height);
  PrepareScratch(s, stride, words, bandRows, 1, painter);

  Band band{s.acc.data(), s.mask.data(), stride, words, box.width, 0, 0};
  for (int row0 = 0; row0 < box.height; row0 += bandRows) {
    band.row0 = row0;
    band.rows = std::min(bandRows, box.height - row0);
    // Bands are summed whole, so a window's rows get what a full sweep gives them.
    if (row0 + band.rows <= rowLo || row0 >= rowHi) continue;
    if (antialias) {
      for (const Seg& seg : s.segs) band.AddAntialiased(seg);
    } else {
      for (const Seg& seg : s.segs) band.AddAliased(seg);
    }
    for (int r = 0; r < band.rows; ++r) {
      if (row0 + r < rowLo || row0 + r >= rowHi) {
        std::fill_n(band.acc + r * stride, stride, 0.0f);
        std::fill_n(band.mask + r * words, words, std::uint64_t{0});
        continue;
      }
      const int devY = box.y0 + row0 + r;
      painter.BeginRow(canvas.Row(devY) + box.x0, box.x0, devY);
      SweepRow<Cov>(band.acc + r * stride, band.mask + r * words, words, box.width, s.cov.data(), painter);
    }
  }
}

template <class Inside, class Painter, bool kBits = false>
void RasterizeSuper(Canvas& canvas, Scratch& s, const Box& box, int rowLo, int rowHi, Painter& painter) {
  const int stride = box.width + 2;  // one sample row
  const int words = (stride + 63) / 64;
  const int bandRows = std::clamp(kBandCells / (4 * stride), 1, box.height);
  PrepareScratch(s, stride, words, bandRows, 4, painter);

  SuperBand band{s.acc.data(), s.mask.data(), stride, words, box.width, 0, 0};
  for (int row0 = 0; row0 < box.height; row0 += bandRows) {
    band.row0 = row0;
    band.rows = std::min(bandRows, box.height - row0);
    // Bands are summed whole, so a window's rows get what a full sweep gives them.
    if (row0 + band.rows <= rowLo || row0 >= rowHi) continue;
    for (const Seg& seg : s.segs) band.Add(seg);
    for (int r = 0; r < band.rows; ++r) {
      float* a = band.acc + 4 * r * stride;
      if (row0 + r < rowLo || row0 + r >= rowHi) {
        std::fill_n(a, 4 * stride, 0.0f);
        std::fill_n(band.mask + r * words, words, std::uint64_t{0});
        continue;
      }
      const int devY = box.y0 + row0 + r;
      painter.BeginRow(canvas.Row(devY) + box.x0, box.x0, devY);
      SweepSuperRow<Inside, kBits>(a, stride, band.mask + r * words, words, box.width, s.cov.data(), painter);
    }
  }
}

// Rows [rowLo, rowHi) of the box are painted.
template <class Painter>
void RasterizeRows(Canvas& canvas, Scratch& s, const Box& box, int rowLo, int rowHi, FillRule rule, bool antialias,
                   Painter& painter) {
  if (antialias && canvas.FineCoverage()) {
    if (rule == FillRule::EvenOdd)
      Rasterize<EvenOddAA>(canvas, s, box, rowLo, rowHi, true, painter);
    else
      Rasterize<NonZeroAA>(canvas, s, box, rowLo, rowHi, true, painter);
  } else if (antialias) {
    if (rule == FillRule::EvenOdd)
      RasterizeSuper<EvenOddAliased>(canvas, s, box, rowLo, rowHi, painter);
    else
      RasterizeSuper<NonZeroAliased>(canvas, s, box, rowLo, rowHi, painter);
  } else {
    if (rule == FillRule::EvenOdd)
      Rasterize<EvenOddAliased>(canvas, s, box, rowLo, rowHi, false, painter);
    else
      Rasterize<NonZeroAliased>(canvas, s, box, rowLo, rowHi, false, painter);
  }
}

// Through the window's columns, when it cuts the box.
template <class Painter>
void RasterizeIn(Canvas& canvas, Scratch& s, const Box& box, int rowLo, int rowHi, int colLo, int colHi,
                 FillRule rule, bool antialias, Painter& painter) {
  if (colLo <= 0 && colHi >= box.width) return RasterizeRows(canvas, s, box, rowLo, rowHi, rule, antialias, painter);
  WindowedPainter<Painter> windowed{painter, colLo, colHi, nullptr, s.keep};
  RasterizeRows(canvas, s, box, rowLo, rowHi, rule, antialias, windowed);
}

template <class Shader>
void ShadeFill(Canvas& canvas, Scratch& s, const Box& box, int rowLo, int rowHi, int colLo, int colHi, FillRule rule,
               bool antialias, const Shader& shader) {
  ShaderPainter<Shader> painter{shader, nullptr};
  if (const ClipMask* clip = canvas.Clip()) {
    ClippedPainter<ShaderPainter<Shader>> clipped{painter, *clip, s.clipped.data()};
    RasterizeIn(canvas, s, box, rowLo, rowHi, colLo, colHi, rule, antialias, clipped);
  } else {
    RasterizeIn(canvas, s, box, rowLo, rowHi, colLo, colHi, rule, antialias, painter);
  }
}

}  // namespace

Canvas::Canvas(std::uint32_t* pixels, int width, int height, int strideInPixels)
    : pixels_(pixels), width_(width), height_(height), stride_(strideInPixels) {
  if (!pixels || width <= 0 || height <= 0 || strideInPixels < width) {
    width_ = height_ = 0;
    stride_ = 0;
  }
}

IntRect IntRect::Intersect(const IntRect& o) const {
  IntRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  return r.Empty() ? IntRect{} : r;
}

IntRect IntRect::Union(const IntRect& o) const {
  if (o.Empty()) return *this;
  if (Empty()) return o;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

void Canvas::SetWindow(const IntRect& window) {
  windowed_ = true;
  window_ = window.Intersect({0, 0, width_, height_});
}

void Canvas::Clear(Rgba color) {
  const std::uint32_t c = paint::Premultiply(color);
  const IntRect r = windowed_ ? window_ : IntRect{0, 0, width_, height_};
  if (r.Empty()) return;
  for (int y = r.y0; y < r.y1; ++y) std::fill_n(Row(y) + r.x0, r.x1 - r.x0, c);
}

bool Canvas::PrepareEdges(const Path& path, bool antialias, FillArea& area) {
  Scratch& s = GetScratch();
  s.segs.clear();
  EdgeSink sink{static_cast<double>(width_), static_cast<double>(height_), Path::kTolerance, s.segs};
  sink.twipCurves = !antialias;
  if (budget_) sink.maxSegs = static_cast<std::size_t>(std::min<std::uint64_t>(budget_->edges, SIZE_MAX));
  detail::WalkPath(path, sink);
  if (sink.full) {
    budget_->edgesOut = true;
    return false;
  }
  if (s.segs.empty()) return false;
  if (sink.droppedRight) sink.maxX = static_cast<float>(width_);

  const int x0 = std::clamp(static_cast<int>(std::floor(sink.minX)), 0, width_);
  const int x1 = std::clamp(static_cast<int>(std::ceil(sink.maxX)), 0, width_);
  int y0 = std::clamp(static_cast<int>(std::floor(sink.minY)), 0, height_);
  int y1 = std::clamp(static_cast<int>(std::ceil(sink.maxY)), 0, height_);
  if (clip_) {
    // Rows sum independently, so rows outside the clip are simply left out;
    // columns are cut by the painter, as the winding sums run from the left.
    if (clip_->x0 >= clip_->x1 || x1 <= clip_->x0 || x0 >= clip_->x1) return false;
    y0 = std::max(y0, clip_->y0);
    y1 = std::min(y1, clip_->y1);
  }
  if (x0 >= x1 || y0 >= y1) return false;
  const Box box{x0, y0, x1 - x0, y1 - y0};
  if (budget_) {
    // Every band sweeps all edges; every row of the box is swept.
    const int bandRows = std::clamp(kBandCells / (box.width + 2), 1, box.height);
    const std::uint64_t bands = static_cast<std::uint64_t>((box.height + bandRows - 1) / bandRows);
    const std::uint64_t edges = s.segs.size() * bands;
    const std::uint64_t pixels = static_cast<std::uint64_t>(box.width) * static_cast<std::uint64_t>(box.height);
    if (edges > budget_->edges) {
      budget_->edgesOut = true;
      return false;
    }
    if (pixels > budget_->pixels) {
      budget_->pixelsOut = true;
      return false;
    }
    budget_->edges -= edges;
    budget_->pixels -= pixels;
  }
  // The window decides which rows and columns are painted, never the box.
  int rowLo = 0, rowHi = box.height, colLo = 0, colHi = box.width;
  if (windowed_) {
    rowLo = std::max(0, window_.y0 - y0);
    rowHi = std::min(box.height, window_.y1 - y0);
    colLo = std::max(0, window_.x0 - x0);
    colHi = std::min(box.width, window_.x1 - x0);
    if (rowLo >= rowHi || colLo >= colHi) return false;
  }
  for (Seg& seg : s.segs) {
    seg.x0 -= static_cast<float>(x0);
    seg.x1 -= static_cast<float>(x0);
    seg.y0 -= static_cast<float>(y0);
    seg.y1 -= static_cast<float>(y0);
  }
  area = {box.x0, box.y0, box.width, box.height, rowLo, rowHi, colLo, colHi};
  return true;
}

void Canvas::Fill(const Path& path, const Paint& paintSpec, FillRule rule, bool antialias) {
  if (width_ <= 0 || height_ <= 0) return;

  // Settle the paint first: a fill that can show nothing stops here.
  SettledPaint paint;
  if (!paint.Settle(paintSpec)) return;

  FillArea area;
  if (!PrepareEdges(path, antialias, area)) return;
  Scratch& s = GetScratch();
  const Box box{area.x0, area.y0, area.width, area.height};
  const int rowLo = area.rowLo, rowHi = area.rowHi, colLo = area.colLo, colHi = area.colHi;

  if (clip_ && s.clipped.size() < static_cast<std::size_t>(box.width + 2)) s.clipped.resize(box.width + 2);
  if (paint.kind == SettledPaint::Kind::Solid) {
    SolidPainter painter{paint.solid, (paint.solid >> 24) == 255};
    if (clip_) {
      ClippedPainter<SolidPainter> clipped{painter, *clip_, s.clipped.data()};
      RasterizeIn(*this, s, box, rowLo, rowHi, colLo, colHi, rule, antialias, clipped);
    } else {
      RasterizeIn(*this, s, box, rowLo, rowHi, colLo, colHi, rule, antialias, painter);
    }
  } else if (paint.kind == SettledPaint::Kind::Bitmap) {
    ShadeFill(*this, s, box, rowLo, rowHi, colLo, colHi, rule, antialias, paint.bitmap);
  } else {
    ShadeFill(*this, s, box, rowLo, rowHi, colLo, colHi, rule, antialias, paint.gradient);
  }
}

void Canvas::FillShape(const std::vector<ShapeFill>& fills, FillRule rule, bool antialias) {
  // Aliased, a pixel goes to one fill whole; in a layer, exact areas add up.
  // Either way the fills can go down one by one.
  if (!antialias || fine_ || fills.size() < 2 || fills.size() > 255) {
    for (const ShapeFill& f : fills) Fill(*f.path, f.paint, rule, antialias);
    return;
  }
  if (width_ <= 0 || height_ <= 0) return;
  Scratch& s = GetScratch();
  thread_local std::vector<SettledPaint> paints;
  if (paints.size() < fills.size()) paints.resize(fills.size());
  const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (s.owners.size() < pixels * 4) s.owners.resize(pixels * 4, 0);
  if (s.rowKept.size() < static_cast<std::size_t>(height_)) s.rowKept.resize(height_, 0);
  s.kept.clear();

  int keptLo = height_, keptHi = 0;
  for (std::size_t i = 0; i < fills.size(); ++i) {
    SettledPaint& paint = paints[i];
    if (!paint.Settle(fills[i].paint)) continue;
    FillArea area;
    if (!PrepareEdges(*fills[i].path, true, area)) continue;
    const Box box{area.x0, area.y0, area.width, area.height};
    if (s.whole.size() < static_cast<std::size_t>(box.width + 2)) s.whole.resize(box.width + 2);
    if (clip_ && s.clipped.size() < static_cast<std::size_t>(box.width + 2)) s.clipped.resize(box.width + 2);
    keptLo = std::min(keptLo, box.y0 + area.rowLo);
    keptHi = std::max(keptHi, box.y0 + area.rowHi);
    const auto id = static_cast<std::uint8_t>(i + 1);
    auto sweep = [&](auto& top) {
      using Top = std::remove_reference_t<decltype(top)>;
      SeamPainter<Top> seam{top, s.owners.data(), s.rowKept.data(), s.kept, s.whole.data(), width_, id};
      if (rule == FillRule::EvenOdd)
        RasterizeSuper<EvenOddAliased, SeamPainter<Top>, true>(*this, s, box, area.rowLo, area.rowHi, seam);
      else
        RasterizeSuper<NonZeroAliased, SeamPainter<Top>, true>(*this, s, box, area.rowLo, area.rowHi, seam);
    };
    auto windowed = [&](auto& top) {
      if (area.colLo <= 0 && area.colHi >= box.width) return sweep(top);
      WindowedPainter<std::remove_reference_t<decltype(top)>> cut{top, area.colLo, area.colHi, nullptr, s.keep};
      sweep(cut);
    };
    auto clipped = [&](auto& top) {
      if (!clip_) return windowed(top);
      ClippedPainter<std::remove_reference_t<decltype(top)>> cut{top, *clip_, s.clipped.data()};
      windowed(cut);
    };
    if (paint.kind == SettledPaint::Kind::Solid) {
      SolidPainter painter{paint.solid, (paint.solid >> 24) == 255};
      clipped(painter);
    } else if (paint.kind == SettledPaint::Kind::Bitmap) {
      ShaderPainter<paint::BitmapShader> painter{paint.bitmap, nullptr};
      clipped(painter);
    } else {
      ShaderPainter<paint::Gradient> painter{paint.gradient, nullptr};
      clipped(painter);
    }
  }

  // Pixels the fills share in part take each fill's colour by its samples,
  // over what lay there, so nothing shows between the fills.
  static constexpr std::uint32_t kLevels[5] = {0, 64, 128, 192, 255};
  std::uint32_t shade = 0;
  for (const std::uint32_t at : s.kept) {
    std::uint8_t* o = s.owners.data() + static_cast<std::size_t>(at) * 4;
    if (!(o[0] | o[1] | o[2] | o[3])) continue;
    const int x = static_cast<int>(at % static_cast<std::uint32_t>(width_));
    const int y = static_cast<int>(at / static_cast<std::uint32_t>(width_));
    const bool shown = (!windowed_ || (x >= window_.x0 && x < window_.x1 && y >= window_.y0 && y < window_.y1)) &&
                       (!clip_ || (x >= clip_->x0 && x < clip_->x1 && y >= clip_->y0 && y < clip_->y1));
    if (shown) {
      std::uint8_t ids[4];
      int counts[4], n = 0;
      std::uint32_t src[4];
      for (int j = 0; j < 4; ++j) {
        const std::uint8_t id = o[j];
        if (!id) continue;
        int k = 0;
        while (k < n && ids[k] != id) ++k;
        if (k == n) {
          ids[n] = id;
          counts[n] = 0;
          src[n] = *paints[id - 1].ShadePart(&shade, x, y, 1, x, x + 1);
          ++n;
        }
        ++counts[k];
      }
      std::uint32_t mix = 0;
      if (n == 1) {
        mix = paint::Mul(src[0], kLevels[counts[0]]);
      } else {
        for (int sh = 0; sh < 32; sh += 8) {
          std::uint32_t v = 0;
          for (int k = 0; k < n; ++k) v += ((src[k] >> sh) & 255u) * static_cast<std::uint32_t>(counts[k]);
          mix |= ((v + 2) / 4) << sh;
        }
      }
      if (clip_) mix = paint::Mul(mix, clip_->pixels[static_cast<std::ptrdiff_t>(y) * clip_->stride + x] >> 24);
      std::uint32_t& d = Row(y)[x];
      if (mix) d = paint::Over(d, mix);
    }
    std::memset(o, 0, 4);
  }
  s.kept.clear();
  if (keptLo < keptHi) std::memset(s.rowKept.data() + keptLo, 0, static_cast<std::size_t>(keptHi - keptLo));
}

void Canvas::StrokePath(const Path& path, const Stroke& stroke, const Paint& paint, bool antialias) {
  if (width_ <= 0 || height_ <= 0) return;
  // The outline buffer is reused; Fill does not touch it.
  Path& outline = GetScratch().outline;
  outline.Clear();
  detail::StrokeOutline(path, stroke, static_cast<float>(width_), static_cast<float>(height_), !antialias, outline);
  if (!outline.Empty()) Fill(outline, paint, FillRule::NonZero, antialias);
}

void Canvas::StrokePath(const Path& path, const Stroke& stroke, const Paint& paint, bool antialias,
                        const Affine& toDevice) {
  if (width_ <= 0 || height_ <= 0) return;
  Path& outline = GetScratch().outline;
  outline.Clear();
  // The canvas is not known in the path's space: nothing is culled there,
  // the fill clips the outline.
  constexpr float kNoCanvas = std::numeric_limits<float>::infinity();
  detail::StrokeOutline(path, stroke, kNoCanvas, kNoCanvas, !antialias, outline);
  // The outline is lines only, so mapping its points maps it exactly;
  // dropped points (NaN) stay dropped.
  for (Point& p : outline.points) {
    const double x = p.x, y = p.y;
    p = {static_cast<float>(toDevice.a * x + toDevice.c * y + toDevice.tx),
         static_cast<float>(toDevice.b * x + toDevice.d * y + toDevice.ty)};
  }
  if (!outline.Empty()) Fill(outline, paint, FillRule::NonZero, antialias);
}

}  // namespace swf::raster
