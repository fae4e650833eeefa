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

// The methods work on any object: an array's elements, or another object's
// numbered members up to its length, written back when they change. An
// array whose length left its elements behind (sparse) is taken the latter way.
class Elements {
 public:
  Elements(Interpreter& in, const Value& self) : in_(in), self_(self), arr_(ArrayOf(self)) {
    if (arr_ && arr_->sparse) arr_ = nullptr;
    if (arr_ || self.kind != Kind::Object) return;
    double n = in.Num(in.GetMember(self, "length"));
    n = std::isnan(n) || n < 0 ? 0 : std::min(std::trunc(n), static_cast<double>(limits::kMaxArrayLength));
    oldLength_ = static_cast<std::size_t>(n);
    in.Spend(oldLength_);
    for (std::size_t i = 0; i < oldLength_; ++i) own_.push_back(in.GetMember(self, std::to_string(i)));
  }
  bool Valid() const { return self_.kind == Kind::Object; }
  std::vector<Value>& V() { return arr_ ? arr_->elems : own_; }
  // Puts the elements back into an object that is not an array.
  void Store() {
    if (arr_ || !Valid()) return;
    in_.Spend(own_.size());
    for (std::size_t i = 0; i < own_.size(); ++i) in_.SetMember(self_, std::to_string(i), own_[i]);
    for (std::size_t i = own_.size(); i < oldLength_; ++i) {
      std::string key = in_.Key(std::to_string(i));
      self_.obj->Remove(key);
    }
    in_.SetMember(self_, "length", Value::Num(static_cast<double>(own_.size())));
  }
  void Grow(std::size_t extra) {
    if (V().size() + extra > limits::kMaxArrayLength) throw Error("array too long");
    in_.ChargeElements(extra);
  }

 private:
  Interpreter& in_;
  Value self_;
  Object* arr_;
  std::vector<Value> own_;
  std::size_t oldLength_ = 0;
};

Value ArrayCtor(Interpreter& in, const Value&, Args& a) {
  Object* arr = in.NewArray({});
  if (a.size() == 1 && a[0].kind == Kind::Number) {
    double n = a[0].num;
    if (n >= 0 && n <= (1 << 20) && n == std::trunc(n)) {
      in.ChargeElements(static_cast<std::size_t>(n));
      arr->elems.resize(static_cast<std::size_t>(n), avm1::Hole());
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
std::string Join(Interpreter& in, const std::vector<Value>& elems, const std::string& sep) {
  std::string out;
  for (std::size_t i = 0; i < elems.size(); ++i) {
    if (i) out += sep;
    const Value& v = elems[i];
    if (v.kind != Kind::Undefined || in.Version() >= 7) out += v.kind == Kind::Undefined ? "undefined" : in.Str(v);
    if (out.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return out;
}
Value ArrayJoin(Interpreter& in, const Value& self, Args& a) {
  Elements e(in, self);
  if (!e.Valid()) return Value::Undef();
  std::string sep = a.empty() || a[0].kind == Kind::Undefined ? "," : in.Str(a[0]);
  return in.MakeStr(Join(in, e.V(), sep));
}
Value ArrayToString(Interpreter& in, const Value& self, Args&) {
  Object* arr = ArrayOf(self);
  return arr ? in.MakeStr(Join(in, arr->elems, ",")) : in.MakeStr("[object Object]");
}
Value ArrayPush(Interpreter& in, const Value& self, Args& a) {
  // Past its elements the length moves alone: each value goes in at it.
  if (Object* arr = ArrayOf(self); arr && arr->sparse) {
    in.Spend(a.size());
    for (const Value& v : a) in.SetMember(self, std::to_string(arr->length), v);
    return Value::Num(arr->length);
  }
  Elements e(in, self);
  if (!e.Valid()) return Value::Undef();
  e.Grow(a.size());
  e.V().insert(e.V().end(), a.begin(), a.end());
  e.Store();
  return Value::Num(static_cast<double>(e.V().size()));
}
Value ArrayPop(Interpreter& in, const Value& self, Args&) {
  Elements e(in, self);
  if (!e.Valid() || e.V().empty()) return Value::Undef();
  Value v = e.V().back();
  e.V().pop_back();
  e.Store();
  return v;
}
Value ArrayShift(Interpreter& in, const Value& self, Args&) {
  Elements e(in, self);
  if (!e.Valid() || e.V().empty()) return Value::Undef();
  Value v = e.V().front();
  e.V().erase(e.V().begin());
  e.Store();
  return v;
}
Value ArrayUnshift(Interpreter& in, const Value& self, Args& a) {
  Elements e(in, self);
  if (!e.Valid()) return Value::Undef();
  e.Grow(a.size());
  e.V().insert(e.V().begin(), a.begin(), a.end());
  e.Store();
  return Value::Num(static_cast<double>(e.V().size()));
}
// Relative index as slice/splice take it, clamped to [0, len].
Value ArraySlice(Interpreter& in, const Value& self, Args& a) {
  Elements e(in, self);
  if (!e.Valid()) return Value::Undef();
  const std::vector<Value>& v = e.V();
  std::size_t n = v.size();
  std::size_t b = RelIndex(in, Arg(a, 0), n, 0), end = RelIndex(in, Arg(a, 1), n, n);
  std::vector<Value> out;
  if (b < end) out.assign(v.begin() + b, v.begin() + end);
  return Value::Obj(in.NewArray(std::move(out)));
}
Value ArraySplice(Interpreter& in, const Value& self, Args& a) {
  Elements e(in, self);
  if (!e.Valid() || a.empty()) return Value::Undef();
  std::vector<Value>& v = e.V();
  std::size_t n = v.size();
  std::size_t b = RelIndex(in, a[0], n, 0);
  std::size_t count = n - b;
  if (a.size() > 1) {
    double c = in.Num(a[1]);
    count = std::isnan(c) || c < 0 ? 0 : static_cast<std::size_t>(std::min(c, static_cast<double>(n - b)));
  }
  std::vector<Value> removed(v.begin() + b, v.begin() + b + count);
  v.erase(v.begin() + b, v.begin() + b + count);
  if (a.size() > 2) {
    e.Grow(a.size() - 2);
    v.insert(v.begin() + b, a.begin() + 2, a.end());
  }
  e.Store();
  return Value::Obj(in.NewArray(std::move(removed)));
}
Value ArrayConcat(Interpreter& in, const Value& self, Args& a) {
  Elements e(in, self);
  if (!e.Valid()) return Value::Undef();
  std::vector<Value> out = e.V();
  for (const Value& v : a) {
    if (Object* o = ArrayOf(v)) out.insert(out.end(), o->elems.begin(), o->elems.end());
    else out.push_back(v);
    if (out.size() > limits::kMaxArrayLength) throw Error("array too long");
  }
  in.ChargeElements(out.size());
  return Value::Obj(in.NewArray(std::move(out)));
}
Value ArrayReverse(Interpreter& in, const Value& self, Args&) {
  Elements e(in, self);
  if (!e.Valid()) return Value::Undef();
  std::reverse(e.V().begin(), e.V().end());
  e.Store();
  return self;
}
// The player's quicksort: the first element of each range is the pivot,
// scanned against from both ends; the left part is sorted before the right.
// Scripts see the comparator called in this very order, and equal elements
// end up where it puts them. Any comparator, even an inconsistent one, ends.
template <class Order>
void QuickSort(std::vector<std::size_t>& v, Order order) {
  std::vector<std::pair<std::size_t, std::size_t>> todo;  // ranges left, the next on top
  if (v.size() > 1) todo.emplace_back(0, v.size() - 1);
  while (!todo.empty()) {
    auto [lo, hi] = todo.back();
    todo.pop_back();
    const std::size_t pivot = v[lo];
    std::size_t i = lo + 1, j = hi;
    for (;;) {
      while (i < j && order(pivot, v[i]) > 0) ++i;
      while (j > lo && order(pivot, v[j]) <= 0) --j;
      if (i >= j) break;
      std::swap(v[i], v[j]);
    }
    std::swap(v[lo], v[j]);
    if (j + 1 < hi) todo.emplace_back(j + 1, hi);
    if (j > lo + 1) todo.emplace_back(lo, j - 1);
  }
}

namespace sortflag {
constexpr int CaseInsensitive = 1, Descending = 2, UniqueSort = 4, ReturnIndexedArray = 8, Numeric = 16;
}

// The order of two values as sort and sortOn compare them by their flags:
// below 0, 0 or above 0.
int Compare(Interpreter& in, const Value& x, const Value& y, int flags) {
  int r;
  if (flags & sortflag::Numeric) {
    double a = in.Num(x), b = in.Num(y);
    r = a < b ? -1 : a > b ? 1 : 0;
  } else {
    std::u16string a = avm1::ToUtf16(in.Str(x)), b = avm1::ToUtf16(in.Str(y));
    if (flags & sortflag::CaseInsensitive) {
      for (char16_t& c : a) c = avm1::LowerUnit(c);
      for (char16_t& c : b) c = avm1::LowerUnit(c);
    }
    r = a < b ? -1 : a > b ? 1 : 0;
  }
  return flags & sortflag::Descending ? -r : r;
}

// Sorts `v` by `order(x, y)`; returns what sort and sortOn give back: the
// array sorted in place, an array of the old indices in sorted order, or 0
// when UNIQUESORT finds two equal values (then nothing changes).
template <class Order>
Value SortBy(Interpreter& in, Elements& e, const Value& self, int flags, Order order) {
  std::vector<Value>& v = e.V();
  in.Spend(v.size());
  std::vector<std::size_t> idx(v.size());
  for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  bool tie = false;
  const std::vector<Value> values = v;  // a comparator may change the array meanwhile
  QuickSort(idx, [&](std::size_t x, std::size_t y) {
    in.Spend(1);  // a sorted array costs the quicksort n*n/2 comparisons
    int r = order(values[x], values[y]);
    if (r == 0) tie = true;
    return r;
  });
  if ((flags & sortflag::UniqueSort) && tie) return Value::Num(0);
  if (flags & sortflag::ReturnIndexedArray) {
    std::vector<Value> out;
    for (std::size_t i : idx) out.push_back(Value::Num(static_cast<double>(i)));
    in.ChargeElements(out.size());
    return Value::Obj(in.NewArray(std::move(out)));
  }
  std::vector<Value> sorted;
  for (std::size_t i : idx) sorted.push_back(values[i]);
  v = std::move(sorted);
  e.Store();
  return self;
}

// sort(), sort(flags), sort(compare), sort(compare, flags).
Value ArraySort(Interpreter& in, const Value& self, Args& a) {
  Elements e(in, self);
  if (!e.Valid()) return Value::Undef();
  Value cmp;
  int flags = 0;
  if (!a.empty() && a[0].kind == Kind::Object && a[0].obj->IsFunction()) {
    cmp = a[0];
    if (a.size() > 1) flags = avm1::ToInt32(in.Num(a[1]));
  } else if (!a.empty()) {
    flags = avm1::ToInt32(in.Num(a[0]));
  }
  return SortBy(in, e, self, flags, [&](const Value& x, const Value& y) {
    if (!cmp.obj) return Compare(in, x, y, flags);
    double r = in.Num(in.Call(cmp, Value::Undef(), {x, y}));
    int c = r < 0 ? -1 : r > 0 ? 1 : 0;
    return flags & sortflag::Descending ? -c : c;
  });
}

// sortOn(name, flags) or sortOn([names], flags or [flags]): by the first
// field, then the next on a tie.
Value ArraySortOn(Interpreter& in, const Value& self, Args& a) {
  Elements e(in, self);
  if (!e.Valid() || a.empty()) return Value::Undef();
  std::vector<std::string> fields;
  if (Object* list = ArrayOf(a[0])) {
    for (const Value& f : list->elems) fields.push_back(in.Str(f));
  } else {
    fields.push_back(in.Str(a[0]));
  }
  if (fields.empty()) return self;
  std::vector<int> flags(fields.size(), 0);
  int common = 0;
  if (a.size() > 1) {
    if (Object* list = ArrayOf(a[1])) {
      // One flag word per field, used only when the counts match.
      if (list->elems.size() == fields.size())
        for (std::size_t i = 0; i < fields.size(); ++i) flags[i] = avm1::ToInt32(in.Num(list->elems[i]));
    } else {
      common = avm1::ToInt32(in.Num(a[1]));
      for (int& f : flags) f = common;
    }
  }
  int whole = flags[0] & (sortflag::UniqueSort | sortflag::ReturnIndexedArray);
  return SortBy(in, e, self, whole, [&](const Value& x, const Value& y) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      Value fx = x.kind == Kind::Object ? in.GetMember(x, fields[i]) : Value::Undef();
      Value fy = y.kind == Kind::Object ? in.GetMember(y, fields[i]) : Value::Undef();
      if (int r = Compare(in, fx, fy, flags[i])) return r;
    }
    return 0;
  });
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
  Method(in, p.array, "sortOn", ArraySortOn);
  Object* array = DefineClass(in, g, "Array", ArrayCtor, p.array);
  const std::pair<const char*, int> sortFlags[] = {{"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4},
                                                   {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16}};
  for (auto [n, v] : sortFlags) Define(in, array, n, Value::Num(v));
}

}  // namespace swf::globals
