// The built-in classes and global functions scripts expect: Object, Function,
// Array, String, Number, Boolean, Math, MovieClip methods, timers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "swf/Error.h"
#include "swf/Interpreter.h"

namespace swf {

using avm1::Object;
using avm1::Value;
using Kind = avm1::Value::Kind;
using Class = avm1::Object::Class;
using Args = std::vector<Value>;

namespace {

// Missing trailing arguments read as undefined, so natives can index past the end of the argument
// list without a size check; Arg(a, 2) on a two-element list gives undefined.
Value Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : Value::Undef(); }

// Every built-in member is stored with the don't-enumerate flag. The name is passed twice: once
// through Key as the lookup key, and once as written.
void Define(Interpreter& in, Object* o, const std::string& name, Value v) {
  o->Set(in.Key(name), name, std::move(v), avm1::kDontEnum);
}
// Wraps a native in a fresh function object and stores it through Define, so built-in methods get
// the same don't-enumerate flag as built-in values.
void Method(Interpreter& in, Object* o, const std::string& name, avm1::NativeFn f) {
  Define(in, o, name, Value::Obj(in.NewFunction(f)));
}

// ---- Object / Function ----

Value ObjectCtor(Interpreter& in, const Value& self, Args& a) {
  // An object argument is handed back unchanged, whether called or constructed, so Object(o)
  // yields o itself.
  if (!a.empty() && a[0].kind == Kind::Object) return a[0];
  // Under new, self is the object being constructed and becomes the result; a plain call with no
  // object argument instead makes a fresh object on the shared Object prototype.
  if (in.Constructing()) return self;
  return Value::Obj(in.NewObject(in.GetStage().Script().protos.object));
}
Value ObjectToString(Interpreter& in, const Value& self, Args&) {
  // Function objects and clips are told apart first; every other receiver, primitives included,
  // prints as a plain object.
  if (self.kind == Kind::Object && self.obj->IsFunction()) return in.MakeStr("[type Function]");
  if (self.kind == Kind::Clip) return in.MakeStr(self.str());
  return in.MakeStr("[object Object]");
}
Value ObjectValueOf(Interpreter& in, const Value& self, Args&) {
  // Wrapper objects made by the Number, String and Boolean constructors keep the wrapped value in
  // primitive; any other receiver, including plain objects, is returned as itself.
  if (self.kind == Kind::Object && (self.obj->cls == Class::Number || self.obj->cls == Class::String ||
                                    self.obj->cls == Class::Boolean))
    return self.obj->primitive;
  return self;
}
Value HasOwnProperty(Interpreter& in, const Value& self, Args& a) {
  // Clip variables live in the clip's vars map rather than in an Object; a clip value that no
  // longer resolves (ClipOf gives null) answers false.
  if (self.kind == Kind::Clip) {
    Clip* c = in.ClipOf(self);
    return Value::Bool(c && c->vars.count(in.Key(in.Str(Arg(a, 0)))));
  }
  if (self.kind != Kind::Object) return Value::Bool(false);
  std::string name = in.Str(Arg(a, 0));
  Object* o = self.obj;
  // Array elements are not properties, so a name that is wholly a decimal index below the length
  // counts. With three elements, '2' is true. '2x' fails the end check. '' is rejected by the
  // empty test, since strtoul would leave end at the terminator. '3' falls through to the property
  // lookup.
  if (o->cls == Class::Array) {
    char* end = nullptr;
    unsigned long i = std::strtoul(name.c_str(), &end, 10);
    if (!name.empty() && *end == 0 && i < o->elems.size()) return Value::Bool(true);
  }
  // Any other name is answered by Find on the object using the name's key.
  return Value::Bool(o->Find(in.Key(name)) != nullptr);
}
// Changes flag bits on the properties of arg 0. Arg 1 selects them, and null selects all. The arg
// 3 bits are cleared, the arg 2 bits are set, and only the low three bits are kept.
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
                   // Names are compared by key, not by their written form.
                   return in.Key(n) == in.Key(p.name);
                 }) != names.end();
    // Clear happens before set, so a bit in both ends up set. For example, flags 5 with clear 1
    // and set 2 gives (5 & ~1) | 2 = 6, and masking with 7 keeps 6.
    if (match) p.flags = static_cast<std::uint8_t>((p.flags & ~clear) | set) & 7;
  }
  return Value::Undef();
}
Value FunctionCall(Interpreter& in, const Value& self, Args& a) {
  // Arg 0 is the this value and the remaining arguments are passed on. The ternary keeps begin() +
  // 1 from running past end when the list is empty, so call() with zero or one argument passes
  // none.
  Args rest(a.size() > 1 ? a.begin() + 1 : a.end(), a.end());
  return in.Call(self, Arg(a, 0), std::move(rest));
}
Value FunctionApply(Interpreter& in, const Value& self, Args& a) {
  Args rest;
  Value list = Arg(a, 1);
  // Only a real array in arg 1 supplies arguments; any other value, or none, calls with an empty
  // list.
  if (list.kind == Kind::Object && list.obj->cls == Class::Array) rest = list.obj->elems;
  return in.Call(self, Arg(a, 0), std::move(rest));
}

// ---- Array ----

Object* ArrayOf(const Value& self) {
  // Gives null for anything that is not an Array-class object. Most Array methods below turn that
  // into undefined.
  return self.kind == Kind::Object && self.obj->cls == Class::Array ? self.obj : nullptr;
}

Value ArrayCtor(Interpreter& in, const Value&, Args& a) {
  Object* arr = in.NewArray({});
  // A single whole number from 0 to 1 << 20 (1048576) gives that many default-constructed slots.
  // Any other single number, or any other argument list, becomes the elements themselves: new
  // Array(3) has three slots, while Array(2.5) or Array(-1) is a one-element array holding that
  // number.
  if (a.size() == 1 && a[0].kind == Kind::Number) {
    double n = a[0].num;
    if (n >= 0 && n <= (1 << 20) && n == std::trunc(n)) {
      // The element count is charged before the vector grows.
      in.ChargeElements(static_cast<std::size_t>(n));
      arr->elems.resize(static_cast<std::size_t>(n));
    } else {
      in.ChargeElements(a.size());
      arr->elems = a;
    }
  } else {
    in.ChargeElements(a.size());
    arr->elems = a;
  }
  return Value::Obj(arr);
}
std::string Join(Interpreter& in, Object* arr, const std::string& sep) {
  std::string out;
  for (std::size_t i = 0; i < arr->elems.size(); ++i) {
    if (i) out += sep;
    const Value& v = arr->elems[i];
    // Undefined elements print as empty text before version 7 and as 'undefined' from 7 on. For
    // example, [1, undefined, 2] joins to '1,,2' under version 6 and to '1,undefined,2' under 7.
    if (v.kind != Kind::Undefined || in.Version() >= 7) out += v.kind == Kind::Undefined ? "undefined" : in.Str(v);
    // The length is checked after each element, so a runaway join halts the script with the
    // string-length limit instead of growing without bound.
    if (out.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return out;
}
Value ArrayJoin(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  // A missing or undefined separator means a comma; any other value is converted to text.
  std::string sep = a.empty() || a[0].kind == Kind::Undefined ? "," : in.Str(a[0]);
  return in.MakeStr(Join(in, arr, sep));
}
Value ArrayToString(Interpreter& in, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  // A non-array receiver prints as a plain object rather than giving undefined.
  return arr ? in.MakeStr(Join(in, arr, ",")) : in.MakeStr("[object Object]");
}
Value ArrayPush(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  // The length limit is tested before anything is charged or inserted, so a push that throws
  // leaves the array unchanged. The result is the new length.
  if (arr->elems.size() + a.size() > limits::kMaxArrayLength) throw Error("array too long");
  in.ChargeElements(a.size());
  arr->elems.insert(arr->elems.end(), a.begin(), a.end());
  return Value::Num(static_cast<double>(arr->elems.size()));
}
Value ArrayPop(Interpreter& in, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  // An empty array or a non-array receiver gives undefined.
  if (!arr || arr->elems.empty()) return Value::Undef();
  Value v = arr->elems.back();
  arr->elems.pop_back();
  return v;
}
Value ArrayShift(Interpreter& in, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  if (!arr || arr->elems.empty()) return Value::Undef();
  Value v = arr->elems.front();
  arr->elems.erase(arr->elems.begin());
  return v;
}
// Arguments go in front in their given order: [3].unshift(1, 2) gives [1, 2, 3] and returns 3.
Value ArrayUnshift(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  if (arr->elems.size() + a.size() > limits::kMaxArrayLength) throw Error("array too long");
  in.ChargeElements(a.size());
  arr->elems.insert(arr->elems.begin(), a.begin(), a.end());
  return Value::Num(static_cast<double>(arr->elems.size()));
}
// Relative index as slice/splice take it, clamped to [0, len].
std::size_t RelIndex(Interpreter& in, const Value& v, std::size_t len, std::size_t dflt) {
  // Undefined takes the default and NaN becomes 0. Otherwise the value is truncated, a negative
  // one counts back from len, and the result is clamped. With len 5: -2 gives 3, -9 gives 0, 7
  // gives 5, and 2.9 gives 2.
  if (v.kind == Kind::Undefined) return dflt;
  double d = in.Num(v);
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  if (d < 0) d = std::max(0.0, static_cast<double>(len) + d);
  return static_cast<std::size_t>(std::min(d, static_cast<double>(len)));
}
Value ArraySlice(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  std::size_t n = arr->elems.size();
  // The copy covers [b, e). An end at or before the start yields an empty array, so
  // [a,b,c,d].slice(1, -1) is [b,c] and slice(3, 1) is [].
  std::size_t b = RelIndex(in, Arg(a, 0), n, 0), e = RelIndex(in, Arg(a, 1), n, n);
  std::vector<Value> out;
  if (b < e) out.assign(arr->elems.begin() + b, arr->elems.begin() + e);
  return Value::Obj(in.NewArray(std::move(out)));
}
Value ArraySplice(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  // splice needs at least a start; with no arguments it returns undefined and changes nothing.
  if (!arr || a.empty()) return Value::Undef();
  std::size_t n = arr->elems.size();
  std::size_t b = RelIndex(in, a[0], n, 0);
  // The count defaults to everything after the start. An explicit count is clamped to what
  // remains, and NaN or a negative count removes nothing.
  std::size_t count = n - b;
  if (a.size() > 1) {
    double c = in.Num(a[1]);
    count = std::isnan(c) || c < 0 ? 0 : static_cast<std::size_t>(std::min(c, static_cast<double>(n - b)));
  }
  // The removed run is copied before erasing, because it becomes the returned array.
  std::vector<Value> removed(arr->elems.begin() + b, arr->elems.begin() + b + count);
  arr->elems.erase(arr->elems.begin() + b, arr->elems.begin() + b + count);
  if (a.size() > 2) {
    if (arr->elems.size() + a.size() > limits::kMaxArrayLength) throw Error("array too long");
    in.ChargeElements(a.size());
    // Items from arg 2 on go in where the removed run was: [a,b,c,d].splice(1, 2, x) returns [b,c]
    // and leaves [a,x,d].
    arr->elems.insert(arr->elems.begin() + b, a.begin() + 2, a.end());
  }
  return Value::Obj(in.NewArray(std::move(removed)));
}
Value ArrayConcat(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  std::vector<Value> out = arr->elems;
  for (const Value& v : a) {
    // Array arguments are flattened one level and anything else is appended as one element. The
    // limit is tested after each argument, and the receiver itself is never modified.
    if (Object* o = ArrayOf(v)) out.insert(out.end(), o->elems.begin(), o->elems.end());
    else out.push_back(v);
    if (out.size() > limits::kMaxArrayLength) throw Error("array too long");
  }
  return Value::Obj(in.NewArray(std::move(out)));
}
Value ArrayReverse(Interpreter& in, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  // Reverses in place and returns the same array object.
  std::reverse(arr->elems.begin(), arr->elems.end());
  return self;
}
// Merge sort: stays well-defined when a script comparator is inconsistent.
template <class Less>
void MergeSort(std::vector<Value>& v, Less less) {
  // Bottom-up: runs of width 1, 2, 4 and so on are merged from v into tmp. The right element is
  // taken only when strictly less than the left, so equal elements keep their order.
  std::vector<Value> tmp(v.size());
  for (std::size_t width = 1; width < v.size(); width *= 2) {
    for (std::size_t lo = 0; lo < v.size(); lo += 2 * width) {
      // mid and hi are clamped so a short last run is merged or copied as it is. With 5 elements
      // and width 2, [0,2) and [2,4) merge and [4,5) is copied.
      std::size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    // The runs cover every index, so tmp is fully written each pass; swapping makes v the merged
    // result and reuses the old buffer as the next target.
    v.swap(tmp);
  }
}
Value ArraySort(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  Value cmp;
  int flags = 0;
  // A function in arg 0 is the comparator and arg 1 holds flags; otherwise arg 0 holds the flags.
  if (!a.empty() && a[0].kind == Kind::Object && a[0].obj->IsFunction()) {
    cmp = a[0];
    if (a.size() > 1) flags = avm1::ToInt32(in.Num(a[1]));
  } else if (!a.empty()) {
    flags = avm1::ToInt32(in.Num(a[0]));
  }
  // The flag bits are 1 for case-insensitive, 2 for descending and 16 for numeric. Bits 4 and 8
  // are defined on Array but not read here.
  bool desc = flags & 2, numeric = flags & 16, noCase = flags & 1;
  // One unit per element is spent up front. The sort runs on a copy, so if a comparator call exits
  // with an exception the array is left as it was.
  in.Spend(arr->elems.size());
  std::vector<Value> v = arr->elems;
  MergeSort(v, [&](const Value& x, const Value& y) {
    bool r;
    // With a comparator, flags are ignored, and a negative result means x sorts before y.
    if (cmp.obj) {
      r = in.Num(in.Call(cmp, Value::Undef(), {x, y})) < 0;
      return r;
    }
    if (numeric) {
      r = in.Num(x) < in.Num(y);
    } else {
      // String mode compares the string forms byte by byte, lowered first when case-insensitive.
      // '10' sorts before '9' here but after it with NUMERIC.
      std::string sx = in.Str(x), sy = in.Str(y);
      if (noCase) {
        sx = Object::Lower(sx);
        sy = Object::Lower(sy);
      }
      r = desc ? sy < sx : sx < sy;
      return r;
    }
    // This is reached only in numeric mode, where descending compares the operands the other way
    // round.
    return desc ? in.Num(y) < in.Num(x) : r;
  });
  arr->elems = std::move(v);
  return self;
}

// ---- String ----

std::string Text(Interpreter& in, const Value& self) {
  // A primitive string is used directly and a String wrapper through its stored primitive;
  // anything else goes through the interpreter's conversion.
  if (self.kind == Kind::String) return self.str();
  if (self.kind == Kind::Object && self.obj->cls == Class::String) return self.obj->primitive.str();
  return in.Str(self);
}
Value StringCtor(Interpreter& in, const Value& self, Args& a) {
  std::string s = a.empty() ? "" : in.Str(a[0]);
  // Under new, the fresh object becomes a String wrapper holding the text. A plain call returns a
  // primitive string, and no argument gives empty text.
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
  // The negated range test also rejects NaN, since every comparison with NaN is false. A
  // fractional index truncates, so charAt(1.7) is the second byte.
  if (!(i >= 0 && i < static_cast<double>(s.size()))) return in.MakeStr("");
  return in.MakeStr(s.substr(static_cast<std::size_t>(i), 1));
}
Value StringCharCodeAt(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  double i = in.Num(Arg(a, 0));
  // Out of range gives NaN. In range, the result is the byte value 0–255, so a multibyte character
  // reports only its first byte.
  if (!(i >= 0 && i < static_cast<double>(s.size()))) return Value::Num(std::nan(""));
  return Value::Num(static_cast<unsigned char>(s[static_cast<std::size_t>(i)]));
}
Value StringIndexOf(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self), n = in.Str(Arg(a, 0));
  double from = a.size() > 1 ? in.Num(a[1]) : 0;
  // A NaN or negative start becomes 0, and huge values are capped at 1e15 before the size_t cast.
  // A start past the end finds nothing: 'abc'.indexOf('', 4) is -1, while indexOf('', 3) is 3.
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
    // A negative start finds nothing. Infinity and NaN leave npos, which searches the whole
    // string. Otherwise rfind takes a match beginning at or before from.
    if (d < 0) return Value::Num(-1);
    if (std::isfinite(d)) from = static_cast<std::size_t>(d);
  }
  auto p = s.rfind(n, from);
  return Value::Num(p == std::string::npos ? -1 : static_cast<double>(p));
}
Value StringSubstr(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  std::size_t n = s.size();
  // The start goes through RelIndex, so a negative start counts from the end. The length defaults
  // to the rest, NaN or a non-positive length gives empty text, and longer lengths are clamped:
  // 'hello'.substr(-3, 2) is 'll'.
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
  // Unlike slice, a negative or NaN index becomes 0 rather than counting from the end, and
  // reversed bounds are swapped: 'hello'.substring(4, 1) is 'ell'.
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
  // 'hello'.slice(-3) is 'llo'. A start at or after the end gives empty text rather than swapping
  // the bounds.
  std::size_t b = RelIndex(in, Arg(a, 0), s.size(), 0), e = RelIndex(in, Arg(a, 1), s.size(), s.size());
  return in.MakeStr(b < e ? s.substr(b, e - b) : "");
}
Value StringSplit(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  std::vector<Value> parts;
  // With no separator, the result is a one-element array holding the whole text. Each piece made
  // in any branch spends one unit.
  if (a.empty() || a[0].kind == Kind::Undefined) {
    in.Spend(1);
    parts.push_back(in.MakeStr(s));
  } else {
    std::string sep = in.Str(a[0]);
    // An empty separator splits into single bytes, so a multibyte character is cut apart.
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
        // Each occurrence ends a piece, and the text after the last occurrence is the final piece:
        // 'a,,b' split on ',' gives 'a', '', 'b'.
        parts.push_back(in.MakeStr(s.substr(i, j == std::string::npos ? std::string::npos : j - i)));
        if (j == std::string::npos) break;
        i = j + sep.size();
      }
    }
    if (a.size() > 1 && a[1].kind != Kind::Undefined) {
      double lim = in.Num(a[1]);
      // The limit is applied after all pieces are built and only truncates. NaN, a negative limit,
      // or one at or above the piece count keeps everything; 'a,b'.split(',', 1) gives ['a'].
      if (lim >= 0 && lim < static_cast<double>(parts.size())) parts.resize(static_cast<std::size_t>(lim));
    }
  }
  return Value::Obj(in.NewArray(std::move(parts)));
}
Value StringUpper(Interpreter& in, const Value& self, Args&) {
  std::string s = Text(in, self);
  // Only ASCII a–z change; every other byte, including those of multibyte characters, is kept as
  // it is.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return in.MakeStr(s);
}
Value StringLower(Interpreter& in, const Value& self, Args&) { return in.MakeStr(Object::Lower(Text(in, self))); }
Value StringConcat(Interpreter& in, const Value& self, Args& a) {
  std::string s = Text(in, self);
  for (const Value& v : a) {
    s += in.Str(v);
    // The running length is checked after each argument, so the script halts once it passes
    // kMaxStringLength.
    if (s.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return in.MakeStr(s);
}
Value StringFromCharCode(Interpreter& in, const Value&, Args& a) {
  std::string s;
  for (const Value& v : a) {
    // Each code is cut to 16 bits and encoded as UTF-8 of one to three bytes, and code 0 is
    // dropped. 65 gives 'A', 233 gives bytes C3 A9, 8364 gives E2 82 AC, and 70000 wraps to 4464
    // first.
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

// ---- Number / Boolean ----

Value NumberCtor(Interpreter& in, const Value& self, Args& a) {
  // No argument gives 0. Under new, the object becomes a Number wrapper, as with String.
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
  // Radix 10, a radix outside 2–36, or a non-finite value uses the standard decimal form.
  // Otherwise digits are built least significant first: (255).toString(16) is 'ff',
  // (-10).toString(2) is '-1010', and 3.7 in base 2 is '11'.
  if (radix < 2 || radix > 36 || radix == 10 || !std::isfinite(d)) return in.MakeStr(avm1::NumberToString(d));
  // Clamping to ±9e15 keeps the value below 2^53 and well inside long long, so the cast and the
  // negation on the next line cannot overflow.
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
Value BooleanCtor(Interpreter& in, const Value& self, Args& a) {
  // No argument gives false. Under new, the object becomes a Boolean wrapper.
  bool b = !a.empty() && in.Bool(a[0]);
  if (in.Constructing() && self.kind == Kind::Object) {
    self.obj->cls = Class::Boolean;
    self.obj->primitive = Value::Bool(b);
    return self;
  }
  return Value::Bool(b);
}
Value BooleanToString(Interpreter& in, const Value& self, Args&) {
  // A Boolean wrapper is unwrapped first, so new Boolean(false) prints 'false' rather than the
  // truth value of the object itself.
  Value v = self.kind == Kind::Object && self.obj->cls == Class::Boolean ? self.obj->primitive : self;
  return in.MakeStr(in.Bool(v) ? "true" : "false");
}

// ---- global functions ----

Value ParseInt(Interpreter& in, const Value&, Args& a) {
  // No argument gives undefined rather than NaN. Leading space, tab, CR and LF are skipped, and
  // then one sign is taken.
  if (a.empty()) return Value::Undef();
  std::string s = in.Str(Arg(a, 0));
  int radix = a.size() > 1 && a[1].kind != Kind::Undefined ? avm1::ToInt32(in.Num(a[1])) : 0;
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  // A 0x prefix forces radix 16 when the radix is 0 or 16. With no radix, a leading 0 followed by
  // more text picks octal, and otherwise 10 is used. '0x1F' gives 31 and '017' gives 15.
  if ((radix == 0 || radix == 16) && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    radix = 16;
    i += 2;
  } else if (radix == 0 && i + 1 < s.size() && s[i] == '0') {
    radix = 8;  // a leading zero means octal
  }
  if (radix == 0) radix = 10;
  if (radix < 2 || radix > 36) return Value::Num(std::nan(""));
  double v = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    // Letters of either case count as 10–35, and any other character maps to 99, which every radix
    // rejects. Reading stops at the first invalid digit: '12abc' gives 12, while 'abc' with radix
    // 10 reads no digit and gives NaN.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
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
  // The scan finds the longest prefix shaped like a signed decimal with an optional fraction and
  // exponent, and converts only that prefix with strtod. '3.5e2px' gives 350 and '.5' gives 0.5.
  std::size_t b = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // With no digit before or after the point the result is NaN, so '-.' gives NaN.
  if (!digits) return Value::Num(std::nan(""));
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // An exponent is kept only if digits follow it, so '1e' and '1e+' give 1.
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      i = j;
    }
  }
  return Value::Num(std::strtod(s.substr(b, i - b).c_str(), nullptr));
}
Value IsNaN(Interpreter& in, const Value&, Args& a) { return Value::Bool(std::isnan(in.Num(Arg(a, 0)))); }
Value IsFinite(Interpreter& in, const Value&, Args& a) { return Value::Bool(std::isfinite(in.Num(Arg(a, 0)))); }
Value Escape(Interpreter& in, const Value&, Args& a) {
  std::string s = in.Str(Arg(a, 0)), out;
  for (unsigned char c : s) {
    // Every byte except the letters and digits accepted by std::isalnum becomes %XX in uppercase
    // hex. A space gives %20, and 'é' in UTF-8 gives %C3%A9.
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return in.MakeStr(out);
}
Value Unescape(Interpreter& in, const Value&, Args& a) {
  std::string s = in.Str(Arg(a, 0)), out;
  auto hexv = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A % followed by two hex digits of either case becomes that byte; any other % is copied as it
    // is. '%41b' gives 'Ab' and '%zz' stays '%zz'.
    if (s[i] == '%' && i + 2 < s.size() + 0 && hexv(s[i + 1]) >= 0 && hexv(s[i + 2]) >= 0) {
      out += static_cast<char>(hexv(s[i + 1]) * 16 + hexv(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return in.MakeStr(out);
}
Value SetIntervalFn(Interpreter& in, const Value&, Args& a) {
  Stage& s = in.GetStage();
  avm1::Interval iv;
  std::size_t next = 0;
  // Two forms are accepted: (function, ms, args...) and (object, methodName, ms, args...). next is
  // the index of the period argument, and too few arguments give undefined.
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
  // A non-finite or non-positive period is stored as 0. Everything after the period is kept as
  // call arguments, so setInterval(f, 100, 1, 2) keeps [1, 2].
  iv.periodMs = std::isfinite(ms) && ms > 0 ? ms : 0;
  iv.args.assign(a.begin() + static_cast<std::ptrdiff_t>(next + 1), a.end());
  // When the table is full, the limit is reported and undefined returned, before anything is
  // charged or added.
  if (s.Script().intervals.size() >= limits::kMaxIntervals) {
    s.ReportLimit(Limit::Intervals);
    return Value::Undef();
  }
  in.ChargeElements(iv.args.size());
  // Ids come from a per-script counter incremented on each successful call. The first run is due
  // one period after the current script clock.
  iv.id = s.Script().nextInterval++;
  iv.dueMs = s.Script().clockMs + iv.periodMs;
  s.Script().intervals.push_back(std::move(iv));
  return Value::Num(s.Script().intervals.back().id);
}
Value ClearIntervalFn(Interpreter& in, const Value&, Args& a) {
  Stage& s = in.GetStage();
  double id = in.Num(Arg(a, 0));
  // Every interval whose id equals the converted argument is removed; an unknown id removes
  // nothing.
  std::erase_if(s.Script().intervals, [&](const avm1::Interval& i) { return i.id == id; });
  return Value::Undef();
}
Value GetTimerFn(Interpreter& in, const Value&, Args&) {
  // The script clock in whole milliseconds, rounded down.
  return Value::Num(std::floor(in.GetStage().Script().clockMs));
}

// ---- Math ----

double N(Interpreter& in, const Args& a, std::size_t i) { return in.Num(Arg(a, i)); }
// Defines a one-argument Math native that converts the first argument to x and returns EXPR; a
// missing argument converts as undefined.
#define GLX_MATH1(NAME, EXPR) \
  Value NAME(Interpreter& in, const Value&, Args& a) { double x = N(in, a, 0); return Value::Num(EXPR); }
// round is floor(x + 0.5), so halves go up: 2.5 gives 3 and -2.5 gives -2.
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
// atan2 takes y as arg 0 and x as arg 1.
Value MathAtan2(Interpreter& in, const Value&, Args& a) { return Value::Num(std::atan2(N(in, a, 0), N(in, a, 1))); }
// Two operands; a missing second one is NaN, no operands give the identity.
Value MinMax(Interpreter& in, Args& a, bool max) {
  // Arguments after the second are ignored, so Math.max(1, 5, 9) is 5.
  if (a.empty()) return Value::Num(max ? -HUGE_VAL : HUGE_VAL);
  double x = in.Num(a[0]), y = a.size() > 1 ? in.Num(a[1]) : std::nan("");
  if (std::isnan(x) || std::isnan(y)) return Value::Num(std::nan(""));
  return Value::Num(max ? std::max(x, y) : std::min(x, y));
}
Value MathMin(Interpreter& in, const Value&, Args& a) { return MinMax(in, a, false); }
Value MathMax(Interpreter& in, const Value&, Args& a) { return MinMax(in, a, true); }
Value MathRandom(Interpreter& in, const Value&, Args&) {
  // Xorshift on the script's 32-bit state, written back through the reference so each call
  // advances it. Dividing by 2^32 keeps the result in [0, 1).
  std::uint32_t& r = in.GetStage().Script().rng;
  r ^= r << 13;
  r ^= r >> 17;
  r ^= r << 5;
  return Value::Num(r / 4294967296.0);
}

// ---- MovieClip ----

Clip* SelfClip(Interpreter& in, const Value& self) { return self.kind == Kind::Clip ? in.ClipOf(self) : nullptr; }
// Clip methods act only when this is a clip value that still resolves; otherwise they do nothing
// and return undefined.
Value ClipPlay(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().SetPlaying(*c, true);
  return Value::Undef();
}
Value ClipStop(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().SetPlaying(*c, false);
  return Value::Undef();
}
Value ClipGotoAndPlay(Interpreter& in, const Value& self, Args& a) {
  // The frame argument is passed on unconverted; the boolean selects playing (true) or stopping
  // (false) after the jump.
  if (Clip* c = SelfClip(in, self)) in.GotoValue(c, Arg(a, 0), true, 0);
  return Value::Undef();
}
Value ClipGotoAndStop(Interpreter& in, const Value& self, Args& a) {
  if (Clip* c = SelfClip(in, self)) in.GotoValue(c, Arg(a, 0), false, 0);
  return Value::Undef();
}
Value ClipNextFrame(Interpreter& in, const Value& self, Args&) {
  // Steps one frame from currentFrame and leaves the clip stopped there.
  if (Clip* c = SelfClip(in, self)) in.GetStage().Goto(*c, c->currentFrame + 1, false);
  return Value::Undef();
}
Value ClipPrevFrame(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().Goto(*c, c->currentFrame - 1, false);
  return Value::Undef();
}

Value ClipCreateEmpty(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  // Name and depth are required. The new clip has no character (null, id 0) and is placed under
  // this clip at the converted depth.
  if (!c || a.size() < 2) return Value::Undef();
  std::string name = in.Str(a[0]);
  double depth = in.Num(a[1]);
  Clip* k = in.GetStage().CreateClip(*c, nullptr, 0, name, avm1::ToInt32(depth), nullptr);
  return in.StartNewClip(k, Value::Undef());
}
Value ClipAttachMovie(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.size() < 3) return Value::Undef();
  std::string id = in.Str(a[0]), name = in.Str(a[1]);
  double depth = in.Num(a[2]);
  Stage& s = in.GetStage();
  // The linkage id is looked up in the movie's exports, and only a sprite can be attached;
  // anything else gives undefined. Arg 3, when present, is passed on to StartNewClip.
  const Character* ch = s.GetMovie().FindExport(id);
  if (!ch || ch->kind != Character::Kind::Sprite) return Value::Undef();
  Clip* k = s.CreateClip(*c, ch, ch->sprite->id, name, avm1::ToInt32(depth), nullptr);
  return in.StartNewClip(k, Arg(a, 3));
}
Value ClipDuplicate(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  // Name and depth are required; arg 2, when present, is passed to DuplicateClip.
  if (!c || a.size() < 2) return Value::Undef();
  std::string name = in.Str(a[0]);
  double depth = in.Num(a[1]);
  return in.DuplicateClip(c, name, depth, Arg(a, 2));
}
Value ClipRemove(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().RemoveClip(*c);
  return Value::Undef();
}
Value ClipGetDepth(Interpreter& in, const Value& self, Args&) {
  Clip* c = SelfClip(in, self);
  return c ? Value::Num(in.GetStage().DepthOf(*c)) : Value::Undef();
}
Value ClipNextHighestDepth(Interpreter& in, const Value& self, Args&) {
  // The last display-list entry, less kDepthOffset, plus one gives the answer, never below 0. A
  // top child stored at kDepthOffset + 4 gives 5, and an empty list gives 0.
  Clip* c = SelfClip(in, self);
  if (!c) return Value::Undef();
  int next = 0;
  if (!c->displayList.empty())
    next = std::max(next, c->displayList.rbegin()->first - Stage::kDepthOffset + 1);
  return Value::Num(next);
}
Value ClipInstanceAtDepth(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.empty()) return Value::Undef();
  double d = in.Num(a[0]);
  if (!std::isfinite(d)) return Value::Undef();
  // Script depth d is stored under key d + kDepthOffset. A non-finite depth or an empty slot gives
  // undefined.
  auto it = c->displayList.find(avm1::ToInt32(d) + Stage::kDepthOffset);
  if (it == c->displayList.end()) return Value::Undef();
  // Objects scripts cannot address (shapes) answer with their clip.
  return in.MakeClip(in.GetStage().TargetPath(it->second.clip ? *it->second.clip : *c));
}
Value ClipSwapDepths(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  // A clip without a parent cannot be moved, and an undefined argument does nothing.
  if (!c || !c->parent || a.empty()) return Value::Undef();
  const Value& t = a[0];
  if (t.kind == Kind::Undefined) return Value::Undef();
  Stage& s = in.GetStage();
  // A clip value, or a target-path string that resolves, names the partner. A clip value that does
  // not resolve does nothing, while a string naming no clip falls through and is converted as a
  // number.
  Clip* other = t.kind == Kind::Clip ? in.ClipOf(t)
                : t.kind == Kind::String ? s.ResolveTarget(c, t.str()) : nullptr;
  if (t.kind == Kind::Clip || other) {
    // Only a sibling trades places.
    if (other && other != c && other->parent == c->parent) s.MoveClip(*c, s.DepthOf(*other));
    return Value::Undef();
  }
  // A numeric argument is the new depth, and a non-finite one becomes 0.
  double d = in.Num(t);
  int depth = std::isfinite(d) ? avm1::ToInt32(d) : 0;
  s.MoveClip(*c, depth);
  return Value::Undef();
}

}  // namespace

void InstallBuiltins(Interpreter& in) {
  Stage& s = in.GetStage();
  auto& p = s.Script().protos;
  // The Object prototype is made first with no parent. Every other prototype and the global object
  // here are made on top of it, so they inherit its methods.
  p.object = in.NewObject(nullptr);
  p.function = in.NewObject(p.object);
  s.Script().global = in.NewObject(p.object);
  Object* g = s.Script().global;
  // Makes the constructor function with its prototype and publishes it on the global object under
  // name; the returned function is where static members are put.
  auto klass = [&](const char* name, avm1::NativeFn ctor, Object* proto) {
    Object* f = in.NewFunction(ctor, proto);
    Define(in, g, name, Value::Obj(f));
    return f;
  };
  Method(in, p.object, "toString", ObjectToString);
  Method(in, p.object, "valueOf", ObjectValueOf);
  Method(in, p.object, "hasOwnProperty", HasOwnProperty);
  klass("Object", ObjectCtor, p.object);
  Method(in, p.function, "call", FunctionCall);
  Method(in, p.function, "apply", FunctionApply);
  // Function, like MovieClip later on, reuses the Object constructor, bound to its own prototype.
  klass("Function", ObjectCtor, p.function);

  p.array = in.NewObject(p.object);
  Method(in, p.array, "push", ArrayPush);
  Method(in, p.array, "pop", ArrayPop);
  Method(in, p.array, "shift", ArrayShift);
  Method(in, p.array, "unshift", ArrayUnshift);
  Method(in, p.array, "join", ArrayJoin);
  Method(in, p.array, "toString", ArrayToString);
  Method(in, p.array, "slice", ArraySlice);
  Method(in, p.array, "splice", ArraySplice);
  Method(in, p.array, "concat", ArrayConcat);
  Method(in, p.array, "reverse", ArrayReverse);
  Method(in, p.array, "sort", ArraySort);
  Object* array = klass("Array", ArrayCtor, p.array);
  // Sort flag constants live on the Array constructor; ArraySort reads only 1, 2 and 16.
  const std::pair<const char*, int> sortFlags[] = {{"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4},
                                                   {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16}};
  for (auto [n, v] : sortFlags) Define(in, array, n, Value::Num(v));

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
  Object* string = klass("String", StringCtor, p.string);
  Method(in, string, "fromCharCode", StringFromCharCode);

  p.number = in.NewObject(p.object);
  Method(in, p.number, "toString", NumberToString);
  Method(in, p.number, "valueOf", ObjectValueOf);
  Object* number = klass("Number", NumberCtor, p.number);
  // These are the largest finite double and the smallest positive subnormal double.
  Define(in, number, "MAX_VALUE", Value::Num(1.79769313486231e+308));
  Define(in, number, "MIN_VALUE", Value::Num(4.94065645841247e-324));
  Define(in, number, "NaN", Value::Num(std::nan("")));
  Define(in, number, "POSITIVE_INFINITY", Value::Num(HUGE_VAL));
  Define(in, number, "NEGATIVE_INFINITY", Value::Num(-HUGE_VAL));

  p.boolean = in.NewObject(p.object);
  Method(in, p.boolean, "toString", BooleanToString);
  Method(in, p.boolean, "valueOf", ObjectValueOf);
  klass("Boolean", BooleanCtor, p.boolean);

  Object* math = in.NewObject(p.object);
  Define(in, g, "Math", Value::Obj(math));
  const std::pair<const char*, avm1::NativeFn> mathFns[] = {
      {"abs", MathAbs},   {"floor", MathFloor}, {"ceil", MathCeil}, {"round", MathRound}, {"sqrt", MathSqrt},
      {"sin", MathSin},   {"cos", MathCos},     {"tan", MathTan},   {"asin", MathAsin},   {"acos", MathAcos},
      {"atan", MathAtan}, {"exp", MathExp},     {"log", MathLog},   {"pow", MathPow},     {"atan2", MathAtan2},
      {"min", MathMin},   {"max", MathMax},     {"random", MathRandom}};
  for (auto [n, f] : mathFns) Method(in, math, n, f);
  // SQRT1_2 is derived as sqrt2 / 2 rather than taken from a named constant.
  const std::pair<const char*, double> mathConsts[] = {
      {"PI", std::numbers::pi},       {"E", std::numbers::e},           {"LN2", std::numbers::ln2},
      {"LN10", std::numbers::ln10},   {"LOG2E", std::numbers::log2e},   {"LOG10E", std::numbers::log10e},
      {"SQRT2", std::numbers::sqrt2}, {"SQRT1_2", std::numbers::sqrt2 / 2}};
  for (auto [n, v] : mathConsts) Define(in, math, n, Value::Num(v));

  p.movieClip = in.NewObject(p.object);
  Method(in, p.movieClip, "play", ClipPlay);
  Method(in, p.movieClip, "stop", ClipStop);
  Method(in, p.movieClip, "gotoAndPlay", ClipGotoAndPlay);
  Method(in, p.movieClip, "gotoAndStop", ClipGotoAndStop);
  Method(in, p.movieClip, "nextFrame", ClipNextFrame);
  Method(in, p.movieClip, "prevFrame", ClipPrevFrame);
  Method(in, p.movieClip, "createEmptyMovieClip", ClipCreateEmpty);
  Method(in, p.movieClip, "attachMovie", ClipAttachMovie);
  Method(in, p.movieClip, "duplicateMovieClip", ClipDuplicate);
  Method(in, p.movieClip, "removeMovieClip", ClipRemove);
  Method(in, p.movieClip, "getDepth", ClipGetDepth);
  Method(in, p.movieClip, "getNextHighestDepth", ClipNextHighestDepth);
  Method(in, p.movieClip, "getInstanceAtDepth", ClipInstanceAtDepth);
  Method(in, p.movieClip, "swapDepths", ClipSwapDepths);
  klass("MovieClip", ObjectCtor, p.movieClip);

  const std::pair<const char*, avm1::NativeFn> globals[] = {
      {"parseInt", ParseInt},       {"parseFloat", ParseFloat},       {"isNaN", IsNaN},
      {"isFinite", IsFinite},       {"escape", Escape},               {"unescape", Unescape},
      {"setInterval", SetIntervalFn}, {"clearInterval", ClearIntervalFn}, {"getTimer", GetTimerFn},
      {"ASSetPropFlags", AsSetPropFlags}};
  // Global functions go on the global object itself, not on a prototype, with the same
  // don't-enumerate flag as every other built-in.
  for (auto [n, f] : globals) Method(in, g, n, f);
  Define(in, g, "NaN", Value::Num(std::nan("")));
  Define(in, g, "Infinity", Value::Num(HUGE_VAL));
}

}  // namespace swf
