// Global functions: parsing, escaping, timers, ASSetPropFlags.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

Value AsSetPropFlags(Interpreter& in, const Value&, Args& a) {
  Value target = Arg(a, 0);
  if (target.kind != Kind::Object) return Value::Undef();
  Object* o = target.obj;
  int set = avm1::ToInt32(in.Num(Arg(a, 2)));
  int clear = avm1::ToInt32(in.Num(Arg(a, 3)));
  std::vector<std::string> names;
  Value list = Arg(a, 1);
  if (list.kind == Kind::Object && list.obj->cls == Class::Array) {
    for (const Value& v : list.obj->elems) names.push_back(in.Str(v));
  } else if (list.kind != Kind::Null) {
    std::string s = in.Str(list);
    std::size_t i = 0;
    while (i <= s.size()) {
      std::size_t j = s.find(',', i);
      if (j == std::string::npos) j = s.size();
      names.push_back(s.substr(i, j - i));
      i = j + 1;
    }
  }
  for (avm1::Property& p : o->props) {
    bool match = list.kind == Kind::Null ||
                 std::find_if(names.begin(), names.end(), [&](const std::string& n) {
                   return in.Key(n) == in.Key(p.name);
                 }) != names.end();
    if (match) p.flags = static_cast<std::uint8_t>((p.flags & ~clear) | set) & 7;
  }
  return Value::Undef();
}
Value ParseInt(Interpreter& in, const Value&, Args& a) {
  if (a.empty()) return Value::Undef();
  std::string s = in.Str(Arg(a, 0));
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
  };
  const bool hexStart = s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  int radix = 0;
  std::size_t i = 0;
  bool neg = false;
  if (a.size() > 1) {
    // A radix given must be 2 to 36, whatever it is.
    radix = avm1::ToInt32(in.Num(a[1]));
    if (radix < 2 || radix > 36) return Value::Num(std::nan(""));
    if (hexStart) i = 2;  // the prefix is skipped in any radix
  } else if (hexStart) {
    // Hexadecimal only at the very start; the sign may follow the prefix.
    radix = 16;
    i = 2;
  }
  const std::size_t start = i;
  while (i < s.size() && blank(s[i])) ++i;
  const bool blanks = i != start;
  bool sign = i < s.size() && (s[i] == '+' || s[i] == '-');
  if (sign) neg = s[i++] == '-';
  // A sign before a hexadecimal prefix makes no number (where x is no digit).
  if (sign && start == 0 && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    // Where x is a digit (radix 34 and up) the number reads on, unsigned
    // unless blanks led.
    if (radix == 0 || radix <= 33) return Value::Num(std::nan(""));
    if (!blanks) neg = false;
  }
  if (radix == 0) {
    // Octal when, without leading blanks, a zero and octal digits fill the rest.
    bool octal = !blanks && i + 1 < s.size() && s[i] == '0' &&
                 std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i) + 1, s.end(),
                             [](char c) { return c >= '0' && c <= '7'; });
    radix = octal ? 8 : 10;
  }
  double v = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    int d = digit(s[i]);
    if (d >= radix) break;
    v = v * radix + d;
    any = true;
  }
  if (!any) return Value::Num(std::nan(""));
  return Value::Num(neg ? -v : v);
}
Value ParseFloat(Interpreter& in, const Value&, Args& a) {
  if (a.empty()) return Value::Undef();
  std::string s = in.Str(Arg(a, 0));
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Digits with the first point as the fraction's; a later point is passed
  // over and the digits go on, but then no exponent follows. The fraction
  // adds up digit by digit, as the player's own sums round.
  std::size_t digits = 0;
  int points = 0;
  double whole = 0, fraction = 0, place = 0.1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (points == 0) {
        whole = whole * 10 + (c - '0');
      } else {
        fraction += (c - '0') * place;
        place /= 10;
      }
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      break;
    }
  }
  if (!digits) return Value::Num(std::nan(""));
  double value = whole + fraction;
  if (points < 2 && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    bool neg = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) neg = s[j++] == '-';
    if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      // The exponent is read into 32 bits and wraps.
      std::uint32_t e = 0;
      for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j) e = e * 10u + static_cast<unsigned>(s[j] - '0');
      double exp = static_cast<std::int32_t>(e);
      value *= std::pow(10.0, neg ? -exp : exp);
    }
  }
  return Value::Num(negative ? -value : value);
}
// Without an argument there is no number, whatever undefined converts to.
Value IsNaN(Interpreter& in, const Value&, Args& a) { return Value::Bool(a.empty() || std::isnan(in.Num(a[0]))); }
Value IsFinite(Interpreter& in, const Value&, Args& a) { return Value::Bool(!a.empty() && std::isfinite(in.Num(a[0]))); }
}  // namespace

std::string EscapeText(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
std::string UnescapeText(const std::string& s) {
  std::string out;
  auto hexv = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] != '%') {
      out += s[i];
    } else if (i + 1 >= s.size() || hexv(s[i + 1]) < 0) {
      ++i;  // '%' and a character that is no digit vanish
    } else if (i + 2 < s.size() && hexv(s[i + 2]) >= 0) {
      out += static_cast<char>(hexv(s[i + 1]) * 16 + hexv(s[i + 2]));
      i += 2;
    } else {
      i += 2;  // half an escape vanishes
    }
  }
  return out;
}

namespace {

Value Escape(Interpreter& in, const Value&, Args& a) { return in.MakeStr(EscapeText(in.Str(Arg(a, 0)))); }
Value Unescape(Interpreter& in, const Value&, Args& a) { return in.MakeStr(UnescapeText(in.Str(Arg(a, 0)))); }
Value SetIntervalFn(Interpreter& in, const Value&, Args& a) {
  Stage& s = in.GetStage();
  avm1::Interval iv;
  std::size_t next = 0;
  if (a.size() >= 2 && a[0].kind == Kind::Object && a[0].obj->IsFunction()) {
    iv.target = a[0];
    next = 1;
  } else if (a.size() >= 3) {
    iv.target = a[0];
    iv.method = in.Str(a[1]);
    next = 2;
  } else {
    return Value::Undef();
  }
  double ms = in.Num(a[next]);
  iv.periodMs = std::isfinite(ms) && ms > 0 ? ms : 0;
  iv.args.assign(a.begin() + static_cast<std::ptrdiff_t>(next + 1), a.end());
  if (s.Script().intervals.size() >= limits::kMaxIntervals) {
    s.ReportLimit(Limit::Intervals);
    return Value::Undef();
  }
  in.ChargeElements(iv.args.size());
  iv.id = s.Script().nextInterval++;
  iv.dueMs = s.Script().clockMs + iv.periodMs;
  s.Script().intervals.push_back(std::move(iv));
  return Value::Num(s.Script().intervals.back().id);
}
Value ClearIntervalFn(Interpreter& in, const Value&, Args& a) {
  Stage& s = in.GetStage();
  double id = in.Num(Arg(a, 0));
  std::erase_if(s.Script().intervals, [&](const avm1::Interval& i) { return i.id == id; });
  return Value::Undef();
}
// A timeout runs through an interval that clears itself before its one call.
Value TimeoutRun(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object) return Value::Undef();
  Args id{in.GetMember(self, "id")};
  ClearIntervalFn(in, self, id);
  Value target = in.GetMember(self, "target"), method = in.GetMember(self, "method");
  if (method.kind == Kind::Undefined) return in.Call(target, Value::Undef(), a);
  return in.CallMethod(target, in.Str(method), a);
}
// setTimeout(function, ms, args...) or (object, method, ms, args...).
Value SetTimeoutFn(Interpreter& in, const Value& self, Args& a) {
  std::size_t next = 0;
  Object* h = in.NewObject(in.GetStage().Script().protos.object);
  if (a.size() >= 2 && a[0].kind == Kind::Object && a[0].obj->IsFunction()) {
    next = 1;
  } else if (a.size() >= 3) {
    Define(in, h, "method", in.MakeStr(in.Str(a[1])));
    next = 2;
  } else {
    return Value::Undef();
  }
  Define(in, h, "target", a[0]);
  Method(in, h, "run", TimeoutRun);
  Args iv{Value::Obj(h), in.MakeStr("run")};
  iv.insert(iv.end(), a.begin() + static_cast<std::ptrdiff_t>(next), a.end());
  Value id = SetIntervalFn(in, self, iv);
  Define(in, h, "id", id);
  return id;
}

// The player's platform and version, as $version has it.
Value GetVersionFn(Interpreter& in, const Value&, Args&) { return in.MakeStr(in.GetStage().Script().playerVersion); }
// Asks for the stage to be drawn after this event rather than at the next frame.
Value UpdateAfterEventFn(Interpreter& in, const Value&, Args&) {
  in.GetStage().MarkChanged();
  return Value::Undef();
}
Value GetTimerFn(Interpreter& in, const Value&, Args&) {
  return Value::Num(std::floor(in.GetStage().Script().clockMs));
}

}  // namespace

void InstallGlobal(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  const std::pair<const char*, avm1::NativeFn> globals[] = {
      {"parseInt", ParseInt},       {"parseFloat", ParseFloat},       {"isNaN", IsNaN},
      {"isFinite", IsFinite},       {"escape", Escape},               {"unescape", Unescape},
      {"setInterval", SetIntervalFn}, {"clearInterval", ClearIntervalFn}, {"getTimer", GetTimerFn},
      {"setTimeout", SetTimeoutFn},   {"clearTimeout", ClearIntervalFn},
      {"ASSetPropFlags", AsSetPropFlags}, {"getVersion", GetVersionFn},
      {"updateAfterEvent", UpdateAfterEventFn}};
  for (auto [n, f] : globals) Method(in, g, n, f);
  Define(in, g, "NaN", Value::Num(std::nan("")));
  Define(in, g, "Infinity", Value::Num(HUGE_VAL));
}

}  // namespace swf::globals
