/*
 * Applies and composes colour transforms in integer arithmetic. Each channel is scaled by
 * mult/256, offset by add, and clamped to 0..255. Composition folds two transforms into one whose
 * terms are clamped to the int16 range.
 */
#include "swf/format/Types.h"

#include <algorithm>

namespace swf {

static std::uint8_t Channel(int c, int mul, int add) {
  // With c = 200, mul = 128 and add = 10, the result is 100 + 10 = 110. Negative or overflowing
  // results pin to 0 or 255.
  return static_cast<std::uint8_t>(std::clamp(c * mul / 256 + add, 0, 255));
}

Rgba CxForm::Apply(Rgba c) const {
  return {Channel(c.r, rMul, rAdd), Channel(c.g, gMul, gAdd), Channel(c.b, bMul, bAdd),
          Channel(c.a, aMul, aAdd)};
}

CxForm CxForm::operator*(const CxForm& in) const {
  // out(x) = (x*in.mul/256 + in.add) * mul/256 + add
  auto mul = [](int a, int b) { return static_cast<std::int16_t>(std::clamp(a * b / 256, -32768, 32767)); };
  // The inner add is scaled by the outer multiplier before the outer add. With in.rAdd = 100, rMul
  // = 128 and rAdd = 10, the result is 50 + 10 = 60.
  auto add = [](int inAdd, int m, int a) {
    return static_cast<std::int16_t>(std::clamp(inAdd * m / 256 + a, -32768, 32767));
  };
  CxForm r;
  r.rMul = mul(in.rMul, rMul);
  r.gMul = mul(in.gMul, gMul);
  r.bMul = mul(in.bMul, bMul);
  r.aMul = mul(in.aMul, aMul);
  r.rAdd = add(in.rAdd, rMul, rAdd);
  r.gAdd = add(in.gAdd, gMul, gAdd);
  r.bAdd = add(in.bAdd, bMul, bAdd);
  r.aAdd = add(in.aAdd, aMul, aAdd);
  return r;
}

}  // namespace swf
