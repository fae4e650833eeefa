#pragma once
// Fixture writers for bitmaps and morph shapes, mirroring the readers of
// swf/format (BitmapRecords, MorphRecords).
#include <cstdint>
#include <span>
#include <vector>

#include "tests/support/SwfWriter.h"

namespace swf::test {

void WriteMorphShape(BitWriter& w, const MorphShape& m);  // version from m.version
MovieWriter& DefineMorphShape(MovieWriter& m, const MorphShape& s);
// A morph from two shapes built alike: styles paired in order, the end
// shape's style changes reduced to its moves.
MorphShape MakeMorph(std::uint16_t id, const Shape& start, const Shape& end, int version = 1);

std::vector<std::uint8_t> Zlib(std::span<const std::uint8_t> raw);
// DefineBitsLossless (version 1) or 2 of `raw` pixel data, zlib-compressed
// here: the palette then the rows, padded as the format asks.
MovieWriter& DefineBitsLossless(MovieWriter& m, std::uint16_t id, int version, int format, int width, int height,
                                std::span<const std::uint8_t> raw, int paletteSize = 0);
MovieWriter& JpegTables(MovieWriter& m, std::span<const std::uint8_t> tables);
MovieWriter& DefineBits(MovieWriter& m, std::uint16_t id, std::span<const std::uint8_t> image);
MovieWriter& DefineBitsJpeg2(MovieWriter& m, std::uint16_t id, std::span<const std::uint8_t> data);
// DefineBitsJPEG3, or 4 with a deblocking value; `alpha` raw, one byte a pixel.
MovieWriter& DefineBitsJpeg3(MovieWriter& m, std::uint16_t id, std::span<const std::uint8_t> data,
                             std::span<const std::uint8_t> alpha, int version = 3, std::uint16_t deblock = 0);

// Baseline JPEG of RGB pixels.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, std::span<const std::uint8_t> rgb, int quality = 92);
// PNG of RGBA pixels.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba);
// A JPEG split as DefineBits and JPEGTables store it: the quantization and
// Huffman tables, and the rest; each between start and end markers.
void SplitJpegTables(std::span<const std::uint8_t> jpeg, std::vector<std::uint8_t>& tables,
                     std::vector<std::uint8_t>& image);

// Bitmap fill of a bitmap id: `m` maps image pixels to shape twips.
FillStyle BitmapFill(std::uint16_t bitmapId, const Matrix& m, std::uint8_t type = FillStyle::ClippedBitmap);

}  // namespace swf::test
