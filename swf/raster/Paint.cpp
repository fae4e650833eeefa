#include <algorithm>
#include <cmath>
#include <cstdint>

#include "swf/raster/RasterPaint.h"

namespace swf::raster::paint {

namespace {

struct LinearLight {
  float toLinear[256];
  float exact[256];  // without the 8-bit cut
  std::uint8_t toSrgb[4096];
  LinearLight() {
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      const double l = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      // Stops pass through 8-bit linear light, truncated: dark channels
      // come back darker, as the reference player's do.
      toLinear[i] = static_cast<float>(std::floor(l * 255.0 + 1e-9) / 255.0);
      exact[i] = static_cast<float>(l);
    }
    for (int i = 0; i < 4096; ++i) {
      const double l = i / 4095.0;
      const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
      toSrgb[i] = static_cast<std::uint8_t>(std::clamp(c * 255.0 + 0.5, 0.0, 255.0));
    }
  }
};

const LinearLight& Light() {
  static const LinearLight table;
  return table;
}

// a + (b - a) * num / den, truncated as the reference player's tables are.
std::uint8_t Lerp8(std::uint8_t a, std::uint8_t b, int num, int den) {
  return static_cast<std::uint8_t>((a * (den - num) + b * num) / den);
}

Rgba Mix(Rgba a, Rgba b, int num, int den, Interpolation how) {
  const float f = static_cast<float>(num) / static_cast<float>(den);
  Rgba out;
  out.a = Lerp8(a.a, b.a, num, den);
  if (how == Interpolation::LinearRgb) {
    const LinearLight& t = Light();
    // A translucent colour darkens in linear light before it goes back to
    // sRGB, and is premultiplied once more when drawn: the reference's
    // colours fit alpha^1.27 here (alpha 55% turns full blue into 182 of
    // 255 before the usual premultiply).
    const float dim = out.a == 255 ? 1.0f : std::pow(out.a / 255.0f, 1.27f);
    auto ch = [&](std::uint8_t x, std::uint8_t y) {
      const float l = (t.toLinear[x] + (t.toLinear[y] - t.toLinear[x]) * f) * dim;
      return t.toSrgb[static_cast<int>(std::clamp(l, 0.0f, 1.0f) * 4095.0f + 0.5f)];
    };
    out.r = ch(a.r, b.r);
    out.g = ch(a.g, b.g);
    out.b = ch(a.b, b.b);
  } else {
    out.r = Lerp8(a.r, b.r, num, den);
    out.g = Lerp8(a.g, b.g, num, den);
    out.b = Lerp8(a.b, b.b, num, den);
  }
  return out;
}

// Per channel a + (b - a) * f / 256, rounded with halves down as the
// reference player's blends between table entries are.
inline std::uint32_t Between(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x007F007Fu) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x007F007Fu) & 0xFF00FF00u;
  return rb | ag;
}

// Per channel a + (b - a) * f / 256 taken in linear light, as the
// reference player mixes neighbouring entries of a linearRGB gradient.
inline std::uint32_t BetweenLinear(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const LinearLight& t = Light();
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float x = t.exact[(a >> shift) & 255], y = t.exact[(b >> shift) & 255];
    const float l = x + (y - x) * static_cast<float>(f) / 256.0f;
    out |= std::uint32_t{t.toSrgb[static_cast<int>(l * 4095.0f + 0.5f)]} << shift;
  }
  const std::uint32_t aa = a >> 24, ab = b >> 24;
  return out | ((aa * (256 - f) + ab * f + 127) >> 8) << 24;
}

template <int B>
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  if constexpr (B == 2) return BetweenLinear(a, b, f);
  return Between(a, b, f);
}

// The colour at position s along the gradient, in 16.16 fixed point table
// steps (256 steps span the gradient square). Blending, entry k is the
// colour at the middle of step k and the colours between middles are mixed,
// as the reference player's are at low quality; the spread decides what
// lies beyond the square.
// Without blending (the antialiased quality) a pixel takes the entry its
// position falls in: 256 steps span the square (the radius, radially).
// Blend: 0 takes the entry a position falls in, 1 mixes neighbours in
// sRGB, 2 in linear light.
template <Spread S, int Blend>
inline std::uint32_t Sample(const std::array<std::uint32_t, 256>& lut, std::int64_t s) {
  constexpr std::int64_t kHalf = 1 << 15, kEnd = std::int64_t{255} << 16;
  if constexpr (Blend == 0) {
    const std::int64_t n = s >> 16;
    if constexpr (S == Spread::Pad) return lut[static_cast<int>(std::clamp<std::int64_t>(n, 0, 255))];
    if constexpr (S == Spread::Repeat) return lut[static_cast<int>(n & 255)];
    const int m = static_cast<int>(n & 511);
    return lut[m > 255 ? 511 - m : m];
  } else if constexpr (S == Spread::Repeat) {
    // Each period is padded on its own: the seam lies at the period's end,
    // with no blend of the last entry into the first across it.
    const std::int64_t q = std::clamp<std::int64_t>((s & ((std::int64_t{256} << 16) - 1)) - kHalf, 0, kEnd);
    const int i = static_cast<int>(q >> 16);
    const std::uint32_t f = static_cast<std::uint32_t>((q >> 8) & 255);
    return f ? Mix<Blend>(lut[i], lut[i + 1], f) : lut[i];
  } else {
    if constexpr (S == Spread::Reflect) {
      const std::int64_t m = s & ((std::int64_t{512} << 16) - 1);
      s = m > (std::int64_t{256} << 16) ? (std::int64_t{512} << 16) - m : m;
    }
    const std::int64_t q = std::clamp<std::int64_t>(s - kHalf, 0, kEnd);
    const int i = static_cast<int>(q >> 16);
    const std::uint32_t f = static_cast<std::uint32_t>((q >> 8) & 255);
    return f ? Mix<Blend>(lut[i], lut[i + 1], f) : lut[i];
  }
}

// Radial positions are never negative; keep them in range.
inline std::int64_t Fixed16(float s) { return static_cast<std::int64_t>(std::min(s, 1e9f) * 65536.0f); }

template <Spread S, int B>
void ShadeLinear(const std::array<std::uint32_t, 256>& lut, std::uint32_t* out, int len, double s0, double ds,
                 int skip) {
  // 16.16 fixed point: exact steps, no float rounding per pixel.
  s0 = std::clamp(s0, -1e12, 1e12);
  ds = std::clamp(ds, -1e7, 1e7);
  const std::int64_t step = static_cast<std::int64_t>(ds * 65536.0);
  // Unblended, pixel corners often fall on entry boundaries exactly; round
  // so float error does not drop them into the entry before.
  std::int64_t s = static_cast<std::int64_t>(B ? std::floor(s0 * 65536.0) : std::floor(s0 * 65536.0 + 0.5)) +
                   step * skip;
  for (int i = 0; i < len; ++i, s += step) out[i] = Sample<S, B>(lut, s);
}

template <Spread S, int B>
void ShadeRadial(const std::array<std::uint32_t, 256>& lut, std::uint32_t* out, int len, float u, float du, float v,
                 float dv, int skip) {
  for (int i = skip; i < skip + len; ++i) {
    const float x = u + du * static_cast<float>(i), y = v + dv * static_cast<float>(i);
    // NaN (from absurd matrices) fails the comparison inside and pads to the end.
    const float r = std::sqrt(x * x + y * y) * 256.0f;
    out[i - skip] = Sample<S, B>(lut, Fixed16(r >= 0 ? r : 1e9f));
  }
}

// Focal: t is how far the pixel lies from the focal point F towards the
// circle, along the ray from F through it.
template <Spread S, int B>
void ShadeFocal(const std::array<std::uint32_t, 256>& lut, std::uint32_t* out, int len, float u, float du, float v,
                float dv, float f, int skip) {
  const float c = f * f - 1;  // below zero: F lies inside the circle
  const float invNegC = -1.0f / c;
  for (int i = skip; i < skip + len; ++i) {
    const float dx = u + du * static_cast<float>(i) - f, dy = v + dv * static_cast<float>(i);
    const float a = dx * dx + dy * dy, b = f * dx;
    const float t0 = (b + std::sqrt(b * b - a * c)) * invNegC;
    const float t = t0 * 256.0f;
    out[i - skip] = Sample<S, B>(lut, Fixed16(t >= 0 ? t : 1e9f));
  }
}

template <Spread S, int B>
void ShadeKind(Paint::Kind kind, const std::array<std::uint32_t, 256>& lut, std::uint32_t* out, int len, double u,
               double du, double v, double dv, float focal, int skip) {
  switch (kind) {
    case Paint::Kind::Linear:
      // 128 twips of the gradient square per table step, at the pixel centre.
      ShadeLinear<S, B>(lut, out, len, (u + 1) * 128, du * 128, skip);
      break;
    case Paint::Kind::Radial:
      ShadeRadial<S, B>(lut, out, len, static_cast<float>(u), static_cast<float>(du), static_cast<float>(v),
                     static_cast<float>(dv), skip);
      break;
    default:
      ShadeFocal<S, B>(lut, out, len, static_cast<float>(u), static_cast<float>(du), static_cast<float>(v),
                    static_cast<float>(dv), focal, skip);
      break;
  }
}

}  // namespace

template <class Plain>
void Gradient::BuildBlendedTable(const Paint& paint, Plain plain) {
  // Blending neighbours (the aliased quality), a ratio that repeats its
  // predecessor's takes the next entry, while the blend on to the next
  // record starts from the ratio it was given; entry k takes the first pair
  // of stops whose ratios span it, the first colour below the first ratio
  // and the last where no pair does.
  const auto& given = paint.stops;
  struct Placed {
    int ratio, from;
  };
  std::vector<Placed> at(given.size());
  int prev = -1, prevGiven = -1;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const int r = given[i].ratio;
    const int ratio = r == prevGiven ? std::min(255, prev + 1) : r;
    at[i] = {ratio, std::min(r, ratio)};
    prevGiven = r;
    prev = ratio;
  }
  for (int k = 0; k < 256; ++k) {
    Rgba c = given.back().color;
    if (k <= at.front().ratio) {
      c = given.front().color;
    } else {
      for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        const int r0 = at[i].ratio, r1 = at[i + 1].ratio;
        if (k >= r0 && k <= r1) {
          const int from = at[i].from;
          c = r1 > r0 ? Mix(given[i].color, given[i + 1].color, k - from, r1 - from, paint.interpolation)
                      : given[i + 1].color;
          break;
        }
      }
    }
    lut[k] = k <= at.front().ratio || k > at.back().ratio ? plain(c) : Premultiply(c);
  }
}

Gradient::Status Gradient::Build(const Paint& paint) {
  const auto& stops = paint.stops;
  if (stops.empty()) return Status::Nothing;
  // Colours beyond the end stops pass through the same light as the ones
  // between them (in linear light, 8 bits truncate dark channels).
  auto plain = [&](Rgba c) { return Premultiply(Mix(c, c, 0, 1, paint.interpolation)); };
  if (paint.blendEntries) {
    BuildBlendedTable(paint, plain);
  } else {
    // Unblended, entries are written in record order, each pair of
    // neighbours filling from the first unwritten entry up to the later
    // ratio, blended from the earlier one. A pair that ends before that
    // entry (a repeated ratio or one that falls behind) still takes one
    // entry, in its first colour, so every record shows as a band.
    int next = 0;
    for (; next <= stops.front().ratio; ++next) lut[next] = plain(stops.front().color);
    for (std::size_t i = 0; i + 1 < stops.size() && next < 256; ++i) {
      const int r0 = stops[i].ratio, r1 = stops[i + 1].ratio;
      if (r1 < next) {
        lut[next++] = plain(stops[i].color);
        continue;
      }
      for (; next <= r1; ++next)
        lut[next] = Premultiply(Mix(stops[i].color, stops[i + 1].color, next - r0, r1 - r0, paint.interpolation));
    }
    for (; next < 256; ++next) lut[next] = plain(stops.back().color);
  }
  if (std::all_of(lut.begin(), lut.end(), [](std::uint32_t c) { return c == 0; })) return Status::Nothing;

  // Device = M * (16384 * (u, v)) + t; invert that.
  const Affine& m = paint.gradientToDevice;
  const double A = 16384.0 * m.a, B = 16384.0 * m.b, C = 16384.0 * m.c, D = 16384.0 * m.d;
  const double tx = m.tx, ty = m.ty;
  const double det = A * D - B * C;
  ux_ = D / det;
  uy_ = -C / det;
  u0_ = (C * ty - D * tx) / det;
  vx_ = -B / det;
  vy_ = A / det;
  v0_ = (B * tx - A * ty) / det;
  const bool finite = std::isfinite(ux_) && std::isfinite(uy_) && std::isfinite(u0_) && std::isfinite(vx_) &&
                      std::isfinite(vy_) && std::isfinite(v0_);
  // The gradient square covers less than about 1e-9 square pixels, or the
  // matrix holds NaN: no direction to shade along.
  if (!(std::fabs(det) > 1e-9) || !finite) {
    flatColor = Premultiply(stops.back().color);
    return flatColor ? Status::Flat : Status::Nothing;
  }
  kind_ = paint.kind == Paint::Kind::Solid ? Paint::Kind::Linear : paint.kind;
  spread_ = paint.spread;
  blend_ = paint.blendEntries;
  linearLight_ = paint.interpolation == Interpolation::LinearRgb;
  // The reference player keeps the focal point within 0.98 of the centre,
  // short of the circle where the ray formula degenerates.
  focal_ = std::isfinite(paint.focal) ? std::clamp(paint.focal, -0.98f, 0.98f) : 0.0f;
  return Status::Shaded;
}

void Gradient::Shade(std::uint32_t* out, int x, int y, int len, int skip) const {
  // Blending samples the pixel's centre; a pixel that takes one entry takes
  // the one at its top-left corner, as the reference player's do.
  const double px = blend_ ? x + 0.5 : x, py = blend_ ? y + 0.5 : y;
  const double u = ux_ * px + uy_ * py + u0_, v = vx_ * px + vy_ * py + v0_;
  if (!blend_) {
    ShadeSpread<0>(out, len, u, v, skip);
  } else if (linearLight_) {
    ShadeSpread<2>(out, len, u, v, skip);
  } else {
    ShadeSpread<1>(out, len, u, v, skip);
  }
}

template <int B>
void Gradient::ShadeSpread(std::uint32_t* out, int len, double u, double v, int skip) const {
  switch (spread_) {
    case Spread::Pad:
      ShadeKind<Spread::Pad, B>(kind_, lut, out, len, u, ux_, v, vx_, focal_, skip);
      break;
    case Spread::Reflect:
      ShadeKind<Spread::Reflect, B>(kind_, lut, out, len, u, ux_, v, vx_, focal_, skip);
      break;
    case Spread::Repeat:
      ShadeKind<Spread::Repeat, B>(kind_, lut, out, len, u, ux_, v, vx_, focal_, skip);
      break;
  }
}

}  // namespace swf::raster::paint
