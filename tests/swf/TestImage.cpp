/*
 * Renders a player into a fresh pixel buffer and turns it into straight-alpha RGBA bytes, reads
 * and writes PNGs in that same byte layout, and compares two such images channel by channel.
 * RenderImage and SavePng convert between the engine's packed premultiplied pixels and the rows of
 * bytes in Image. LoadPng returns an empty image on failure, and Compare treats an empty expected
 * image as a size mismatch.
 */
#include "TestImage.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "swf/Player.h"
#include "swf/Png.h"

namespace swf::test {

Image RenderImage(Player& p, int width, int height) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(width) * height);
  // The row stride equals the width, so pixel (x, y) sits at index y * width + x, the same order
  // Image uses.
  raster::Canvas canvas(px.data(), width, height, width);
  p.RedrawAll();  // a fresh buffer holds no earlier frame
  p.Render(canvas);
  Image img{width, height, {}};
  img.rgba.resize(px.size() * 4);
  for (std::size_t i = 0; i < px.size(); ++i) Unpremultiply(px[i], &img.rgba[i * 4]);
  return img;
}

Image LoadPng(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // Asking for four channels makes the buffer w * h * 4 bytes whatever the file stores, which the
  // copy below relies on.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return {};
  Image img{w, h, std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(data);
  return img;
}

bool SavePng(const Image& img, const std::string& path) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(img.width) * img.height);
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::uint8_t* c = &img.rgba[i * 4];
    // Back to premultiplied for the encoder; the images here are opaque.
    unsigned a = c[3];
    // Rounds to nearest: v = 255 with a = 128 gives (32640 + 127) / 255 = 128.
    auto pm = [a](unsigned v) { return (v * a + 127) / 255; };
    px[i] = (a << 24) | (pm(c[0]) << 16) | (pm(c[1]) << 8) | pm(c[2]);
  }
  auto png = EncodePng(px.data(), img.width, img.height, img.width);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(f);
}

Diff Compare(const Image& expected, const Image& actual, int tolerance) {
  Diff d;
  // An empty expected image never matches, so a missing or unreadable golden fails instead of
  // comparing nothing.
  d.sizeMatches = expected.width == actual.width && expected.height == actual.height && !expected.Empty();
  if (!d.sizeMatches) return d;
  for (std::size_t i = 0; i < expected.rgba.size(); ++i) {
    int diff = std::abs(int(expected.rgba[i]) - int(actual.rgba[i]));
    d.maxDiff = std::max(d.maxDiff, diff);
    // Counts channels, not pixels: one pixel off in all four channels adds four.
    if (diff > tolerance) ++d.outliers;
  }
  return d;
}

}  // namespace swf::test
