#include "swf/render/BitmapFill.h"

#include <algorithm>

namespace swf {

bool MakeBitmapPaint(const FillStyle& f, const Matrix& m, const CxForm& cx, const Movie& movie,
                     raster::Paint& p) {
  if (f.surface) {
    // A script's pixels as they are now; a disposed bitmap fills nothing.
    if (!f.surface->Valid()) return false;
    p.image = {f.surface->pixels.data(), f.surface->width, f.surface->height};
  } else {
    const Character* c = movie.Find(f.bitmapId);
    if (!c || c->kind != Character::Kind::Bitmap || !c->bitmap || c->bitmap->pixels.empty()) return false;
    const media::Bitmap& bmp = *c->bitmap;
    p.image = {bmp.pixels.data(), bmp.width, bmp.height};
  }
  p.kind = raster::Paint::Kind::Bitmap;
  // The fill matrix maps image pixels to shape twips.
  const Matrix d = m * f.matrix;
  auto pin = [](double v) { return static_cast<float>(v == v ? std::clamp(v, -1e7, 1e7) : 0.0); };
  p.imageToDevice = {pin(d.a), pin(d.b), pin(d.c), pin(d.d), pin(d.tx), pin(d.ty)};
  p.repeat = f.type == FillStyle::RepeatingBitmap || f.type == FillStyle::NonSmoothedRepeatingBitmap;
  // The fill type alone decides: the reference player smooths these fills
  // at low quality too.
  p.smooth = f.type == FillStyle::RepeatingBitmap || f.type == FillStyle::ClippedBitmap;
  if (!cx.IsIdentity()) {
    p.transformColors = true;
    p.colorTransform = {{cx.rMul, cx.gMul, cx.bMul, cx.aMul}, {cx.rAdd, cx.gAdd, cx.bAdd, cx.aAdd}};
  }
  return true;
}

void PaintSurface(raster::Canvas& canvas, const BitmapSurface& surface, const Matrix& m, const CxForm& cx,
                  bool smooth, bool antialias) {
  if (!surface.Valid()) return;
  auto pin = [](double v) { return static_cast<float>(v == v ? std::clamp(v, -1e7, 1e7) : 0.0); };
  raster::Paint p;
  p.kind = raster::Paint::Kind::Bitmap;
  p.image = {surface.pixels.data(), surface.width, surface.height};
  p.imageToDevice = {pin(m.a), pin(m.b), pin(m.c), pin(m.d), pin(m.tx), pin(m.ty)};
  p.smooth = smooth;
  if (!cx.IsIdentity()) {
    p.transformColors = true;
    p.colorTransform = {{cx.rMul, cx.gMul, cx.bMul, cx.aMul}, {cx.rAdd, cx.gAdd, cx.bAdd, cx.aAdd}};
  }
  raster::Path path;
  auto corner = [&](double x, double y) {
    return raster::Point{pin(m.a * x + m.c * y + m.tx), pin(m.b * x + m.d * y + m.ty)};
  };
  const double w = surface.width, h = surface.height;
  path.MoveTo(corner(0, 0));
  path.LineTo(corner(w, 0));
  path.LineTo(corner(w, h));
  path.LineTo(corner(0, h));
  path.LineTo(corner(0, 0));
  canvas.Fill(path, p, raster::FillRule::NonZero, antialias);
}

}  // namespace swf
