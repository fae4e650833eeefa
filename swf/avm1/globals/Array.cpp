// Array and its methods.
#include <cmath>
#include <algorithm>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

std::size_t RelIndex(Interpreter& in, const Value& v, std::size_t len, std::size_t dflt) {
  if (v.kind == Kind::Undefined) return dflt;
  double d = in.Num(v);
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  if (d < 0) d = std::max(0.0, static_cast<double>(len) + d);
  return static_cast<std::size_t>(std::min(d, static_cast<double>(len)));
}

namespace {

Object* ArrayOf(const Value& self) {
  return self.kind == Kind::Object && self.obj->cls == Class::Array ? self.obj : nullptr;
}

Value ArrayCtor(Interpreter& in, const Value&, Args& a) {
  Object* arr = in.NewArray({});
  if (a.size() == 1 && a[0].kind == Kind::Number) {
    double n = a[0].num;
    if (n >= 0 && n <= (1 << 20) && n == std::trunc(n)) {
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
    if (v.kind != Kind::Undefined || in.Version() >= 7) out += v.kind == Kind::Undefined ? "undefined" : in.Str(v);
    if (out.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return out;
}
Value ArrayJoin(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  std::string sep = a.empty() || a[0].kind == Kind::Undefined ? "," : in.Str(a[0]);
  return in.MakeStr(Join(in, arr, sep));
}
Value ArrayToString(Interpreter& in, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  return arr ? in.MakeStr(Join(in, arr, ",")) : in.MakeStr("[object Object]");
}
Value ArrayPush(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  if (arr->elems.size() + a.size() > limits::kMaxArrayLength) throw Error("array too long");
  in.ChargeElements(a.size());
  arr->elems.insert(arr->elems.end(), a.begin(), a.end());
  return Value::Num(static_cast<double>(arr->elems.size()));
}
Value ArrayPop(Interpreter&, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  if (!arr || arr->elems.empty()) return Value::Undef();
  Value v = arr->elems.back();
  arr->elems.pop_back();
  return v;
}
Value ArrayShift(Interpreter&, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  if (!arr || arr->elems.empty()) return Value::Undef();
  Value v = arr->elems.front();
  arr->elems.erase(arr->elems.begin());
  return v;
}
Value ArrayUnshift(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  if (arr->elems.size() + a.size() > limits::kMaxArrayLength) throw Error("array too long");
  in.ChargeElements(a.size());
  arr->elems.insert(arr->elems.begin(), a.begin(), a.end());
  return Value::Num(static_cast<double>(arr->elems.size()));
}
// Relative index as slice/splice take it, clamped to [0, len].
Value ArraySlice(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  std::size_t n = arr->elems.size();
  std::size_t b = RelIndex(in, Arg(a, 0), n, 0), e = RelIndex(in, Arg(a, 1), n, n);
  std::vector<Value> out;
  if (b < e) out.assign(arr->elems.begin() + b, arr->elems.begin() + e);
  return Value::Obj(in.NewArray(std::move(out)));
}
Value ArraySplice(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr || a.empty()) return Value::Undef();
  std::size_t n = arr->elems.size();
  std::size_t b = RelIndex(in, a[0], n, 0);
  std::size_t count = n - b;
  if (a.size() > 1) {
    double c = in.Num(a[1]);
    count = std::isnan(c) || c < 0 ? 0 : static_cast<std::size_t>(std::min(c, static_cast<double>(n - b)));
  }
  std::vector<Value> removed(arr->elems.begin() + b, arr->elems.begin() + b + count);
  arr->elems.erase(arr->elems.begin() + b, arr->elems.begin() + b + count);
  if (a.size() > 2) {
    if (arr->elems.size() + a.size() > limits::kMaxArrayLength) throw Error("array too long");
    in.ChargeElements(a.size());
    arr->elems.insert(arr->elems.begin() + b, a.begin() + 2, a.end());
  }
  return Value::Obj(in.NewArray(std::move(removed)));
}
Value ArrayConcat(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  std::vector<Value> out = arr->elems;
  for (const Value& v : a) {
    if (Object* o = ArrayOf(v)) out.insert(out.end(), o->elems.begin(), o->elems.end());
    else out.push_back(v);
    if (out.size() > limits::kMaxArrayLength) throw Error("array too long");
  }
  return Value::Obj(in.NewArray(std::move(out)));
}
Value ArrayReverse(Interpreter&, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  std::reverse(arr->elems.begin(), arr->elems.end());
  return self;
}
// Merge sort: stays well-defined when a script comparator is inconsistent.
template <class Less>
void MergeSort(std::vector<Value>& v, Less less) {
  std::vector<Value> tmp(v.size());
  for (std::size_t width = 1; width < v.size(); width *= 2) {
    for (std::size_t lo = 0; lo < v.size(); lo += 2 * width) {
      std::size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    v.swap(tmp);
  }
}
Value ArraySort(Interpreter& in, const Value& self, Args& a) {
  Object* arr = ArrayOf(self);
  if (!arr) return Value::Undef();
  Value cmp;
  int flags = 0;
  if (!a.empty() && a[0].kind == Kind::Object && a[0].obj->IsFunction()) {
    cmp = a[0];
    if (a.size() > 1) flags = avm1::ToInt32(in.Num(a[1]));
  } else if (!a.empty()) {
    flags = avm1::ToInt32(in.Num(a[0]));
  }
  bool desc = flags & 2, numeric = flags & 16, noCase = flags & 1;
  in.Spend(arr->elems.size());
  std::vector<Value> v = arr->elems;
  MergeSort(v, [&](const Value& x, const Value& y) {
    bool r;
    if (cmp.obj) {
      r = in.Num(in.Call(cmp, Value::Undef(), {x, y})) < 0;
      return r;
    }
    if (numeric) {
      r = in.Num(x) < in.Num(y);
    } else {
      std::string sx = in.Str(x), sy = in.Str(y);
      if (noCase) {
        sx = Object::Lower(sx);
        sy = Object::Lower(sy);
      }
      r = desc ? sy < sx : sx < sy;
      return r;
    }
    return desc ? in.Num(y) < in.Num(x) : r;
  });
  arr->elems = std::move(v);
  return self;
}

}  // namespace

void InstallArray(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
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
  Object* array = DefineClass(in, g, "Array", ArrayCtor, p.array);
  const std::pair<const char*, int> sortFlags[] = {{"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4},
                                                   {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16}};
  for (auto [n, v] : sortFlags) Define(in, array, n, Value::Num(v));
}

}  // namespace swf::globals
