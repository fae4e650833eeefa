/*
 * Pixel operations for script-drawn surfaces. Transparent surfaces hold premultiplied pixels and
 * opaque ones keep alpha forced to 0xFF, so reads and comparisons go through Unpremultiply and
 * writes through Store. Every operation first cuts its rectangle to the surfaces and returns early
 * when nothing is left. Copies take a snapshot of the source rows before writing, which lets the
 * source be the destination. Each operation that reaches its write loop raises the surface's
 * revision once.
 */
#include "swf/display/BitmapSurface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "swf/Limits.h"

namespace swf::bitmap {

namespace {

// Callers pass channels in 0..255; nothing is masked, so a larger value would spill into the next
// channel.
std::uint32_t Pack(int a, int r, int g, int b) {
  return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
         (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}
int Ch(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
// `v != v` holds only for NaN, which becomes 0; other values are clamped and then truncated, so
// 12.7 gives 12.
int Clamp8(double v) { return v != v ? 0 : static_cast<int>(std::clamp(v, 0.0, 255.0)); }

// Shift of a channel bit (1 red, 2 green, 4 blue, 8 alpha); -1 otherwise.
int ChannelShift(int bit) {
  switch (bit) {
    case 1: return 16;
    case 2: return 8;
    case 4: return 0;
    case 8: return 24;
    default: return -1;
  }
}

// A copy's source rectangle cut to both surfaces; dx, dy follow the cut.
bool CutCopy(const BitmapSurface& dst, const BitmapSurface& src, raster::IntRect& r, int& dx, int& dy) {
  r = r.Intersect(src.Bounds());
  if (r.Empty()) return false;
  // Example: r {0,0,10,10} on an 8x8 src becomes {0,0,8,8}; with dx -3, dy 2 the target
  // {-3,2,5,10} cut to a 20x20 dst is {0,2,5,10}.
  const raster::IntRect target = raster::IntRect{dx, dy, dx + r.x1 - r.x0, dy + r.y1 - r.y0}.Intersect(dst.Bounds());
  if (target.Empty()) return false;
  // Continuing the example, r becomes {3,0,8,8} and (dx, dy) becomes (0, 2): the three columns
  // that fell off the left are dropped from the source too.
  r = {r.x0 + target.x0 - dx, r.y0 + target.y0 - dy, r.x0 + target.x1 - dx, r.y0 + target.y1 - dy};
  dx = target.x0;
  dy = target.y0;
  return true;
}

// Source-over of premultiplied pixels.
std::uint32_t Over(std::uint32_t s, std::uint32_t d) {
  // Result is s + d * (1 - alpha of s). Example: source alpha 128 gives inv 127, and a destination
  // channel of 200 adds (25400 + 127) / 255 = 100.
  const int inv = 255 - Ch(s, 24);
  auto mix = [&](int shift) { return std::min(255, Ch(s, shift) + (Ch(d, shift) * inv + 127) / 255); };
  return Pack(mix(24), mix(16), mix(8), mix(0));
}

// Park and Miller's minimal standard generator.
struct Lcg {
  std::uint32_t state;
  explicit Lcg(int seed) {
    // A negative seed wraps through the unsigned cast. A zero state would stay zero forever, so it
    // becomes 1.
    std::uint32_t s = static_cast<std::uint32_t>(seed) % 2147483647u;
    state = s == 0 ? 1 : s;
  }
  std::uint32_t Next() {
    // The product is taken in 64 bits so that it cannot overflow; each state lies in
    // 1..2147483646.
    state = static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * 16807u) % 2147483647u);
    return state;
  }
};

}  // namespace

std::uint32_t Premultiply(std::uint32_t argb) {
  const int a = Ch(argb, 24);
  if (a == 255) return argb;
  // Rounds to nearest: red 200 under alpha 128 stores (25600 + 127) / 255 = 100.
  auto m = [&](int shift) { return (Ch(argb, shift) * a + 127) / 255; };
  return Pack(a, m(16), m(8), m(0));
}

std::uint32_t Unpremultiply(std::uint32_t p) {
  const int a = Ch(p, 24);
  if (a == 255) return p;
  // With no alpha there is no colour left to recover, and the branch keeps the division below from
  // dividing by zero.
  if (a == 0) return 0;
  // Truncates: a stored 100 under alpha 128 gives 25500 / 128 = 199, so a straight 200 comes back
  // as 199.
  auto u = [&](int shift) { return std::min(255, Ch(p, shift) * 255 / a); };
  return Pack(a, u(16), u(8), u(0));
}

std::uint32_t Store(const BitmapSurface& s, std::uint32_t argb) {
  // An opaque surface keeps the colour as given, not premultiplied, with alpha set to 0xFF.
  return s.transparent ? Premultiply(argb) : (argb | 0xFF000000u);
}

void Fill(BitmapSurface& s, raster::IntRect r, std::uint32_t argb) {
  r = r.Intersect(s.Bounds());
  if (r.Empty() || !s.Valid()) return;
  const std::uint32_t v = Store(s, argb);
  for (int y = r.y0; y < r.y1; ++y) std::fill(&s.At(r.x0, y), &s.At(r.x0, y) + (r.x1 - r.x0), v);
  ++s.revision;
}

void CopyPixels(BitmapSurface& dst, const BitmapSurface& src, raster::IntRect r, int dx, int dy,
                const BitmapSurface* alpha, int ax, int ay, bool mergeAlpha) {
  if (!dst.Valid() || !src.Valid()) return;
  // The uncut corner is kept so that the mask below stays aligned with the rectangle the caller
  // asked for.
  const int x0 = r.x0, y0 = r.y0;
  if (!CutCopy(dst, src, r, dx, dy)) return;
  // The source may be the destination: copy the rectangle first.
  std::vector<std::uint32_t> rows;
  rows.reserve(static_cast<std::size_t>(r.Area()));
  for (int y = r.y0; y < r.y1; ++y) rows.insert(rows.end(), src.Row(y) + r.x0, src.Row(y) + r.x1);
  const int w = r.x1 - r.x0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      std::uint32_t s = rows[static_cast<std::size_t>(y - r.y0) * w + (x - r.x0)];
      // The alpha byte of an opaque source may hold anything, so it is forced to 0xFF before use.
      if (!src.transparent) s |= 0xFF000000u;
      std::uint32_t& d = dst.At(dx + x - r.x0, dy + y - r.y0);
      if (alpha) {
        // The mask pixel for this source pixel, counted from the rectangle's corner.
        const int mx = ax + x - x0, my = ay + y - y0;
        // Mask pixels outside the alpha bitmap count as 0 and clear the source pixel; an opaque
        // alpha bitmap passes the pixel whole.
        const int m = mx >= 0 && my >= 0 && mx < alpha->width && my < alpha->height && alpha->Valid()
                          ? (alpha->transparent ? Ch(alpha->At(mx, my), 24) : 255)
                          : 0;
        auto scale = [&](int shift) { return (Ch(s, shift) * m + 127) / 255; };
        s = Pack(scale(24), scale(16), scale(8), scale(0));
        // With an alpha bitmap the pixel is always laid over the destination, whatever mergeAlpha
        // says.
        d = Over(s, d);
      } else if (mergeAlpha) {
        d = Over(s, d);
      } else {
        d = s;
      }
      // Opaque destinations return to straight colour with full alpha; an opaque source pixel
      // passes through unchanged.
      if (!dst.transparent) d = Unpremultiply(d) | 0xFF000000u;
    }
  ++dst.revision;
}

void CopyChannel(BitmapSurface& dst, const BitmapSurface& src, raster::IntRect r, int dx, int dy, int srcChannel,
                 int dstChannel) {
  // Only single bits map to a shift; a combination such as 3 gives -1, and nothing is copied.
  const int from = ChannelShift(srcChannel), to = ChannelShift(dstChannel);
  if (from < 0 || to < 0 || !dst.Valid() || !src.Valid()) return;
  // An opaque destination has no alpha to write, so copying into its alpha does nothing.
  if (to == 24 && !dst.transparent) return;
  if (!CutCopy(dst, src, r, dx, dy)) return;
  std::vector<std::uint32_t> rows;
  for (int y = r.y0; y < r.y1; ++y) rows.insert(rows.end(), src.Row(y) + r.x0, src.Row(y) + r.x1);
  const int w = r.x1 - r.x0;
  // Channels move in straight colour.
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      std::uint32_t s = rows[static_cast<std::size_t>(y - r.y0) * w + (x - r.x0)];
      if (!src.transparent) s |= 0xFF000000u;
      const std::uint32_t v = static_cast<std::uint32_t>(Ch(Unpremultiply(s), from));
      std::uint32_t& d = dst.At(dx + x - r.x0, dy + y - r.y0);
      // Both pixels are handled in straight colour: one channel of the destination is replaced,
      // and Store premultiplies the result again for transparent surfaces.
      const std::uint32_t straight = (Unpremultiply(d) & ~(0xFFu << to)) | (v << to);
      d = Store(dst, straight);
    }
  ++dst.revision;
}

void ColorTransform(BitmapSurface& s, raster::IntRect r, const ColorMatrix& m) {
  r = r.Intersect(s.Bounds());
  if (r.Empty() || !s.Valid()) return;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const std::uint32_t c = Unpremultiply(s.At(x, y));
      const int shifts[4] = {16, 8, 0, 24};
      int v[4];
      // Example: red 100 with mul 1.5 and add 0.4 gives floor(150.4) = 150; results outside 0..255
      // are clamped.
      for (int i = 0; i < 4; ++i) v[i] = Clamp8(std::floor(Ch(c, shifts[i]) * m.mul[i] + m.add[i]));
      s.At(x, y) = Store(s, Pack(v[3], v[0], v[1], v[2]));
    }
  ++s.revision;
}

void Noise(BitmapSurface& s, int seed, int low, int high, int channels, bool grey) {
  if (!s.Valid()) return;
  low = std::clamp(low, 0, 255);
  high = std::clamp(high, 0, 255);
  // Example: low 300 and high -5 clamp to 255 and 0, then swap, giving 0..255 with a span of 256.
  if (high < low) std::swap(low, high);
  const std::uint32_t span = static_cast<std::uint32_t>(high - low + 1);
  Lcg rng(seed);
  // Each call advances the generator, so the order of channels below fixes the picture a seed
  // gives.
  auto next = [&] { return low + static_cast<int>(rng.Next() % span); };
  for (std::uint32_t& p : s.pixels) {
    int r = 0, g = 0, b = 0, a = 255;
    if (grey) {
      r = g = b = next();
    } else {
      if (channels & 1) r = next();
      if (channels & 2) g = next();
      if (channels & 4) b = next();
    }
    // Alpha is drawn only when the surface is transparent; otherwise every pixel stays at 255.
    if ((channels & 8) && s.transparent) a = next();
    p = Store(s, Pack(a, r, g, b));
  }
  ++s.revision;
}

namespace {

// Gradient noise on a lattice whose gradients come from a seeded shuffle.
class Lattice {
 public:
  explicit Lattice(int seed) {
    std::iota(perm_, perm_ + 256, 0);
    Lcg rng(seed);
    // Fisher-Yates shuffle of 0..255 driven by the seeded generator, so the same seed gives the
    // same lattice.
    for (int i = 255; i > 0; --i) std::swap(perm_[i], perm_[rng.Next() % static_cast<std::uint32_t>(i + 1)]);
    for (int i = 0; i < 256; ++i) perm_[256 + i] = perm_[i];
  }
  // About -1..1; wraps every `px` x `py` cells when those are positive.
  double At(double x, double y, int px, int py) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double u = x - fx, v = y - fy;
    // Positive modulo even for negative cells: i = -1 with p = 4 gives 3; p of 0 or less turns
    // wrapping off.
    auto wrap = [](int i, int p) { return p > 0 ? ((i % p) + p) % p : i; };
    auto grad = [&](int cx, int cy, double dx, double dy) {
      // The hashed cell picks one of eight unit gradients, four along the axes and four on the
      // diagonals.
      const int h = perm_[(perm_[wrap(cx, px) & 255] + wrap(cy, py)) & 255] & 7;
      static constexpr double g[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071, 0.7071}, {-0.7071, 0.7071},
                                         {0.7071, -0.7071}, {-0.7071, -0.7071}};
      return g[h][0] * dx + g[h][1] * dy;
    };
    // 6t^5 - 15t^4 + 10t^3 has zero slope and curvature at 0 and 1, so cells meet smoothly.
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const double n00 = grad(ix, iy, u, v), n10 = grad(ix + 1, iy, u - 1, v);
    const double n01 = grad(ix, iy + 1, u, v - 1), n11 = grad(ix + 1, iy + 1, u - 1, v - 1);
    const double a = fade(u), b = fade(v);
    const double top = n00 + a * (n10 - n00), bottom = n01 + a * (n11 - n01);
    // Multiplying by about the square root of 2 stretches the interpolated value toward -1..1.
    return (top + b * (bottom - top)) * 1.41421356;
  }

 private:
  int perm_[512];
};

}  // namespace

void PerlinNoise(BitmapSurface& s, const PerlinOptions& o) {
  if (!s.Valid()) return;
  // Zero octaves leave the total weight at 0, and every channel then takes 0.
  const int octaves = std::clamp(o.octaves, 0, 16);
  // One lattice per channel, so the channels differ.
  const Lattice lattice[4] = {Lattice(o.seed), Lattice(o.seed + 1), Lattice(o.seed + 2), Lattice(o.seed + 3)};
  // A base of zero or less counts as 1 pixel per cell.
  const double baseX = o.baseX > 0 ? o.baseX : 1, baseY = o.baseY > 0 ? o.baseY : 1;
  auto value = [&](int ch, int x, int y) {
    double sum = 0, amp = 1, freqX = 1 / baseX, freqY = 1 / baseY, total = 0;
    for (int k = 0; k < octaves; ++k) {
      const double ox = k < static_cast<int>(o.offsets.size()) ? o.offsets[k].first : 0;
      const double oy = k < static_cast<int>(o.offsets.size()) ? o.offsets[k].second : 0;
      // When stitching, the period is the number of cells that span the surface at this frequency:
      // width 100 with baseX 25 gives 4, then 8 in the next octave.
      const int px = o.stitch ? std::max(1, static_cast<int>(std::lround(s.width * freqX))) : 0;
      const int py = o.stitch ? std::max(1, static_cast<int>(std::lround(s.height * freqY))) : 0;
      const double n = lattice[ch].At((x + ox) * freqX, (y + oy) * freqY, px, py);
      // Fractal noise sums signed values; otherwise absolute values give turbulence.
      sum += (o.fractal ? n : std::fabs(n)) * amp;
      total += amp;
      amp /= 2;
      freqX *= 2;
      freqY *= 2;
    }
    if (total == 0) return 0;
    const double v = sum / total;
    // Fractal maps -1..1 onto 0..255, so 0 becomes lround(127.5) = 128; turbulence maps 0..1 onto
    // 0..255.
    return Clamp8(std::lround(o.fractal ? (v + 1) * 127.5 : v * 255));
  };
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      int r = 0, g = 0, b = 0, a = 255;
      if (o.grey) {
        r = g = b = value(0, x, y);
      } else {
        if (o.channels & 1) r = value(0, x, y);
        if (o.channels & 2) g = value(1, x, y);
        if (o.channels & 4) b = value(2, x, y);
      }
      if ((o.channels & 8) && s.transparent) a = value(3, x, y);
      s.At(x, y) = Store(s, Pack(a, r, g, b));
    }
  ++s.revision;
}

int Threshold(BitmapSurface& dst, const BitmapSurface& src, raster::IntRect r, int dx, int dy, const char* op,
              std::uint32_t value, std::uint32_t color, std::uint32_t mask, bool copySource) {
  int kind = -1;
  const char* ops[] = {"<", "<=", ">", ">=", "==", "!="};
  for (int i = 0; i < 6; ++i)
    if (std::strcmp(op, ops[i]) == 0) kind = i;
  // An unknown operation is reported before the surfaces are checked.
  if (kind < 0) return -1;
  // A disposed surface or a rectangle with no overlap counts zero pixels and changes nothing.
  if (!dst.Valid() || !src.Valid() || !CutCopy(dst, src, r, dx, dy)) return 0;
  std::vector<std::uint32_t> rows;
  for (int y = r.y0; y < r.y1; ++y) rows.insert(rows.end(), src.Row(y) + r.x0, src.Row(y) + r.x1);
  const int w = r.x1 - r.x0;
  // The value is masked like the pixels, and both are compared as unsigned straight 0xAARRGGBB; a
  // mask of 0x00FF0000 tests red alone.
  const std::uint32_t want = value & mask;
  const std::uint32_t fill = Store(dst, color);
  int count = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      std::uint32_t s = rows[static_cast<std::size_t>(y - r.y0) * w + (x - r.x0)];
      if (!src.transparent) s |= 0xFF000000u;
      const std::uint32_t v = Unpremultiply(s) & mask;
      const bool pass = kind == 0 ? v < want : kind == 1 ? v <= want : kind == 2 ? v > want
                        : kind == 3 ? v >= want : kind == 4 ? v == want : v != want;
      std::uint32_t& d = dst.At(dx + x - r.x0, dy + y - r.y0);
      if (pass) {
        d = fill;
        ++count;
      } else if (copySource) {
        // A transparent destination takes the stored source pixel; an opaque one takes it in
        // straight colour with full alpha.
        d = dst.transparent ? s : (Unpremultiply(s) | 0xFF000000u);
      }
    }
  ++dst.revision;
  return count;
}

void FloodFill(BitmapSurface& s, int x, int y, std::uint32_t argb) {
  if (!s.Valid() || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  // Colours are compared in stored form. When the fill equals the colour found, nothing would
  // change, and every filled pixel would still match, so the fill returns at once.
  const std::uint32_t from = s.At(x, y), to = Store(s, argb);
  if (from == to) return;
  // Row spans from an explicit stack: no recursion, however large the area.
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    // A seed may already have been filled by another span; such entries are dropped.
    if (s.At(sx, sy) != from) continue;
    int l = sx, rgt = sx;
    while (l > 0 && s.At(l - 1, sy) == from) --l;
    while (rgt + 1 < s.width && s.At(rgt + 1, sy) == from) ++rgt;
    for (int i = l; i <= rgt; ++i) s.At(i, sy) = to;
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= s.height) continue;
      for (int i = l; i <= rgt; ++i)
        if (s.At(i, ny) == from && (i == l || s.At(i - 1, ny) != from)) stack.push_back({i, ny});
    }
  }
  ++s.revision;
}

void Scroll(BitmapSurface& s, int dx, int dy) {
  if (!s.Valid()) return;
  BitmapSurface copy = s;
  // Only the shifted rectangle is written, which is why uncovered pixels keep their old values;
  // CopyPixels raises the revision.
  CopyPixels(s, copy, s.Bounds(), dx, dy, nullptr, 0, 0, false);
}

int ApplyFilter(BitmapSurface& dst, const BitmapSurface& src, raster::IntRect r, int dx, int dy, const Filter& f,
                filters::Work& work) {
  if (!dst.Valid() || !src.Valid()) return -1;
  const int reach = filters::ReachOf({f}, {});
  // A convolution keeps to the rectangle, whose edge is its picture's edge.
  const bool local = f.kind == Filter::Kind::Convolution;
  auto grow = [](raster::IntRect b, int by) { return raster::IntRect{b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; };
  const int ox = dx - r.x0, oy = dy - r.y0;  // source to destination
  // The destination area is the moved rectangle grown by the filter's reach, except for a
  // convolution, and is cut to dst.
  const raster::IntRect out = grow({r.x0 + ox, r.y0 + oy, r.x1 + ox, r.y1 + oy}, local ? 0 : reach).Intersect(dst.Bounds());
  if (out.Empty()) return 0;
  // The picture in source coordinates: what lands on dst and what lies
  // within reach of it; farther pixels cannot change the result.
  raster::IntRect pic = grow({out.x0 - ox, out.y0 - oy, out.x1 - ox, out.y1 - oy}, reach);
  // A convolution reads nothing outside the rectangle; for other filters, pixels outside it stay
  // zero and so count as clear.
  if (local) pic = pic.Intersect(r);
  // The limit is checked before the image is allocated.
  if (static_cast<std::uint64_t>(pic.Area()) > limits::kMaxFilterImagePixels) return -1;
  filters::Image img{pic.x1 - pic.x0, pic.y1 - pic.y0, {}};
  img.px.assign(static_cast<std::size_t>(pic.Area()), 0);
  const raster::IntRect copy = r.Intersect(src.Bounds()).Intersect(pic);
  for (int y = copy.y0; y < copy.y1; ++y)
    for (int x = copy.x0; x < copy.x1; ++x) {
      std::uint32_t p = src.At(x, y);
      if (!src.transparent) p |= 0xFF000000u;
      img.At(x - pic.x0, y - pic.y0) = p;
    }
  filters::ApplyAll({f}, {}, img, work);
  for (int y = out.y0; y < out.y1; ++y)
    for (int x = out.x0; x < out.x1; ++x) {
      // The offset is undone to find each destination pixel's place in the filtered picture.
      const std::uint32_t p = img.At(x - ox - pic.x0, y - oy - pic.y0);
      dst.At(x, y) = dst.transparent ? p : (Unpremultiply(p) | 0xFF000000u);
    }
  ++dst.revision;
  return 0;
}

}  // namespace swf::bitmap
