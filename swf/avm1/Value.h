#pragma once
// ActionScript 1/2 values and the conversions frame scripts need.
#include <cstdint>
#include <memory>
#include <string>

namespace swf::avm1 {

struct Object;

// Bytes held by the strings a running movie made. Strings are shared and
// immutable, so copying a value never copies its text; each string counts
// once while it lives.
struct StringMeter {
  std::size_t bytes = 0;
};

struct Value {
  enum class Kind { Undefined, Null, Bool, Number, String, Clip, Object };
  Kind kind = Kind::Undefined;
  double num = 0;
  bool b = false;
  Object* obj = nullptr;  // Object: owned by the stage's heap
  std::uint64_t clipSerial = 0;  // Clip: the clip it was made for, 0 for a path alone

  static Value Undef() { return {}; }
  static Value Nul() { Value v; v.kind = Kind::Null; return v; }
  static Value Bool(bool x) { Value v; v.kind = Kind::Bool; v.b = x; return v; }
  static Value Num(double x) { Value v; v.kind = Kind::Number; v.num = x; return v; }
  // A metered string counts its bytes in `meter` until the last copy dies;
  // the meter must outlive every value made with it.
  static Value Str(std::string s, StringMeter* meter = nullptr) { return Text(Kind::String, std::move(s), meter); }
  // A clip by its target path and, when known, its serial: the reference
  // follows that clip while it lives, and the path once it is gone.
  static Value ClipRef(std::string path, StringMeter* meter = nullptr, std::uint64_t serial = 0) {
    Value v = Text(Kind::Clip, std::move(path), meter);
    v.clipSerial = serial;
    return v;
  }
  static Value Obj(Object* o) { Value v; v.kind = Kind::Object; v.obj = o; return v; }
  bool IsObject() const { return kind == Kind::Object; }
  // String text, or the target path of a Clip; empty for other kinds.
  const std::string& str() const { return text_ ? *text_ : Empty(); }
  // The text's storage, the same for every copy of one string.
  const void* TextId() const { return text_.get(); }

 private:
  static Value Text(Kind k, std::string s, StringMeter* meter);
  static const std::string& Empty();
  std::shared_ptr<const std::string> text_;
};

// Number text as the player prints it: integers plainly, up to 15
// significant digits, "e+N"/"e-N" exponents, NaN, Infinity, -Infinity.
std::string NumberToString(double d);
// String to number by SWF version: decimal, and from SWF 6 0x hex and
// 0-prefixed octal; leading blanks allowed; NaN otherwise (SWF 4: the leading
// number, or 0).
double StringToNumber(const std::string& s, int swfVersion);
double ToNumber(const Value& v, int swfVersion);
// Objects convert without calling script: "[object Object]" and NaN.
std::string ToString(const Value& v, int swfVersion);
bool ToBool(const Value& v, int swfVersion);
// Script strings are UTF-8 here; their methods count UTF-16 code units as
// the player does. Bytes that are not UTF-8 count one unit each.
std::u16string ToUtf16(const std::string& s);
std::string FromUtf16(const std::u16string& s);
// Case mapping of single units (Latin, Greek, Cyrillic), and of text.
char16_t UpperUnit(char16_t c);
char16_t LowerUnit(char16_t c);
std::string LowerText(const std::string& s);
// Truncation toward zero into int32 range, NaN and infinities give 0.
std::int32_t ToInt32(double d);

}  // namespace swf::avm1
