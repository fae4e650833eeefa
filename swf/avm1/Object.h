#pragma once
// Script objects: plain objects, arrays, functions and the scope records of
// running functions. All live in the stage's heap and die with it (or when
// the collector finds them unreachable between ticks), so plain pointers are safe.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "swf/avm1/Value.h"
#include "swf/avm1/Watch.h"

namespace swf {
class Interpreter;
struct BitmapSurface;
}

namespace swf::avm1 {

using NativeFn = Value (*)(Interpreter& in, const Value& self, std::vector<Value>& args);

enum PropFlags : std::uint8_t { kDontEnum = 1, kDontDelete = 2, kReadOnly = 4 };

struct Object;

// An array slot never written (or deleted): undefined when read, skipped
// when enumerated.
inline Value Hole() {
  Value v;
  v.b = true;
  return v;
}
inline bool IsHole(const Value& v) { return v.kind == Value::Kind::Undefined && v.b; }

struct Property {
  std::string name;  // as first written, for enumeration
  Value value;
  std::uint8_t flags = 0;
  // A property made by addProperty reads and writes through these.
  Object* getter = nullptr;
  Object* setter = nullptr;
};

struct ScriptFunction {
  const std::uint8_t* code = nullptr;  // body inside the movie's bytes (kept alive by the stage)
  std::size_t size = 0;
  std::shared_ptr<const std::vector<Value>> pool;  // constant pool at definition
  std::vector<std::pair<std::uint8_t, std::string>> params;  // register (0: none), name
  std::uint16_t flags = 0;    // DefineFunction2 preload/suppress flags
  std::uint8_t registers = 0;
  bool v2 = false;
  Object* scope = nullptr;      // scope chain captured at definition
  std::uint64_t baseClip = 0;   // timeline that defined it
};

struct Object {
  enum class Class : std::uint8_t { Plain, Array, Function, String, Number, Boolean, Activation, With, Super };
  Class cls = Class::Plain;
  Object* proto = nullptr;  // __proto__
  std::vector<Property> props;
  std::unordered_map<std::string, std::uint32_t> index;  // key -> position in props
  std::vector<Value> elems;      // array elements from 0, holes among them
  // An array's length is elems.size() unless `sparse`: then `length`, which
  // wraps in 32 bits, and elements past the dense part are named properties.
  bool sparse = false;
  std::int32_t length = 0;
  Value primitive;               // wrapped value; With target; Super's this
  Object* scopeParent = nullptr; // next scope outward (Activation, With)
  NativeFn native = nullptr;     // native function or constructor
  std::unique_ptr<ScriptFunction> fn;
  std::shared_ptr<BitmapSurface> bitmap;  // BitmapData pixels
  std::unique_ptr<Watches> watches;       // made by the first watch()
  // On a class's prototype: the interfaces `implements` named, out of the
  // scripts' sight (instanceof reads them).
  std::vector<Object*> interfaces;
  bool marked = false;

  bool IsFunction() const { return cls == Class::Function; }
  Property* Find(const std::string& key) {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &props[it->second];
  }
  // Creates or overwrites; an existing property keeps its name and flags.
  void Set(const std::string& key, const std::string& name, Value v, std::uint8_t flags = 0) {
    if (Property* p = Find(key)) {
      p->value = std::move(v);
      return;
    }
    index.emplace(key, static_cast<std::uint32_t>(props.size()));
    props.push_back({name, std::move(v), flags});
  }
  bool Remove(const std::string& key) {
    auto it = index.find(key);
    if (it == index.end()) return true;
    if (props[it->second].flags & kDontDelete) return false;
    props.erase(props.begin() + it->second);
    index.clear();
    for (std::uint32_t i = 0; i < props.size(); ++i) index.emplace(IndexKey(i), i);
    return true;
  }
  // Keys are the names, lower-cased before SWF 7; the first key written wins.
  std::string IndexKey(std::uint32_t i) const { return caseSensitive ? props[i].name : Lower(props[i].name); }
  bool caseSensitive = true;

  // Names before SWF 7 match without case, beyond ASCII too.
  static std::string Lower(std::string s) {
    for (char& c : s) {
      if (static_cast<unsigned char>(c) >= 0x80) return LowerText(s);
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  }
};

}  // namespace swf::avm1
