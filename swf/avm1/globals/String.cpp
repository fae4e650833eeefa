// String and its methods.
#include <cmath>
#include <algorithm>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

std::string Text(Interpreter& in, const Value& self) {
  if (self.kind == Kind::String) return self.str();
  if (self.kind == Kind::Object && self.obj->cls == Class::String) return self.obj->primitive.str();
  return in.Str(self);
}
Value StringCtor(Interpreter& in, const Value& self, Args& a) {
  std::string s = a.empty() ? "" : in.Str(a[0]);
  if (in.Constructing() && self.kind == Kind::Object) {
    self.obj->cls = Class::String;
    self.obj->primitive = in.MakeStr(s);
    return self;
  }
  return in.MakeStr(s);
}
Value StringToString(Interpreter& in, const Value& self, Args&) { return in.MakeStr(Text(in, self)); }

// Methods work on UTF-16 code units.
using U16 = std::u16string;
U16 Units(Interpreter& in, const Value& self) { return avm1::ToUtf16(Text(in, self)); }
Value Make(Interpreter& in, const U16& s) { return in.MakeStr(avm1::FromUtf16(s)); }
// Index argument: wrapped to a 32-bit integer.
double IndexArg(Interpreter& in, const Value& v) { return avm1::ToInt32(in.Num(v)); }
// Start or end counted from the end when negative, clamped to [0, len].
std::size_t RelUnits(Interpreter& in, const Value& v, std::size_t len, std::size_t dflt) {
  if (v.kind == Kind::Undefined) return dflt;
  double d = IndexArg(in, v);
  if (d < 0) d = std::max(0.0, static_cast<double>(len) + d);
  return static_cast<std::size_t>(std::min(d, static_cast<double>(len)));
}

Value StringCharAt(Interpreter& in, const Value& self, Args& a) {
  U16 s = Units(in, self);
  double i = IndexArg(in, Arg(a, 0));
  if (!(i >= 0 && i < static_cast<double>(s.size()))) return in.MakeStr("");
  return Make(in, s.substr(static_cast<std::size_t>(i), 1));
}
Value StringCharCodeAt(Interpreter& in, const Value& self, Args& a) {
  U16 s = Units(in, self);
  double i = IndexArg(in, Arg(a, 0));
  // SWF 5 reads the end of the text as a 0; later versions, like a negative index, as NaN.
  if (in.Version() <= 5 && i >= static_cast<double>(s.size())) return Value::Num(0);
  if (!(i >= 0 && i < static_cast<double>(s.size()))) return Value::Num(std::nan(""));
  return Value::Num(s[static_cast<std::size_t>(i)]);
}
Value StringIndexOf(Interpreter& in, const Value& self, Args& a) {
  if (a.empty()) return Value::Undef();
  U16 s = Units(in, self), n = avm1::ToUtf16(in.Str(Arg(a, 0)));
  double from = a.size() > 1 ? IndexArg(in, a[1]) : 0;
  std::size_t f = from < 0 ? 0 : static_cast<std::size_t>(std::min(from, 1e15));
  if (f >= s.size() && !(f == 0 && n.empty())) return Value::Num(-1);
  auto p = s.find(n, f);
  return Value::Num(p == U16::npos ? -1 : static_cast<double>(p));
}
Value StringLastIndexOf(Interpreter& in, const Value& self, Args& a) {
  if (a.empty()) return Value::Undef();
  U16 s = Units(in, self), n = avm1::ToUtf16(in.Str(Arg(a, 0)));
  std::size_t from = U16::npos;
  if (a.size() > 1 && a[1].kind != Kind::Undefined) {
    double d = IndexArg(in, a[1]);
    if (d < 0) return Value::Num(-1);
    if (std::isfinite(d)) from = static_cast<std::size_t>(std::min(d, 1e15));
  }
  auto p = s.rfind(n, from);
  return Value::Num(p == U16::npos ? -1 : static_cast<double>(p));
}
Value StringSubstr(Interpreter& in, const Value& self, Args& a) {
  if (a.empty()) return Value::Undef();
  U16 s = Units(in, self);
  std::size_t n = s.size();
  std::size_t b = RelUnits(in, Arg(a, 0), n, 0);
  std::size_t len = n - b;
  if (a.size() > 1 && a[1].kind != Kind::Undefined) {
    double l = IndexArg(in, a[1]);
    if (l <= 0) return in.MakeStr("");
    len = static_cast<std::size_t>(std::min(l, static_cast<double>(n - b)));
  }
  return Make(in, s.substr(b, len));
}
Value StringSubstring(Interpreter& in, const Value& self, Args& a) {
  if (a.empty()) return Value::Undef();
  U16 s = Units(in, self);
  auto idx = [&](const Value& v, std::size_t dflt) -> std::size_t {
    if (v.kind == Kind::Undefined) return dflt;
    double d = IndexArg(in, v);
    if (d < 0) return 0;
    return static_cast<std::size_t>(std::min(d, static_cast<double>(s.size())));
  };
  std::size_t b = idx(Arg(a, 0), 0), e = idx(Arg(a, 1), s.size());
  if (b > e) std::swap(b, e);
  return Make(in, s.substr(b, e - b));
}
Value StringSlice(Interpreter& in, const Value& self, Args& a) {
  if (a.empty()) return Value::Undef();
  U16 s = Units(in, self);
  std::size_t b = RelUnits(in, Arg(a, 0), s.size(), 0), e = RelUnits(in, Arg(a, 1), s.size(), s.size());
  return b < e ? Make(in, s.substr(b, e - b)) : in.MakeStr("");
}
Value StringSplit(Interpreter& in, const Value& self, Args& a) {
  U16 s = Units(in, self);
  std::vector<Value> parts;
  const bool noSeparator = a.empty() || a[0].kind == Kind::Undefined;
  if (in.Version() <= 5) {
    // SWF 5 splits at commas without a separator, keeps an empty separator's
    // text whole, and always honours the limit.
    U16 sep = noSeparator ? u"," : avm1::ToUtf16(in.Str(a[0]));
    std::size_t i = 0;
    while (true) {
      std::size_t j = sep.empty() ? U16::npos : s.find(sep, i);
      in.Spend(1);
      parts.push_back(Make(in, s.substr(i, j == U16::npos ? U16::npos : j - i)));
      if (j == U16::npos) break;
      i = j + sep.size();
    }
    if (a.size() > 1 && a[1].kind != Kind::Undefined) {
      double lim = std::max(0.0, IndexArg(in, a[1]));
      if (lim < static_cast<double>(parts.size())) parts.resize(static_cast<std::size_t>(lim));
    }
    return Value::Obj(in.NewArray(std::move(parts)));
  }
  if (noSeparator) {
    in.Spend(1);
    parts.push_back(Make(in, s));
  } else {
    U16 sep = avm1::ToUtf16(in.Str(a[0]));
    if (sep.empty()) {
      for (char16_t c : s) {
        in.Spend(1);
        parts.push_back(Make(in, U16(1, c)));
      }
    } else {
      std::size_t i = 0;
      while (true) {
        std::size_t j = s.find(sep, i);
        in.Spend(1);
        parts.push_back(Make(in, s.substr(i, j == U16::npos ? U16::npos : j - i)));
        if (j == U16::npos) break;
        i = j + sep.size();
      }
    }
    if (a.size() > 1 && a[1].kind != Kind::Undefined) {
      double lim = std::max(0.0, IndexArg(in, a[1]));  // a negative limit keeps nothing
      if (lim < static_cast<double>(parts.size())) parts.resize(static_cast<std::size_t>(lim));
    }
  }
  return Value::Obj(in.NewArray(std::move(parts)));
}
Value StringUpper(Interpreter& in, const Value& self, Args&) {
  U16 s = Units(in, self);
  for (char16_t& c : s) c = avm1::UpperUnit(c);
  return Make(in, s);
}
Value StringLower(Interpreter& in, const Value& self, Args&) {
  U16 s = Units(in, self);
  for (char16_t& c : s) c = avm1::LowerUnit(c);
  return Make(in, s);
}
Value StringConcat(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  for (const Value& v : a) {
    s += in.Str(v);
    if (s.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return in.MakeStr(s);
}
Value StringFromCharCode(Interpreter& in, const Value&, Args& a) {
  U16 s;
  for (const Value& v : a) {
    char16_t c = static_cast<char16_t>(static_cast<std::uint16_t>(avm1::ToInt32(in.Num(v))));
    if (c == 0) break;  // the text ends at a NUL
    s.push_back(c);
  }
  return Make(in, s);
}

}  // namespace

void InstallString(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  p.string = in.NewObject(p.object);
  Method(in, p.string, "toString", StringToString);
  Method(in, p.string, "valueOf", StringToString);
  Method(in, p.string, "charAt", StringCharAt);
  Method(in, p.string, "charCodeAt", StringCharCodeAt);
  Method(in, p.string, "indexOf", StringIndexOf);
  Method(in, p.string, "lastIndexOf", StringLastIndexOf);
  Method(in, p.string, "substr", StringSubstr);
  Method(in, p.string, "substring", StringSubstring);
  Method(in, p.string, "slice", StringSlice);
  Method(in, p.string, "split", StringSplit);
  Method(in, p.string, "toUpperCase", StringUpper);
  Method(in, p.string, "toLowerCase", StringLower);
  Method(in, p.string, "concat", StringConcat);
  Object* string = DefineClass(in, g, "String", StringCtor, p.string);
  Method(in, string, "fromCharCode", StringFromCharCode);
}

}  // namespace swf::globals
