// Shapes: gradients, fill and line styles, edge records.
#include "swf/format/Records.h"

#include <algorithm>

namespace swf {

Gradient ReadGradient(Reader& r, int shapeVersion, bool focal) {
  Gradient g;
  std::uint8_t b = r.U8();
  g.spread = b >> 6;
  g.interpolation = (b >> 4) & 3;
  unsigned count = b & 15;
  for (unsigned i = 0; i < count; ++i) {
    GradientRecord rec;
    rec.ratio = r.U8();
    rec.color = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
    g.records.push_back(rec);
  }
  if (focal) g.focal = r.Fixed8();
  return g;
}

FillStyle ReadFillStyle(Reader& r, int shapeVersion) {
  FillStyle f;
  f.type = r.U8();
  switch (f.type) {
    case FillStyle::Solid:
      f.color = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
      break;
    case FillStyle::Linear:
    case FillStyle::Radial:
    case FillStyle::Focal:
      f.matrix = ReadMatrix(r);
      f.gradient = ReadGradient(r, shapeVersion, f.type == FillStyle::Focal);
      break;
    case FillStyle::RepeatingBitmap:
    case FillStyle::ClippedBitmap:
    case FillStyle::NonSmoothedRepeatingBitmap:
    case FillStyle::NonSmoothedClippedBitmap:
      f.bitmapId = r.U16();
      f.matrix = ReadMatrix(r);
      break;
    default:
      throw Error("Unknown fill style type " + std::to_string(f.type));
  }
  return f;
}

LineStyle ReadLineStyle(Reader& r, int shapeVersion) {
  LineStyle l;
  l.width = r.U16();
  if (shapeVersion < 4) {
    l.color = shapeVersion >= 3 ? ReadRgba(r) : ReadRgb(r);
    return l;
  }
  l.startCap = static_cast<std::uint8_t>(r.Bits(2));
  l.join = static_cast<std::uint8_t>(r.Bits(2));
  bool hasFill = r.Bits(1);
  l.noHScale = r.Bits(1);
  l.noVScale = r.Bits(1);
  l.pixelHinting = r.Bits(1);
  r.Bits(5);
  l.noClose = r.Bits(1);
  l.endCap = static_cast<std::uint8_t>(r.Bits(2));
  r.Align();
  if (l.join == 2) l.miterLimit = r.U16() / 256.0;
  if (hasFill) {
    l.fill = ReadFillStyle(r, shapeVersion);
    if (l.fill->type == FillStyle::Solid) l.color = l.fill->color;
  } else {
    l.color = ReadRgba(r);
  }
  return l;
}

static void ReadStyleArrays(Reader& r, int version, std::vector<FillStyle>& fills,
                            std::vector<LineStyle>& lines) {
  unsigned n = r.U8();
  if (n == 0xFF && version >= 2) n = r.U16();
  for (unsigned i = 0; i < n; ++i) fills.push_back(ReadFillStyle(r, version));
  n = r.U8();
  if (n == 0xFF) n = r.U16();
  for (unsigned i = 0; i < n; ++i) lines.push_back(ReadLineStyle(r, version));
}

void ReadShapeRecords(Reader& r, int version, unsigned fillBits, unsigned lineBits,
                      std::vector<ShapeRecord>& out) {
  r.Align();
  for (;;) {
    ShapeRecord rec;
    if (r.Bits(1) == 0) {
      unsigned flags = r.Bits(5);
      if (flags == 0) break;  // end of shape
      rec.kind = ShapeRecord::Kind::StyleChange;
      if (flags & 1) {
        unsigned n = r.Bits(5);
        rec.hasMove = true;
        rec.moveX = r.SBits(n);
        rec.moveY = r.SBits(n);
      }
      if (flags & 2) rec.fill0 = r.Bits(fillBits);
      if (flags & 4) rec.fill1 = r.Bits(fillBits);
      if (flags & 8) rec.line = r.Bits(lineBits);
      if ((flags & 16) && version >= 2) {
        rec.hasNewStyles = true;
        r.Align();
        ReadStyleArrays(r, version, rec.newFills, rec.newLines);
        fillBits = r.Bits(4);
        lineBits = r.Bits(4);
      }
    } else if (r.Bits(1) == 1) {
      rec.kind = ShapeRecord::Kind::Straight;
      unsigned n = r.Bits(4) + 2;
      if (r.Bits(1)) {
        rec.dx = r.SBits(n);
        rec.dy = r.SBits(n);
      } else if (r.Bits(1)) {
        rec.dy = r.SBits(n);
      } else {
        rec.dx = r.SBits(n);
      }
    } else {
      rec.kind = ShapeRecord::Kind::Curved;
      unsigned n = r.Bits(4) + 2;
      rec.cdx = r.SBits(n);
      rec.cdy = r.SBits(n);
      rec.dx = r.SBits(n);
      rec.dy = r.SBits(n);
    }
    out.push_back(std::move(rec));
  }
  r.Align();
}

Shape ReadShape(Reader& r, int version) {
  Shape s;
  s.version = version;
  s.id = r.U16();
  s.bounds = ReadRect(r);
  if (version >= 4) {
    s.edgeBounds = ReadRect(r);
    s.flags4 = r.U8();
  }
  ReadStyleArrays(r, version, s.fills, s.lines);
  unsigned fillBits = r.Bits(4);
  unsigned lineBits = r.Bits(4);
  ReadShapeRecords(r, version, fillBits, lineBits, s.records);
  return s;
}

}  // namespace swf
