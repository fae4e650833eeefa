#pragma once
// Pixel arithmetic and gradient shading for the rasterizer.
#include <array>
#include <cstdint>

#include "swf/raster/Raster.h"

namespace swf::raster::paint {

// Each 8-bit channel of x times a/255, rounded to nearest.
inline std::uint32_t Mul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t rb = (x & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((x >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

inline std::uint32_t Premultiply(Rgba c) {
  const std::uint32_t straight = (std::uint32_t{255} << 24) | (std::uint32_t{c.r} << 16) |
                                 (std::uint32_t{c.g} << 8) | c.b;
  return (Mul(straight, c.a) & 0x00FFFFFFu) | (std::uint32_t{c.a} << 24);
}

// Source-over of premultiplied colours through coverage c (0..255).
inline std::uint32_t Over(std::uint32_t dst, std::uint32_t src) { return src + Mul(dst, 255 - (src >> 24)); }

inline void BlendConst(std::uint32_t* d, const std::uint32_t* src, int len, std::uint32_t c) {
  if (c == 255) {
    for (int i = 0; i < len; ++i) {
      const std::uint32_t s = src[i];
      if ((s >> 24) == 255)
        d[i] = s;
      else if (s)
        d[i] = Over(d[i], s);
    }
  } else {
    for (int i = 0; i < len; ++i) {
      const std::uint32_t s = Mul(src[i], c);
      if (s) d[i] = Over(d[i], s);
    }
  }
}

inline void BlendMask(std::uint32_t* d, const std::uint32_t* src, int len, const std::uint8_t* cov) {
  for (int i = 0; i < len; ++i) {
    const std::uint32_t c = cov[i];
    if (!c) continue;
    const std::uint32_t s = c == 255 ? src[i] : Mul(src[i], c);
    if ((s >> 24) == 255)
      d[i] = s;
    else if (s)
      d[i] = Over(d[i], s);
  }
}

// A gradient paint made ready for one fill: its 256-entry colour table and
// the map from device pixels to the gradient square scaled to [-1, 1].
class Gradient {
 public:
  enum class Status { Nothing, Flat, Shaded };
  // Flat: the gradient square collapsed (or there is one colour); paint
  // flatColor instead. Nothing: there is nothing to paint.
  Status Build(const Paint& paint);
  // Premultiplied colours of `len` pixels from (x + skip, y) rightwards, as
  // shading a run that starts at x gives them (steps count from x).
  void Shade(std::uint32_t* out, int x, int y, int len, int skip = 0) const;

  std::uint32_t flatColor = 0;
  std::array<std::uint32_t, 256> lut{};

 private:
  template <class Plain>
  void BuildBlendedTable(const Paint& paint, Plain plain);
  template <int B>
  void ShadeSpread(std::uint32_t* out, int len, double u, double v, int skip) const;

  Paint::Kind kind_ = Paint::Kind::Linear;
  Spread spread_ = Spread::Pad;
  bool blend_ = true;
  bool linearLight_ = false;  // neighbouring entries mix in linear light
  float focal_ = 0;
  // u = ux*x + uy*y + u0, v likewise, at pixel centres.
  double ux_ = 0, uy_ = 0, u0_ = 0, vx_ = 0, vy_ = 0, v0_ = 0;
};

// A bitmap paint made ready for one fill: the map from device pixel
// centres to image space, in 32.32 fixed point steps along a row.
class BitmapShader {
 public:
  // False when there is nothing to paint: no pixels, or an image space
  // collapsed to nothing on the device.
  bool Build(const Paint& paint);
  void Shade(std::uint32_t* out, int x, int y, int len) const;

 private:
  Texture image_;
  bool repeat_ = false, smooth_ = false, transform_ = false;
  ColorTransform cx_;
  double ux_ = 0, uy_ = 0, u0_ = 0, vx_ = 0, vy_ = 0, v0_ = 0;
};

}  // namespace swf::raster::paint
