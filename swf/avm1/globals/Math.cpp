// Math.
#include <numbers>
#include <cmath>
#include <algorithm>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

double N(Interpreter& in, const Args& a, std::size_t i) { return in.Num(Arg(a, i)); }
#define GLX_MATH1(NAME, EXPR) \
  Value NAME(Interpreter& in, const Value&, Args& a) { double x = N(in, a, 0); return Value::Num(EXPR); }
GLX_MATH1(MathAbs, std::fabs(x))
GLX_MATH1(MathFloor, std::floor(x))
GLX_MATH1(MathCeil, std::ceil(x))
GLX_MATH1(MathRound, std::floor(x + 0.5))
GLX_MATH1(MathSqrt, std::sqrt(x))
GLX_MATH1(MathSin, std::sin(x))
GLX_MATH1(MathCos, std::cos(x))
GLX_MATH1(MathTan, std::tan(x))
GLX_MATH1(MathAsin, std::asin(x))
GLX_MATH1(MathAcos, std::acos(x))
GLX_MATH1(MathAtan, std::atan(x))
GLX_MATH1(MathExp, std::exp(x))
GLX_MATH1(MathLog, std::log(x))
#undef GLX_MATH1
Value MathPow(Interpreter& in, const Value&, Args& a) { return Value::Num(std::pow(N(in, a, 0), N(in, a, 1))); }
Value MathAtan2(Interpreter& in, const Value&, Args& a) { return Value::Num(std::atan2(N(in, a, 0), N(in, a, 1))); }
// Two operands; a missing second one is NaN, no operands give the identity.
Value MinMax(Interpreter& in, Args& a, bool max) {
  if (a.empty()) return Value::Num(max ? -HUGE_VAL : HUGE_VAL);
  double x = in.Num(a[0]), y = a.size() > 1 ? in.Num(a[1]) : std::nan("");
  if (std::isnan(x) || std::isnan(y)) return Value::Num(std::nan(""));
  return Value::Num(max ? std::max(x, y) : std::min(x, y));
}
Value MathMin(Interpreter& in, const Value&, Args& a) { return MinMax(in, a, false); }
Value MathMax(Interpreter& in, const Value&, Args& a) { return MinMax(in, a, true); }
Value MathRandom(Interpreter& in, const Value&, Args&) {
  std::uint32_t& r = in.GetStage().Script().rng;
  r ^= r << 13;
  r ^= r >> 17;
  r ^= r << 5;
  return Value::Num(r / 4294967296.0);
}

}  // namespace

void InstallMath(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  Object* math = in.NewObject(p.object);
  Define(in, g, "Math", Value::Obj(math));
  const std::pair<const char*, avm1::NativeFn> mathFns[] = {
      {"abs", MathAbs},   {"floor", MathFloor}, {"ceil", MathCeil}, {"round", MathRound}, {"sqrt", MathSqrt},
      {"sin", MathSin},   {"cos", MathCos},     {"tan", MathTan},   {"asin", MathAsin},   {"acos", MathAcos},
      {"atan", MathAtan}, {"exp", MathExp},     {"log", MathLog},   {"pow", MathPow},     {"atan2", MathAtan2},
      {"min", MathMin},   {"max", MathMax},     {"random", MathRandom}};
  for (auto [n, f] : mathFns) Method(in, math, n, f);
  const std::pair<const char*, double> mathConsts[] = {
      {"PI", std::numbers::pi},       {"E", std::numbers::e},           {"LN2", std::numbers::ln2},
      {"LN10", std::numbers::ln10},   {"LOG2E", std::numbers::log2e},   {"LOG10E", std::numbers::log10e},
      {"SQRT2", std::numbers::sqrt2}, {"SQRT1_2", std::numbers::sqrt2 / 2}};
  for (auto [n, v] : mathConsts) Define(in, math, n, Value::Num(v));
}

}  // namespace swf::globals
