// JPEG, PNG and GIF payloads of the JPEG tags, decoded through stb_image
// (compiled into this file only, its functions kept private to it).
#include <algorithm>
#include <cstring>
#include <string>

#include <zlib.h>

#include "swf/Error.h"
#include "swf/Limits.h"
#include "swf/media/Bitmap.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace swf::media {

static_assert(limits::kMaxBitmapSide == 8192, "STBI_MAX_DIMENSIONS follows the limit");

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool IsPng(std::span<const std::uint8_t> d) {
  return d.size() >= 8 && std::memcmp(d.data(), kPngSignature, 8) == 0;
}
bool IsGif(std::span<const std::uint8_t> d) { return d.size() >= 4 && std::memcmp(d.data(), "GIF8", 4) == 0; }

// Appends the marker segments of `part` up to its scan; with `scan` set, the
// scan and everything after it too. Returns whether a scan was found.
bool CopySegments(std::span<const std::uint8_t> part, bool scan, std::vector<std::uint8_t>& out) {
  const std::size_t n = part.size();
  std::size_t i = 0;
  while (i + 1 < n) {
    if (part[i] != 0xFF) {  // stray byte between segments
      ++i;
      continue;
    }
    const std::uint8_t m = part[i + 1];
    // Fill bytes, start and end markers (the doubled ones movies carry),
    // and the markers that stand alone without a length.
    if (m == 0xFF) {
      ++i;
      continue;
    }
    if (m == 0xD8 || m == 0xD9 || m == 0x01 || m == 0x00 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    if (i + 4 > n) break;
    const std::size_t len = (static_cast<std::size_t>(part[i + 2]) << 8) | part[i + 3];
    if (len < 2 || i + 2 + len > n) break;
    if (m == 0xDA) {
      if (!scan) return false;
      out.insert(out.end(), part.begin() + static_cast<std::ptrdiff_t>(i), part.end());
      return true;
    }
    out.insert(out.end(), part.begin() + static_cast<std::ptrdiff_t>(i),
               part.begin() + static_cast<std::ptrdiff_t>(i + 2 + len));
    i += 2 + len;
  }
  return false;
}

// Huffman tables hold at most 256 codes. The decoder trusts the counts a
// table declares and would write past its tables for more, so a stream
// with such a table is refused before it gets there. Walks every segment,
// the ones between scans too.
void CheckHuffmanTables(std::span<const std::uint8_t> s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i + 1 < n) {
    const std::uint8_t m = s[i + 1];
    if (s[i] != 0xFF || m == 0xFF) {  // scan data or fill
      ++i;
      continue;
    }
    if (m == 0xD8 || m == 0xD9 || m == 0x01 || m == 0x00 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    if (i + 4 > n) return;
    const std::size_t len = (static_cast<std::size_t>(s[i + 2]) << 8) | s[i + 3];
    if (len < 2) return;
    const std::size_t end = std::min(n, i + 2 + len);
    if (m == 0xC4) {
      for (std::size_t t = i + 4; t + 17 <= end;) {
        std::size_t codes = 0;
        for (std::size_t k = 1; k <= 16; ++k) codes += s[t + k];
        if (codes > 256) throw Error("JPEG Huffman table holds more than 256 codes");
        t += 17 + codes;
      }
    }
    i = end;
  }
}

// A PNG's compressed rows may not inflate to more than its header allows:
// the decoder would otherwise grow its buffer as far as the bomb goes.
void CheckPngInflation(std::span<const std::uint8_t> png, int w, int h) {
  // Up to 8 bytes a pixel (16-bit RGBA) plus a filter byte a row.
  const std::uint64_t allowed = static_cast<std::uint64_t>(h) * (static_cast<std::uint64_t>(w) * 8 + 1) + 64;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw Error("Cannot start decompression");
  std::vector<std::uint8_t> scratch(64 * 1024);
  std::uint64_t produced = 0;
  std::size_t pos = 8;
  bool done = false;
  while (!done && pos + 12 <= png.size()) {
    const std::uint32_t len = (std::uint32_t{png[pos]} << 24) | (std::uint32_t{png[pos + 1]} << 16) |
                              (std::uint32_t{png[pos + 2]} << 8) | png[pos + 3];
    const bool idat = std::memcmp(png.data() + pos + 4, "IDAT", 4) == 0;
    if (len > png.size() - pos - 12) break;
    if (idat) {
      zs.next_in = const_cast<Bytef*>(png.data() + pos + 8);
      zs.avail_in = len;
      while (zs.avail_in > 0) {
        zs.next_out = scratch.data();
        zs.avail_out = static_cast<uInt>(scratch.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += scratch.size() - zs.avail_out;
        if (produced > allowed) {
          inflateEnd(&zs);
          throw Error("PNG image data inflates beyond its size");
        }
        if (rc == Z_STREAM_END) {
          done = true;
          break;
        }
        if (rc != Z_OK) {
          done = true;  // damaged: the decoder reports it
          break;
        }
      }
    }
    pos += 12 + len;
  }
  inflateEnd(&zs);
}

std::uint32_t Premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (std::uint32_t{a} << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

}  // namespace

std::vector<std::uint8_t> MendJpeg(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> image) {
  std::vector<std::uint8_t> out = {0xFF, 0xD8};
  out.reserve(tables.size() + image.size() + 4);
  CopySegments(tables, false, out);
  if (!CopySegments(image, true, out)) throw Error("JPEG data holds no image");
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

Bitmap DecodeImage(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> data,
                   std::span<const std::uint8_t> alpha) {
  const bool png = IsPng(data), gif = IsGif(data);
  std::vector<std::uint8_t> mended;
  std::span<const std::uint8_t> stream = data;
  if (!png && !gif) {
    mended = MendJpeg(tables, data);
    stream = mended;
    CheckHuffmanTables(stream);
  }
  if (stream.size() > static_cast<std::size_t>(INT32_MAX)) throw Error("Image data is too large");
  const int len = static_cast<int>(stream.size());
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(stream.data(), len, &w, &h, &comp))
    throw Error(std::string("Cannot read image: ") + stbi_failure_reason());
  CheckBitmapSize(w, h);
  if (png) CheckPngInflation(stream, w, h);
  unsigned char* rgba = stbi_load_from_memory(stream.data(), len, &w, &h, &comp, 4);
  if (!rgba) throw Error(std::string("Cannot decode image: ") + stbi_failure_reason());
  struct Free {
    unsigned char* p;
    ~Free() { stbi_image_free(p); }
  } holder{rgba};
  CheckBitmapSize(w, h);
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::vector<std::uint8_t> plane;
  // The alpha plane belongs to JPEG data only.
  if (!alpha.empty() && !png && !gif) plane = InflateExactly(alpha, count);
  Bitmap bmp;
  bmp.width = w;
  bmp.height = h;
  bmp.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = rgba + i * 4;
    if (plane.empty()) {
      bmp.pixels[i] = Premultiplied(p[0], p[1], p[2], p[3]);
    } else {
      // A JPEG beside an alpha plane holds colour already multiplied by
      // that alpha; compression noise may lift it above alpha, so pin it.
      const std::uint32_t a = plane[i];
      bmp.pixels[i] = (a << 24) | (std::min<std::uint32_t>(p[0], a) << 16) |
                      (std::min<std::uint32_t>(p[1], a) << 8) | std::min<std::uint32_t>(p[2], a);
    }
  }
  return bmp;
}

}  // namespace swf::media
