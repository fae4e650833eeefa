#pragma once
// Bitmap fill styles as rasterizer paints.
#include "swf/format/Movie.h"
#include "swf/raster/Raster.h"

namespace swf {

// The paint for a bitmap fill drawn with `m` (shape twips to device) and
// colour transform `cx`; false when the bitmap is missing or has no pixels.
// Smoothing is only done when the fill type asks for it and `smoothAllowed`
// (high quality).
bool MakeBitmapPaint(const FillStyle& f, const Matrix& m, const CxForm& cx, const Movie& movie,
                     bool smoothAllowed, raster::Paint& p);

}  // namespace swf
