#pragma once
// A canvas over its own pixels, and the few path shapes the raster tests use.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "swf/raster/Raster.h"

namespace raster_test {

using namespace swf::raster;

struct Image {
  Image(int w, int h, std::uint32_t fill = 0) : pixels(static_cast<std::size_t>(w) * h, fill), canvas(pixels.data(), w, h, w) {}
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * canvas.Width() + x]; }
  int Alpha(int x, int y) const { return static_cast<int>(At(x, y) >> 24); }
  // Painted area in pixels, from the alpha of a canvas that started clear.
  double Area() const {
    double sum = 0;
    for (std::uint32_t p : pixels) sum += (p >> 24) / 255.0;
    return sum;
  }
  // Rightmost column holding any coverage, -1 if none.
  int RightmostColumn() const {
    int right = -1;
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x)
        if (Alpha(x, y) && x > right) right = x;
    return right;
  }
  std::vector<std::uint32_t> pixels;
  Canvas canvas;
};

inline Path Polyline(std::initializer_list<Point> pts) {
  Path p;
  bool first = true;
  for (Point q : pts) {
    if (first)
      p.MoveTo(q);
    else
      p.LineTo(q);
    first = false;
  }
  return p;
}

inline Path Polygon(std::initializer_list<Point> pts) {
  Path p = Polyline(pts);
  p.LineTo(*pts.begin());
  return p;
}

inline Path Rect(float x0, float y0, float x1, float y1) { return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

inline Paint SolidPaint(Rgba c) {
  Paint p;
  p.color = c;
  return p;
}

inline const Paint kWhite = SolidPaint({255, 255, 255, 255});

}  // namespace raster_test
