// Bitmap paints: image pixels looked up (nearest or bilinear) for each
// device pixel centre, wrapped or held at the edge outside the image.
#include <algorithm>
#include <cmath>

#include "swf/raster/RasterPaint.h"

namespace swf::raster::paint {

namespace {

constexpr int kFrac = 16;  // fixed-point fraction bits of image positions

// p + (q - p) * f / 256 on each premultiplied channel, f in 0..256.
inline std::uint32_t Lerp(std::uint32_t p, std::uint32_t q, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

inline int Wrap(std::int64_t i, int n) {
  const std::int64_t m = i % n;
  return static_cast<int>(m < 0 ? m + n : m);
}
inline int Hold(std::int64_t i, int n) { return static_cast<int>(std::clamp<std::int64_t>(i, 0, n - 1)); }

template <bool Repeat, bool Smooth>
void ShadeRow(const Texture& img, std::uint32_t* out, int len, std::int64_t u, std::int64_t du, std::int64_t v,
              std::int64_t dv) {
  const int w = img.width, h = img.height;
  for (int i = 0; i < len; ++i, u += du, v += dv) {
    const std::int64_t iu = u >> kFrac, iv = v >> kFrac;
    if constexpr (!Smooth) {
      const int x = Repeat ? Wrap(iu, w) : Hold(iu, w);
      const int y = Repeat ? Wrap(iv, h) : Hold(iv, h);
      out[i] = img.pixels[static_cast<std::size_t>(y) * w + x];
    } else {
      const int x0 = Repeat ? Wrap(iu, w) : Hold(iu, w), x1 = Repeat ? Wrap(iu + 1, w) : Hold(iu + 1, w);
      const int y0 = Repeat ? Wrap(iv, h) : Hold(iv, h), y1 = Repeat ? Wrap(iv + 1, h) : Hold(iv + 1, h);
      const std::uint32_t fu = static_cast<std::uint32_t>((u >> (kFrac - 8)) & 255);
      const std::uint32_t fv = static_cast<std::uint32_t>((v >> (kFrac - 8)) & 255);
      const std::uint32_t* r0 = img.pixels + static_cast<std::size_t>(y0) * w;
      const std::uint32_t* r1 = img.pixels + static_cast<std::size_t>(y1) * w;
      out[i] = Lerp(Lerp(r0[x0], r0[x1], fu), Lerp(r1[x0], r1[x1], fu), fv);
    }
  }
}

std::uint32_t Transform(std::uint32_t p, const ColorTransform& cx) {
  const int a = static_cast<int>(p >> 24);
  int ch[4] = {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255), a};
  for (int k = 0; k < 3; ++k) ch[k] = a ? std::min(255, (ch[k] * 255 + a / 2) / a) : 0;
  for (int k = 0; k < 4; ++k) ch[k] = std::clamp(ch[k] * cx.mul[k] / 256 + cx.add[k], 0, 255);
  return Premultiply({static_cast<std::uint8_t>(ch[0]), static_cast<std::uint8_t>(ch[1]),
                      static_cast<std::uint8_t>(ch[2]), static_cast<std::uint8_t>(ch[3])});
}

}  // namespace

bool BitmapShader::Build(const Paint& paint) {
  image_ = paint.image;
  if (!image_.pixels || image_.width <= 0 || image_.height <= 0) return false;
  const Affine& m = paint.imageToDevice;
  const double a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
  const double det = a * d - b * c;
  ux_ = d / det;
  uy_ = -c / det;
  u0_ = (c * ty - d * tx) / det;
  vx_ = -b / det;
  vy_ = a / det;
  v0_ = (b * tx - a * ty) / det;
  const bool finite = std::isfinite(ux_) && std::isfinite(uy_) && std::isfinite(u0_) && std::isfinite(vx_) &&
                      std::isfinite(vy_) && std::isfinite(v0_);
  if (!(std::fabs(det) > 1e-12) || !finite) return false;
  repeat_ = paint.repeat;
  smooth_ = paint.smooth;
  transform_ = paint.transformColors;
  cx_ = paint.colorTransform;
  return true;
}

void BitmapShader::Shade(std::uint32_t* out, int x, int y, int len) const {
  const double px = x + 0.5, py = y + 0.5;
  double u = ux_ * px + uy_ * py + u0_, v = vx_ * px + vy_ * py + v0_;
  if (smooth_) {
    // Bilinear weights are measured from pixel centres.
    u -= 0.5;
    v -= 0.5;
  }
  // Far outside the image positions are pinned; fixed point stays exact
  // within any real image and row.
  auto fixed = [](double f, double lim) {
    return static_cast<std::int64_t>(std::floor(std::clamp(f, -lim, lim) * (1 << kFrac)));
  };
  const std::int64_t fu = fixed(u, 1e9), fv = fixed(v, 1e9), du = fixed(ux_, 1e5), dv = fixed(vx_, 1e5);
  if (repeat_) {
    if (smooth_) ShadeRow<true, true>(image_, out, len, fu, du, fv, dv);
    else ShadeRow<true, false>(image_, out, len, fu, du, fv, dv);
  } else {
    if (smooth_) ShadeRow<false, true>(image_, out, len, fu, du, fv, dv);
    else ShadeRow<false, false>(image_, out, len, fu, du, fv, dv);
  }
  if (transform_)
    for (int i = 0; i < len; ++i) out[i] = Transform(out[i], cx_);
}

}  // namespace swf::raster::paint
