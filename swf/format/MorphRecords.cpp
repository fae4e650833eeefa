// Morph shapes: paired fill and line styles, start and end edges.
#include <string>

#include "swf/format/Records.h"

namespace swf {

namespace {

void ReadMorphFill(Reader& r, FillStyle& a, FillStyle& b) {
  a.type = b.type = r.U8();
  switch (a.type) {
    case FillStyle::Solid:
      a.color = ReadRgba(r);
      b.color = ReadRgba(r);
      return;
    case FillStyle::Linear:
    case FillStyle::Radial:
    case FillStyle::Focal: {
      a.matrix = ReadMatrix(r);
      b.matrix = ReadMatrix(r);
      const std::uint8_t head = r.U8();
      a.gradient.spread = b.gradient.spread = head >> 6;
      a.gradient.interpolation = b.gradient.interpolation = (head >> 4) & 3;
      for (unsigned i = 0, n = head & 15; i < n; ++i) {
        GradientRecord ra, rb;
        ra.ratio = r.U8();
        ra.color = ReadRgba(r);
        rb.ratio = r.U8();
        rb.color = ReadRgba(r);
        a.gradient.records.push_back(ra);
        b.gradient.records.push_back(rb);
      }
      if (a.type == FillStyle::Focal) {
        a.gradient.focal = r.Fixed8();
        b.gradient.focal = r.Fixed8();
      }
      return;
    }
    case FillStyle::RepeatingBitmap:
    case FillStyle::ClippedBitmap:
    case FillStyle::NonSmoothedRepeatingBitmap:
    case FillStyle::NonSmoothedClippedBitmap:
      a.bitmapId = b.bitmapId = r.U16();
      a.matrix = ReadMatrix(r);
      b.matrix = ReadMatrix(r);
      return;
    default:
      throw Error("Unknown morph fill style type " + std::to_string(a.type));
  }
}

void ReadMorphLine(Reader& r, int version, LineStyle& a, LineStyle& b) {
  a.width = r.U16();
  b.width = r.U16();
  if (version < 2) {
    a.color = ReadRgba(r);
    b.color = ReadRgba(r);
    return;
  }
  a.startCap = static_cast<std::uint8_t>(r.Bits(2));
  a.join = static_cast<std::uint8_t>(r.Bits(2));
  const bool hasFill = r.Bits(1);
  a.noHScale = r.Bits(1);
  a.noVScale = r.Bits(1);
  a.pixelHinting = r.Bits(1);
  r.Bits(5);
  a.noClose = r.Bits(1);
  a.endCap = static_cast<std::uint8_t>(r.Bits(2));
  r.Align();
  if (a.join == 2) a.miterLimit = r.U16() / 256.0;
  const std::uint16_t width = b.width;
  b = a;
  b.width = width;
  if (hasFill) {
    FillStyle fa, fb;
    ReadMorphFill(r, fa, fb);
    if (fa.type == FillStyle::Solid) {
      a.color = fa.color;
      b.color = fb.color;
    }
    a.fill = std::move(fa);
    b.fill = std::move(fb);
  } else {
    a.color = ReadRgba(r);
    b.color = ReadRgba(r);
  }
}

}  // namespace

MorphShape ReadMorphShape(Reader& r, int version) {
  MorphShape m;
  m.version = version;
  m.id = r.U16();
  m.startBounds = ReadRect(r);
  m.endBounds = ReadRect(r);
  if (version >= 2) {
    m.startEdgeBounds = ReadRect(r);
    m.endEdgeBounds = ReadRect(r);
    m.flags2 = r.U8();
  }
  const std::uint32_t offset = r.U32();
  const std::size_t base = r.Pos();
  unsigned n = r.U8();
  if (n == 0xFF) n = r.U16();
  m.startFills.resize(n);
  m.endFills.resize(n);
  for (unsigned i = 0; i < n; ++i) ReadMorphFill(r, m.startFills[i], m.endFills[i]);
  n = r.U8();
  if (n == 0xFF) n = r.U16();
  m.startLines.resize(n);
  m.endLines.resize(n);
  for (unsigned i = 0; i < n; ++i) ReadMorphLine(r, version, m.startLines[i], m.endLines[i]);
  // Morph edges are read with the richest record set; new styles never
  // appear in them.
  unsigned fillBits = r.Bits(4), lineBits = r.Bits(4);
  ReadShapeRecords(r, 1, fillBits, lineBits, m.startEdges);
  // The end edges start where the offset says; some writers get it wrong,
  // and then they follow the start edges.
  Reader end = r;
  if (offset >= r.Pos() - base && offset < r.Size() - base) end = Reader(r.Data() + base + offset, r.Size() - base - offset);
  end.Align();
  fillBits = end.Bits(4);
  lineBits = end.Bits(4);
  ReadShapeRecords(end, 1, fillBits, lineBits, m.endEdges);
  return m;
}

}  // namespace swf
