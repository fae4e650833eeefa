// Number: conversion, toString with a radix, its constants.
#include <cmath>
#include <algorithm>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

Value NumberCtor(Interpreter& in, const Value& self, Args& a) {
  double d = a.empty() ? 0 : in.Num(a[0]);
  if (in.Constructing() && self.kind == Kind::Object) {
    self.obj->cls = Class::Number;
    self.obj->primitive = Value::Num(d);
    return self;
  }
  return Value::Num(d);
}
Value NumberToString(Interpreter& in, const Value& self, Args& a) {
  double d = self.kind == Kind::Number ? self.num
             : self.kind == Kind::Object && self.obj->cls == Class::Number ? self.obj->primitive.num
                                                                          : in.Num(self);
  int radix = a.empty() || a[0].kind == Kind::Undefined ? 10 : avm1::ToInt32(in.Num(a[0]));
  if (radix < 2 || radix > 36 || radix == 10 || !std::isfinite(d)) return in.MakeStr(avm1::NumberToString(d));
  long long n = static_cast<long long>(std::trunc(std::clamp(d, -9e15, 9e15)));
  bool neg = n < 0;
  unsigned long long u = neg ? static_cast<unsigned long long>(-n) : static_cast<unsigned long long>(n);
  std::string s;
  do {
    s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % static_cast<unsigned>(radix)]);
    u /= static_cast<unsigned>(radix);
  } while (u);
  return in.MakeStr(neg ? "-" + s : s);
}

}  // namespace

void InstallNumber(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  p.number = in.NewObject(p.object);
  Method(in, p.number, "toString", NumberToString);
  Method(in, p.number, "valueOf", ObjectValueOf);
  Object* number = DefineClass(in, g, "Number", NumberCtor, p.number);
  Define(in, number, "MAX_VALUE", Value::Num(1.79769313486231e+308));
  Define(in, number, "MIN_VALUE", Value::Num(4.94065645841247e-324));
  Define(in, number, "NaN", Value::Num(std::nan("")));
  Define(in, number, "POSITIVE_INFINITY", Value::Num(HUGE_VAL));
  Define(in, number, "NEGATIVE_INFINITY", Value::Num(-HUGE_VAL));
}

}  // namespace swf::globals
