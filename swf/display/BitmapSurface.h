#pragma once
// Pixels drawn by script (BitmapData): premultiplied 0xAARRGGBB like the
// canvas, so the renderer paints them as they are. Shared between the
// script object and the clips it is attached to.
#include <cstdint>
#include <vector>

#include "swf/format/Types.h"
#include "swf/raster/Raster.h"
#include "swf/render/filters/Filters.h"

namespace swf {

struct BitmapSurface {
  int width = 0, height = 0;
  bool transparent = true;
  std::vector<std::uint32_t> pixels;  // empty once disposed
  std::uint32_t revision = 0;         // raised by every change, for redraws

  bool Valid() const { return !pixels.empty(); }
  std::size_t Bytes() const { return pixels.size() * sizeof(std::uint32_t); }
  raster::IntRect Bounds() const { return {0, 0, width, height}; }
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  const std::uint32_t* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

namespace bitmap {

// Straight 0xAARRGGBB to the stored form and back. The stored channels
// keep only colour times alpha, so colours under partial alpha come back
// rounded down.
std::uint32_t Premultiply(std::uint32_t argb);
std::uint32_t Unpremultiply(std::uint32_t stored);
// What a surface stores for a straight colour (opaque ones ignore alpha).
std::uint32_t Store(const BitmapSurface& s, std::uint32_t argb);

void Fill(BitmapSurface& s, raster::IntRect r, std::uint32_t argb);

// Copies src's rectangle to (dx, dy). With mergeAlpha the source is laid
// over the destination; otherwise it replaces it. An alpha bitmap, read
// from (ax, ay) on for the rectangle's top left, scales the source's alpha.
void CopyPixels(BitmapSurface& dst, const BitmapSurface& src, raster::IntRect r, int dx, int dy,
                const BitmapSurface* alpha, int ax, int ay, bool mergeAlpha);

// Channel bits: 1 red, 2 green, 4 blue, 8 alpha.
void CopyChannel(BitmapSurface& dst, const BitmapSurface& src, raster::IntRect r, int dx, int dy, int srcChannel,
                 int dstChannel);

// channel' = channel * mul + add on straight colour, per r, g, b, a.
struct ColorMatrix {
  double mul[4] = {1, 1, 1, 1};
  double add[4] = {0, 0, 0, 0};
};
void ColorTransform(BitmapSurface& s, raster::IntRect r, const ColorMatrix& m);

// Random values in [low, high] for the channels chosen (bits as above);
// grey puts one value in red, green and blue. The same seed gives the same picture.
void Noise(BitmapSurface& s, int seed, int low, int high, int channels, bool grey);

struct PerlinOptions {
  double baseX = 1, baseY = 1;
  int octaves = 1;
  int seed = 0;
  bool stitch = false, fractal = false, grey = false;
  int channels = 7;
  std::vector<std::pair<double, double>> offsets;  // per octave, pixels
};
void PerlinNoise(BitmapSurface& s, const PerlinOptions& o);

// Tests src's pixels (straight colour, masked) against `value` with the
// operation ("<", "<=", ">", ">=", "==", "!="); those that pass take
// `color`, the others src's pixel when copySource. Returns how many passed,
// or -1 for an unknown operation.
int Threshold(BitmapSurface& dst, const BitmapSurface& src, raster::IntRect r, int dx, int dy, const char* op,
              std::uint32_t value, std::uint32_t color, std::uint32_t mask, bool copySource);

// Fills the 4-connected area of the colour found at (x, y).
void FloodFill(BitmapSurface& s, int x, int y, std::uint32_t argb);

// Moves the picture by (dx, dy); what is uncovered keeps its old pixels.
void Scroll(BitmapSurface& s, int dx, int dy);

// Filters src's rectangle, the pixels around it taken as clear, with the
// code the renderer uses at one device pixel per pixel, and writes the
// result to (dx, dy) on dst, replacing what was there: the rectangle grown
// by the filter's reach, so a blur or a shadow spills past it. src may be
// dst. Blur and convolution work is taken from `work`. Returns 0, or -1
// when a surface is disposed or the picture would pass the size limit.
int ApplyFilter(BitmapSurface& dst, const BitmapSurface& src, raster::IntRect r, int dx, int dy, const Filter& f,
                filters::Work& work);

}  // namespace bitmap
}  // namespace swf
