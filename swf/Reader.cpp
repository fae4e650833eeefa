#include "swf/Reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace swf {

void Reader::Need(std::size_t n) const {
  if (n > size_ - pos_) throw Error("Movie data ends too early");
}

std::uint8_t Reader::U8() {
  Align();
  Need(1);
  return data_[pos_++];
}

std::uint16_t Reader::U16() {
  Align();
  Need(2);
  std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t Reader::U32() {
  Align();
  Need(4);
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

double Reader::Fixed8() { return S16() / 256.0; }
double Reader::Fixed16() { return S32() / 65536.0; }

float Reader::F32() { return std::bit_cast<float>(U32()); }

double Reader::F64() {
  std::uint64_t hi = U32();
  std::uint64_t lo = U32();
  return std::bit_cast<double>((hi << 32) | lo);
}

std::string Reader::String() {
  Align();
  const std::uint8_t* begin = data_ + pos_;
  const std::uint8_t* end = data_ + size_;
  const std::uint8_t* nul = std::find(begin, end, std::uint8_t{0});
  std::string s(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nul - begin));
  pos_ += s.size() + (nul != end ? 1 : 0);
  return s;
}

std::span<const std::uint8_t> Reader::Bytes(std::size_t n) {
  Align();
  Need(n);
  std::span<const std::uint8_t> s(data_ + pos_, n);
  pos_ += n;
  return s;
}

void Reader::Skip(std::size_t n) {
  Align();
  Need(n);
  pos_ += n;
}

Reader Reader::Sub(std::size_t n) {
  auto b = Bytes(n);
  return Reader(b.data(), b.size());
}

std::uint32_t Reader::Bits(unsigned n) {
  if (n > 32) throw Error("Bit field too wide");
  std::uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (bit_ == 0) {
      Need(1);
      cur_ = data_[pos_++];
      bit_ = 8;
    }
    --bit_;
    v = (v << 1) | ((cur_ >> bit_) & 1u);
  }
  return v;
}

std::int32_t Reader::SBits(unsigned n) {
  std::uint32_t v = Bits(n);
  if (n == 0) return 0;
  if (n < 32 && (v & (1u << (n - 1)))) v |= ~((1u << n) - 1);
  return static_cast<std::int32_t>(v);
}

double Reader::FBits(unsigned n) { return SBits(n) / 65536.0; }

Rect ReadRect(Reader& r) {
  r.Align();
  unsigned n = r.Bits(5);
  Rect rc;
  rc.xMin = r.SBits(n);
  rc.xMax = r.SBits(n);
  rc.yMin = r.SBits(n);
  rc.yMax = r.SBits(n);
  r.Align();
  return rc;
}

Matrix ReadMatrix(Reader& r) {
  r.Align();
  Matrix m;
  if (r.Bits(1)) {
    unsigned n = r.Bits(5);
    m.a = r.FBits(n);
    m.d = r.FBits(n);
  }
  if (r.Bits(1)) {
    unsigned n = r.Bits(5);
    m.b = r.FBits(n);
    m.c = r.FBits(n);
  }
  unsigned n = r.Bits(5);
  m.tx = r.SBits(n);
  m.ty = r.SBits(n);
  r.Align();
  return m;
}

CxForm ReadCxForm(Reader& r, bool withAlpha) {
  r.Align();
  CxForm cx;
  bool hasAdd = r.Bits(1);
  bool hasMul = r.Bits(1);
  unsigned n = r.Bits(4);
  auto field = [&] { return static_cast<std::int16_t>(r.SBits(n)); };
  if (hasMul) {
    cx.rMul = field();
    cx.gMul = field();
    cx.bMul = field();
    if (withAlpha) cx.aMul = field();
  }
  if (hasAdd) {
    cx.rAdd = field();
    cx.gAdd = field();
    cx.bAdd = field();
    if (withAlpha) cx.aAdd = field();
  }
  r.Align();
  return cx;
}

Rgba ReadRgb(Reader& r) {
  Rgba c;
  c.r = r.U8();
  c.g = r.U8();
  c.b = r.U8();
  return c;
}

Rgba ReadRgba(Reader& r) {
  Rgba c = ReadRgb(r);
  c.a = r.U8();
  return c;
}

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

// Surface filters are not drawn; their sizes let the fields after them be read.
static void SkipFilters(Reader& r) {
  unsigned count = r.U8();
  for (unsigned i = 0; i < count; ++i) {
    unsigned id = r.U8();
    switch (id) {
      case 0: r.Skip(23); break;  // drop shadow
      case 1: r.Skip(9); break;   // blur
      case 2: r.Skip(15); break;  // glow
      case 3: r.Skip(27); break;  // bevel
      case 4:                     // gradient glow
      case 7: {                   // gradient bevel
        unsigned colors = r.U8();
        r.Skip(colors * 5 + 19);
        break;
      }
      case 5: {  // convolution
        unsigned x = r.U8(), y = r.U8();
        r.Skip(8 + 4u * x * y + 5);
        break;
      }
      case 6: r.Skip(80); break;  // colour matrix
      default: throw Error("Unknown filter type " + std::to_string(id));
    }
  }
}

PlaceObject ReadPlaceObject(Reader& r, int version) {
  PlaceObject p;
  p.version = version;
  if (version == 1) {
    p.characterId = r.U16();
    p.depth = r.U16();
    p.matrix = ReadMatrix(r);
    if (!r.AtEnd()) p.cxform = ReadCxForm(r, false);
    return p;
  }
  std::uint8_t f = r.U8();
  std::uint8_t f2 = version >= 3 ? r.U8() : 0;
  p.depth = r.U16();
  p.move = f & 0x01;
  bool hasClassName = (f2 & 0x08) || ((f2 & 0x10) && (f & 0x02));
  if (version >= 3 && hasClassName) p.className = r.String();
  if (f & 0x02) p.characterId = r.U16();
  if (f & 0x04) p.matrix = ReadMatrix(r);
  if (f & 0x08) p.cxform = ReadCxForm(r, true);
  if (f & 0x10) p.ratio = r.U16();
  if (f & 0x20) p.name = r.String();
  if (f & 0x40) p.clipDepth = r.U16();
  if (version >= 3) {
    if (f2 & 0x01) {
      p.hasFilters = true;
      SkipFilters(r);
    }
    if (f2 & 0x02) p.blendMode = r.U8();
    // Some writers leave out the trailing bytes that their flags announce.
    if ((f2 & 0x04) && !r.AtEnd()) p.cacheAsBitmap = r.U8();
    if ((f2 & 0x20) && !r.AtEnd()) p.visible = r.U8();
    if ((f2 & 0x40) && r.Remaining() >= 4) p.backgroundColor = ReadRgba(r);
  }
  // Clip event handlers come last and are not run yet.
  p.hasClipActions = f & 0x80;
  return p;
}

RemoveObject ReadRemoveObject(Reader& r, int version) {
  RemoveObject o;
  if (version == 1) o.characterId = r.U16();
  o.depth = r.U16();
  return o;
}

}  // namespace swf
