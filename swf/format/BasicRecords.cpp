// Rectangles, matrices, colour transforms and colours.
#include "swf/format/Records.h"

#include <algorithm>

namespace swf {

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

}  // namespace swf
