// Lossless bitmaps: zlib pixel data behind a palette, 15, 24 or 32 bits.
#include <algorithm>
#include <string>

#include <zlib.h>

#include "swf/Error.h"
#include "swf/Limits.h"
#include "swf/media/Bitmap.h"

namespace swf::media {

void CheckBitmapSize(long long width, long long height) {
  if (width <= 0 || height <= 0) throw Error("Bitmap has no pixels");
  if (width > limits::kMaxBitmapSide || height > limits::kMaxBitmapSide ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > limits::kMaxBitmapPixels)
    throw Error("Bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
}

std::vector<std::uint8_t> InflateExactly(std::span<const std::uint8_t> zlibData, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw Error("Cannot start decompression");
  zs.next_in = const_cast<Bytef*>(zlibData.data());
  std::size_t inLeft = zlibData.size();
  std::size_t produced = 0;
  int rc = Z_OK;
  // In steps: avail_in and avail_out are 32-bit.
  while (produced < size && rc == Z_OK) {
    const uInt inStep = static_cast<uInt>(std::min<std::size_t>(inLeft, 1u << 30));
    zs.avail_in = inStep;
    zs.next_out = out.data() + produced;
    const uInt outStep = static_cast<uInt>(std::min<std::size_t>(size - produced, 1u << 30));
    zs.avail_out = outStep;
    rc = inflate(&zs, Z_NO_FLUSH);
    inLeft -= inStep - zs.avail_in;
    produced += outStep - zs.avail_out;
    if (rc == Z_BUF_ERROR && inLeft > 0 && produced < size) rc = Z_OK;
  }
  inflateEnd(&zs);
  if (produced < size) throw Error("Bitmap data is damaged or too short");
  return out;
}

Bitmap DecodeLossless(int version, int format, int width, int height, int paletteSize,
                      std::span<const std::uint8_t> zlibData) {
  CheckBitmapSize(width, height);
  const bool alpha = version >= 2;
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  Bitmap bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.pixels.resize(w * h);
  // Premultiplied channels may not exceed alpha: pinned, so blending stays in range.
  auto argb = [](std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
  };
  switch (format) {
    case 3: {
      const std::size_t entries = static_cast<std::size_t>(paletteSize) + 1;
      const std::size_t entryBytes = alpha ? 4 : 3;
      const std::size_t row = (w + 3) & ~std::size_t{3};
      const std::vector<std::uint8_t> data = InflateExactly(zlibData, entries * entryBytes + row * h);
      std::vector<std::uint32_t> palette(256, 0);  // indexes past the table: transparent
      for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* e = &data[i * entryBytes];
        palette[i] = alpha ? argb(e[3], e[0], e[1], e[2]) : argb(255, e[0], e[1], e[2]);
      }
      const std::uint8_t* px = data.data() + entries * entryBytes;
      for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) bmp.pixels[y * w + x] = palette[px[y * row + x]];
      return bmp;
    }
    case 4: {
      if (alpha) throw Error("15-bit bitmaps have no alpha form");
      const std::size_t row = (w * 2 + 3) & ~std::size_t{3};
      const std::vector<std::uint8_t> data = InflateExactly(zlibData, row * h);
      auto five = [](std::uint32_t v) { return (v << 3) | (v >> 2); };
      for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
          const std::uint32_t v = (std::uint32_t{data[y * row + x * 2]} << 8) | data[y * row + x * 2 + 1];
          bmp.pixels[y * w + x] = argb(255, five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
        }
      return bmp;
    }
    case 5: {
      const std::vector<std::uint8_t> data = InflateExactly(zlibData, w * h * 4);
      for (std::size_t i = 0; i < w * h; ++i) {
        const std::uint8_t* p = &data[i * 4];
        bmp.pixels[i] = argb(alpha ? p[0] : 255, p[1], p[2], p[3]);
      }
      return bmp;
    }
    default:
      throw Error("Unknown lossless bitmap format " + std::to_string(format));
  }
}

}  // namespace swf::media
