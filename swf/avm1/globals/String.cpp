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
Value StringCharAt(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  double i = in.Num(Arg(a, 0));
  if (!(i >= 0 && i < static_cast<double>(s.size()))) return in.MakeStr("");
  return in.MakeStr(s.substr(static_cast<std::size_t>(i), 1));
}
Value StringCharCodeAt(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  double i = in.Num(Arg(a, 0));
  if (!(i >= 0 && i < static_cast<double>(s.size()))) return Value::Num(std::nan(""));
  return Value::Num(static_cast<unsigned char>(s[static_cast<std::size_t>(i)]));
}
Value StringIndexOf(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self), n = in.Str(Arg(a, 0));
  double from = a.size() > 1 ? in.Num(a[1]) : 0;
  std::size_t f = std::isnan(from) || from < 0 ? 0 : static_cast<std::size_t>(std::min(from, 1e15));
  if (f > s.size()) return Value::Num(-1);
  auto p = s.find(n, f);
  return Value::Num(p == std::string::npos ? -1 : static_cast<double>(p));
}
Value StringLastIndexOf(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self), n = in.Str(Arg(a, 0));
  std::size_t from = std::string::npos;
  if (a.size() > 1) {
    double d = in.Num(a[1]);
    if (d < 0) return Value::Num(-1);
    if (std::isfinite(d)) from = static_cast<std::size_t>(d);
  }
  auto p = s.rfind(n, from);
  return Value::Num(p == std::string::npos ? -1 : static_cast<double>(p));
}
Value StringSubstr(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  std::size_t n = s.size();
  std::size_t b = RelIndex(in, Arg(a, 0), n, 0);
  std::size_t len = n - b;
  if (a.size() > 1 && a[1].kind != Kind::Undefined) {
    double l = in.Num(a[1]);
    if (std::isnan(l) || l <= 0) return in.MakeStr("");
    len = static_cast<std::size_t>(std::min(l, static_cast<double>(n - b)));
  }
  return in.MakeStr(s.substr(b, len));
}
Value StringSubstring(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  auto idx = [&](const Value& v, std::size_t dflt) -> std::size_t {
    if (v.kind == Kind::Undefined) return dflt;
    double d = in.Num(v);
    if (std::isnan(d) || d < 0) return 0;
    return static_cast<std::size_t>(std::min(d, static_cast<double>(s.size())));
  };
  std::size_t b = idx(Arg(a, 0), 0), e = idx(Arg(a, 1), s.size());
  if (b > e) std::swap(b, e);
  return in.MakeStr(s.substr(b, e - b));
}
Value StringSlice(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  std::size_t b = RelIndex(in, Arg(a, 0), s.size(), 0), e = RelIndex(in, Arg(a, 1), s.size(), s.size());
  return in.MakeStr(b < e ? s.substr(b, e - b) : "");
}
Value StringSplit(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  std::vector<Value> parts;
  if (a.empty() || a[0].kind == Kind::Undefined) {
    in.Spend(1);
    parts.push_back(in.MakeStr(s));
  } else {
    std::string sep = in.Str(a[0]);
    if (sep.empty()) {
      for (char c : s) {
        in.Spend(1);
        parts.push_back(in.MakeStr(std::string(1, c)));
      }
    } else {
      std::size_t i = 0;
      while (true) {
        std::size_t j = s.find(sep, i);
        in.Spend(1);
        parts.push_back(in.MakeStr(s.substr(i, j == std::string::npos ? std::string::npos : j - i)));
        if (j == std::string::npos) break;
        i = j + sep.size();
      }
    }
    if (a.size() > 1 && a[1].kind != Kind::Undefined) {
      double lim = in.Num(a[1]);
      if (lim >= 0 && lim < static_cast<double>(parts.size())) parts.resize(static_cast<std::size_t>(lim));
    }
  }
  return Value::Obj(in.NewArray(std::move(parts)));
}
Value StringUpper(Interpreter& in, const Value& self, Args&) {
  std::string s = Text(in, self);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return in.MakeStr(s);
}
Value StringLower(Interpreter& in, const Value& self, Args&) { return in.MakeStr(Object::Lower(Text(in, self))); }
Value StringConcat(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  for (const Value& v : a) {
    s += in.Str(v);
    if (s.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return in.MakeStr(s);
}
Value StringFromCharCode(Interpreter& in, const Value&, Args& a) {
  std::string s;
  for (const Value& v : a) {
    std::uint32_t c = static_cast<std::uint16_t>(avm1::ToInt32(in.Num(v)));
    if (c == 0) continue;
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return in.MakeStr(s);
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
