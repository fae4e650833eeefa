#include "swf/render/BitmapFill.h"

#include <algorithm>

namespace swf {

bool MakeBitmapPaint(const FillStyle& f, const Matrix& m, const CxForm& cx, const Movie& movie,
                     raster::Paint& p) {
  const Character* c = movie.Find(f.bitmapId);
  if (!c || c->kind != Character::Kind::Bitmap || !c->bitmap || c->bitmap->pixels.empty()) return false;
  const media::Bitmap& bmp = *c->bitmap;
  p.kind = raster::Paint::Kind::Bitmap;
  p.image = {bmp.pixels.data(), bmp.width, bmp.height};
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

}  // namespace swf
