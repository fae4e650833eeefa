#pragma once
// ActionScript 1/2 values and the conversions frame scripts need.
#include <cstdint>
#include <string>

namespace swf::avm1 {

struct Object;

struct Value {
  enum class Kind { Undefined, Null, Bool, Number, String, Clip, Object };
  Kind kind = Kind::Undefined;
  double num = 0;
  bool b = false;
  std::string str;        // String text, or the target path of a Clip
  Object* obj = nullptr;  // Object: owned by the stage's heap

  static Value Undef() { return {}; }
  static Value Nul() { Value v; v.kind = Kind::Null; return v; }
  static Value Bool(bool x) { Value v; v.kind = Kind::Bool; v.b = x; return v; }
  static Value Num(double x) { Value v; v.kind = Kind::Number; v.num = x; return v; }
  static Value Str(std::string s) { Value v; v.kind = Kind::String; v.str = std::move(s); return v; }
  static Value ClipRef(std::string path) { Value v; v.kind = Kind::Clip; v.str = std::move(path); return v; }
  static Value Obj(Object* o) { Value v; v.kind = Kind::Object; v.obj = o; return v; }
  bool IsObject() const { return kind == Kind::Object; }
};

// Number text as the player prints it: integers plainly, up to 15
// significant digits, "e+N"/"e-N" exponents, NaN, Infinity, -Infinity.
std::string NumberToString(double d);
// String to number: decimal or 0x hex, surrounding blanks allowed; NaN otherwise.
double StringToNumber(const std::string& s, int swfVersion);
double ToNumber(const Value& v, int swfVersion);
// Objects convert without calling script: "[object Object]" and NaN.
std::string ToString(const Value& v, int swfVersion);
bool ToBool(const Value& v, int swfVersion);
// Truncation toward zero into int32 range, NaN and infinities give 0.
std::int32_t ToInt32(double d);

}  // namespace swf::avm1
