#pragma once
// Bitmap decoding: the JPEG, PNG and GIF payloads of the JPEG tags and the
// zlib pixel data of the lossless tags, to premultiplied 32-bit pixels.
// Bad data throws swf::Error; sizes are checked against swf/Limits.h before
// anything large is allocated.
#include <cstdint>
#include <span>
#include <vector>

namespace swf::media {

// Premultiplied pixels, 0xAARRGGBB, row-major, no padding.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// Throws unless width x height is a bitmap this player may hold.
void CheckBitmapSize(long long width, long long height);

// A JPEG stream as the movie stores it: its tables may sit apart (the
// movie's JPEGTables) and either part may carry stray start/end markers.
// Returns one well-formed stream: start marker, the tables' segments, the
// image's segments and scan data, end marker.
std::vector<std::uint8_t> MendJpeg(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> image);

// Decodes a JPEG (mended as above), PNG or GIF payload. `alpha`, when not
// empty, is the zlib-compressed alpha plane of a JPEG (one byte a pixel),
// whose colours are stored already multiplied by it;
// it is ignored for PNG and GIF, which carry their own.
Bitmap DecodeImage(std::span<const std::uint8_t> tables, std::span<const std::uint8_t> data,
                   std::span<const std::uint8_t> alpha = {});

// Lossless bitmaps: format 3 (palette), 4 (15-bit, version 1 only), 5 (24 or
// 32-bit). Version 2 carries alpha, stored premultiplied. Palette indexes
// beyond the table give transparent pixels.
Bitmap DecodeLossless(int version, int format, int width, int height, int paletteSize,
                      std::span<const std::uint8_t> zlibData);

// Inflates exactly `size` bytes; throws when the data holds fewer. Bytes
// beyond `size` are never produced, so a bomb costs no more than `size`.
std::vector<std::uint8_t> InflateExactly(std::span<const std::uint8_t> zlibData, std::size_t size);

}  // namespace swf::media
