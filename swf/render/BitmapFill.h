#pragma once
// Bitmap fill styles as rasterizer paints.
#include "swf/format/Movie.h"
#include "swf/raster/Raster.h"

namespace swf {

// The paint for a bitmap fill drawn with `m` (shape twips to device) and
// colour transform `cx`; false when the bitmap is missing or has no pixels.
// Smoothed fill types are sampled bilinearly at every quality, the others
// take the nearest pixel.
bool MakeBitmapPaint(const FillStyle& f, const Matrix& m, const CxForm& cx, const Movie& movie,
                     raster::Paint& p);

}  // namespace swf
