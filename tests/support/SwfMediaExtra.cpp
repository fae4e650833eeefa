#include "tests/support/SwfMediaExtra.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace swf::test {

namespace {

void WriteMorphFill(BitWriter& w, const FillStyle& a, const FillStyle& b) {
  w.U8(a.type);
  if (a.type == FillStyle::Solid) {
    WriteRgba(w, a.color);
    WriteRgba(w, b.color);
  } else if (a.IsGradient()) {
    WriteMatrix(w, a.matrix);
    WriteMatrix(w, b.matrix);
    const std::size_t n = std::min(a.gradient.records.size(), b.gradient.records.size());
    w.U8(static_cast<std::uint8_t>((a.gradient.spread << 6) | (a.gradient.interpolation << 4) | (n & 15)));
    for (std::size_t i = 0; i < n; ++i) {
      w.U8(a.gradient.records[i].ratio);
      WriteRgba(w, a.gradient.records[i].color);
      w.U8(b.gradient.records[i].ratio);
      WriteRgba(w, b.gradient.records[i].color);
    }
    if (a.type == FillStyle::Focal) {
      w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(a.gradient.focal * 256))));
      w.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(b.gradient.focal * 256))));
    }
  } else {
    w.U16(a.bitmapId);
    WriteMatrix(w, a.matrix);
    WriteMatrix(w, b.matrix);
  }
}

void WriteMorphLine(BitWriter& w, int version, const LineStyle& a, const LineStyle& b) {
  w.U16(a.width);
  w.U16(b.width);
  if (version < 2) {
    WriteRgba(w, a.color);
    WriteRgba(w, b.color);
    return;
  }
  w.Bits(a.startCap, 2);
  w.Bits(a.join, 2);
  w.Bits(a.fill.has_value(), 1);
  w.Bits(a.noHScale, 1);
  w.Bits(a.noVScale, 1);
  w.Bits(a.pixelHinting, 1);
  w.Bits(0, 5);
  w.Bits(a.noClose, 1);
  w.Bits(a.endCap, 2);
  w.Align();
  if (a.join == 2) w.U16(static_cast<std::uint16_t>(std::lround(a.miterLimit * 256)));
  if (a.fill && b.fill) {
    WriteMorphFill(w, *a.fill, *b.fill);
  } else {
    WriteRgba(w, a.color);
    WriteRgba(w, b.color);
  }
}

void Count(BitWriter& w, std::size_t n) {
  if (n >= 0xFF) {
    w.U8(0xFF);
    w.U16(static_cast<std::uint16_t>(n));
  } else {
    w.U8(static_cast<std::uint8_t>(n));
  }
}

void StbSink(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

}  // namespace

void WriteMorphShape(BitWriter& w, const MorphShape& m) {
  w.U16(m.id);
  WriteRect(w, m.startBounds);
  WriteRect(w, m.endBounds);
  if (m.version >= 2) {
    WriteRect(w, m.startEdgeBounds);
    WriteRect(w, m.endEdgeBounds);
    w.U8(m.flags2);
  }
  BitWriter body;
  Count(body, m.startFills.size());
  for (std::size_t i = 0; i < m.startFills.size(); ++i) WriteMorphFill(body, m.startFills[i], m.endFills[i]);
  Count(body, m.startLines.size());
  for (std::size_t i = 0; i < m.startLines.size(); ++i)
    WriteMorphLine(body, m.version, m.startLines[i], m.endLines[i]);
  const unsigned fillBits = UBitsFor(static_cast<std::uint32_t>(m.startFills.size()));
  const unsigned lineBits = UBitsFor(static_cast<std::uint32_t>(m.startLines.size()));
  body.Bits(fillBits, 4);
  body.Bits(lineBits, 4);
  WriteShapeRecords(body, 1, m.startEdges, fillBits, lineBits);
  const std::vector<std::uint8_t> start = body.Take();
  w.U32(static_cast<std::uint32_t>(start.size()));  // offset of the end edges
  w.Bytes(start);
  w.Bits(0, 4);
  w.Bits(0, 4);
  WriteShapeRecords(w, 1, m.endEdges, 0, 0);
}

MovieWriter& DefineMorphShape(MovieWriter& m, const MorphShape& s) {
  BitWriter w;
  WriteMorphShape(w, s);
  auto bytes = w.Take();
  m.Tag(s.version >= 2 ? 84 : 46, bytes, true);
  return m;
}

MorphShape MakeMorph(std::uint16_t id, const Shape& start, const Shape& end, int version) {
  MorphShape m;
  m.id = id;
  m.version = version;
  m.startBounds = m.startEdgeBounds = start.bounds;
  m.endBounds = m.endEdgeBounds = end.bounds;
  m.startFills = start.fills;
  m.endFills = end.fills;
  m.startLines = start.lines;
  m.endLines = end.lines;
  m.startEdges = start.records;
  for (const ShapeRecord& r : end.records) {
    if (r.kind != ShapeRecord::Kind::StyleChange) {
      m.endEdges.push_back(r);
    } else if (r.hasMove) {
      ShapeRecord move;
      move.kind = ShapeRecord::Kind::StyleChange;
      move.hasMove = true;
      move.moveX = r.moveX;
      move.moveY = r.moveY;
      m.endEdges.push_back(move);
    }
  }
  return m;
}

std::vector<std::uint8_t> Zlib(std::span<const std::uint8_t> raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(size);
  if (compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
    throw std::runtime_error("zlib compress failed");
  out.resize(size);
  return out;
}

MovieWriter& DefineBitsLossless(MovieWriter& m, std::uint16_t id, int version, int format, int width, int height,
                                std::span<const std::uint8_t> raw, int paletteSize) {
  BitWriter w;
  w.U16(id);
  w.U8(static_cast<std::uint8_t>(format));
  w.U16(static_cast<std::uint16_t>(width));
  w.U16(static_cast<std::uint16_t>(height));
  if (format == 3) w.U8(static_cast<std::uint8_t>(paletteSize));
  w.Bytes(Zlib(raw));
  auto bytes = w.Take();
  m.Tag(version >= 2 ? 36 : 20, bytes, true);
  return m;
}

MovieWriter& JpegTables(MovieWriter& m, std::span<const std::uint8_t> tables) {
  m.Tag(8, tables, true);
  return m;
}

MovieWriter& DefineBits(MovieWriter& m, std::uint16_t id, std::span<const std::uint8_t> image) {
  BitWriter w;
  w.U16(id);
  w.Bytes(image);
  auto bytes = w.Take();
  m.Tag(6, bytes, true);
  return m;
}

MovieWriter& DefineBitsJpeg2(MovieWriter& m, std::uint16_t id, std::span<const std::uint8_t> data) {
  BitWriter w;
  w.U16(id);
  w.Bytes(data);
  auto bytes = w.Take();
  m.Tag(21, bytes, true);
  return m;
}

MovieWriter& DefineBitsJpeg3(MovieWriter& m, std::uint16_t id, std::span<const std::uint8_t> data,
                             std::span<const std::uint8_t> alpha, int version, std::uint16_t deblock) {
  BitWriter w;
  w.U16(id);
  w.U32(static_cast<std::uint32_t>(data.size()));
  if (version >= 4) w.U16(deblock);
  w.Bytes(data);
  if (!alpha.empty()) w.Bytes(Zlib(alpha));
  auto bytes = w.Take();
  m.Tag(version >= 4 ? 90 : 35, bytes, true);
  return m;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, std::span<const std::uint8_t> rgb, int quality) {
  std::vector<std::uint8_t> out;
  if (!stbi_write_jpg_to_func(StbSink, &out, width, height, 3, rgb.data(), quality))
    throw std::runtime_error("JPEG encoding failed");
  return out;
}

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba) {
  std::vector<std::uint8_t> out;
  if (!stbi_write_png_to_func(StbSink, &out, width, height, 4, rgba.data(), width * 4))
    throw std::runtime_error("PNG encoding failed");
  return out;
}

void SplitJpegTables(std::span<const std::uint8_t> jpeg, std::vector<std::uint8_t>& tables,
                     std::vector<std::uint8_t>& image) {
  tables = {0xFF, 0xD8};
  image = {0xFF, 0xD8};
  std::size_t i = 2;  // past the start marker
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF) {
    const std::uint8_t marker = jpeg[i + 1];
    if (marker == 0xDA) break;  // the scan runs to the end
    const std::size_t len = (static_cast<std::size_t>(jpeg[i + 2]) << 8) | jpeg[i + 3];
    auto& to = (marker == 0xDB || marker == 0xC4) ? tables : image;
    to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i),
              jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + len));
    i += 2 + len;
  }
  image.insert(image.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
  tables.push_back(0xFF);
  tables.push_back(0xD9);
}

FillStyle BitmapFill(std::uint16_t bitmapId, const Matrix& m, std::uint8_t type) {
  FillStyle f;
  f.type = type;
  f.bitmapId = bitmapId;
  f.matrix = m;
  return f;
}

}  // namespace swf::test
