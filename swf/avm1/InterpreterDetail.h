#pragma once
// Helpers shared by the interpreter's files.
#include <algorithm>
#include <cmath>
#include <string>

#include "swf/Error.h"
#include "swf/avm1/Interpreter.h"

namespace swf::avm1::detail {


inline const char* const kPropertyNames[] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha",
    "_visible", "_width", "_height", "_rotation", "_target", "_framesloaded", "_name",
    "_droptarget", "_url", "_highquality", "_focusrect", "_soundbuftime", "_quality",
    "_xmouse", "_ymouse"};

inline int PropertyIndex(const std::string& name) {
  if (name.empty() || name[0] != '_') return -1;
  std::string low = ToLower(name);
  for (int i = 0; i < static_cast<int>(std::size(kPropertyNames)); ++i)
    if (low == kPropertyNames[i]) return i;
  return -1;
}

// Finite numbers into int range (frame numbers, property indexes).
inline int ClampInt(double d) { return static_cast<int>(std::clamp(std::trunc(d), -1e9, 1e9)); }

// Joined without spare capacity: long strings are kept as they are made.
inline std::string Concat(const std::string& a, const std::string& b) {
  std::string r;
  r.reserve(a.size() + b.size());
  r += a;
  r += b;
  return r;
}

inline bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && ToLower(s.substr(0, prefix.size())) == ToLower(prefix);
}

// "0", "12": array element names. Leading zeros and signs name plain properties.
inline bool ArrayIndex(const std::string& name, std::size_t& out) {
  if (name.empty() || name.size() > 9 || (name.size() > 1 && name[0] == '0')) return false;
  std::size_t v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  out = v;
  return true;
}

// The index an array's length follows for a name: digits with an optional
// '-', taken modulo 2^32 as a signed 32-bit number ("4294967296" is 0).
inline bool ArrayIndex32(const std::string& name, std::int32_t& out) {
  std::size_t at = !name.empty() && name[0] == '-' ? 1 : 0;
  if (at == name.size()) return false;
  std::uint32_t v = 0;
  for (std::size_t k = at; k < name.size(); ++k) {
    char c = name[k];
    if (c < '0' || c > '9') return false;
    v = v * 10u + static_cast<std::uint32_t>(c - '0');
  }
  out = static_cast<std::int32_t>(at ? 0u - v : v);
  return true;
}

using limits::kMaxArrayLength;

inline std::int32_t ArrayLength(const avm1::Object& a) {
  return a.sparse ? a.length : static_cast<std::int32_t>(a.elems.size());
}

// Sets an array's length as the player does: in 32 bits, dropping the
// elements from the new length up to the old one.
inline void SetArrayLength(Interpreter& in, avm1::Object& a, std::int32_t len) {
  const std::int32_t old = ArrayLength(a);
  const bool dense = !a.sparse && len >= 0 && static_cast<std::size_t>(len) <= kMaxArrayLength;
  const std::size_t keep = static_cast<std::size_t>(std::max(len, 0));
  if (dense && keep > a.elems.size()) in.ChargeElements(keep - a.elems.size());
  if (dense || keep < a.elems.size()) a.elems.resize(dense ? keep : std::min(keep, a.elems.size()), avm1::Hole());
  if (len < old)
    for (std::size_t i = a.props.size(); i-- > 0;) {
      std::int32_t k;
      if (ArrayIndex32(a.props[i].name, k) && k >= std::max(len, 0) && k < old) a.Remove(a.IndexKey(static_cast<std::uint32_t>(i)));
    }
  if (!dense) {
    a.sparse = true;
    a.length = len;
  }
}
using limits::kMaxProtoChain;

// Counts nested script entries of every kind (calls, try blocks, call() of
// frames) across interpreters: each takes machine stack.
struct CallGuard {
  explicit CallGuard(Stage& s) : stage(s) {
    if (++stage.Script().depth > limits::kMaxScriptDepth) {
      --stage.Script().depth;
      stage.Script().Halt(Limit::ScriptDepth);
    }
  }
  ~CallGuard() { --stage.Script().depth; }
  Stage& stage;
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;
};

// Finds a property along the prototype chain starting at o.
inline const Value* FindInChain(Object* o, const std::string& key, Object** holder) {
  for (int i = 0; o && i < kMaxProtoChain; ++i, o = o->proto) {
    if (avm1::Property* p = o->Find(key)) {
      if (holder) *holder = o;
      return &p->value;
    }
  }
  return nullptr;
}

// The property itself (for getters and setters) along the prototype chain.
inline avm1::Property* FindPropInChain(Object* o, const std::string& key) {
  for (int i = 0; o && i < kMaxProtoChain; ++i, o = o->proto)
    if (avm1::Property* p = o->Find(key)) return p;
  return nullptr;
}

}  // namespace swf::avm1::detail

namespace swf {

// The interpreter's files (the only ones that include this header) use these
// short names.
using avm1::Object;
using avm1::Op;
using avm1::Value;
using Class = avm1::Object::Class;
using Kind = avm1::Value::Kind;
using namespace avm1::detail;

}  // namespace swf
