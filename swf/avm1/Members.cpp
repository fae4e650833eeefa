// Members of objects, arrays and strings; prototypes; equality and types.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

Object* Interpreter::NewArray(std::vector<Value> elems) {
  // Charged before the object exists, so a heap halt leaves no half-built array.
  ChargeElements(elems.size());
  Object* a = NewObject(s_.Script().protos.array);
  a->cls = Class::Array;
  a->elems = std::move(elems);
  return a;
}

Object* Interpreter::NewFunction(avm1::NativeFn f, Object* prototype) {
  Object* o = NewObject(s_.Script().protos.function);
  o->cls = Class::Function;
  o->native = f;
  // Links the pair both ways, prototype and prototype.constructor, both DontEnum so EnumerateNames
  // skips them.
  if (prototype) {
    o->Set(Key("prototype"), "prototype", Value::Obj(prototype), avm1::kDontEnum);
    prototype->Set(Key("constructor"), "constructor", Value::Obj(o), avm1::kDontEnum);
  }
  return o;
}

// Where member lookup starts for a value; primitives use their class prototypes, and null or
// undefined give nullptr, so FindInChain finds nothing.
Object* Interpreter::ProtoOf(const Value& v) {
  switch (v.kind) {
    case Kind::Object: return v.obj->proto;
    case Kind::String: return s_.Script().protos.string;
    case Kind::Number: return s_.Script().protos.number;
    case Kind::Bool: return s_.Script().protos.boolean;
    case Kind::Clip: {
      // Text fields answer with their own methods, clips of a class with its.
      Clip* c = ClipOf(v);
      if (c && c->proto.kind == Kind::Object) return c->proto.obj;
      // Falls back to the MovieClip prototype when the TextField prototype has not been made yet.
      return c && c->field && s_.Script().protos.textField ? s_.Script().protos.textField : s_.Script().protos.movieClip;
    }
    default: return nullptr;
  }
}

// Key lowercases names below version 7, so "LENGTH" matches "length" there. String length counts
// UTF-16 units: an "é" stored in two UTF-8 bytes counts 1.
Value Interpreter::GetMember(const Value& obj, const std::string& name) {
  std::string key = Key(name);
  switch (obj.kind) {
    case Kind::Clip: return GetClipMember(ClipOf(obj), name);
    case Kind::String:
      if (key == "length") return Value::Num(static_cast<double>(avm1::ToUtf16(obj.str()).size()));
      break;
    case Kind::Object: {
      Object* o = obj.obj;
      // A super object skips its own properties and searches from its prototype.
      if (o->cls == Class::Super) {
        const Value* v = FindInChain(o->proto, key, nullptr);
        return v ? *v : Value::Undef();
      }
      if (key == "__proto__") return o->proto ? Value::Obj(o->proto) : Value::Undef();
      if (o->cls == Class::Array) {
        if (key == "length") return Value::Num(ArrayLength(*o));
        std::size_t i;
        // Uses the unlowered name; a hole reads as undefined, and an index past elems falls
        // through to the properties.
        if (ArrayIndex(name, i) && i < o->elems.size()) return avm1::IsHole(o->elems[i]) ? Value::Undef() : o->elems[i];
      }
      if (o->cls == Class::String && key == "length")
        return Value::Num(static_cast<double>(avm1::ToUtf16(o->primitive.str()).size()));
      avm1::Property* p = FindPropInChain(o, key);
      // A getter anywhere on the chain runs with the original object as this.
      if (p && p->getter) return Call(Value::Obj(p->getter), obj, {});
      return p ? p->value : Value::Undef();
    }
    default: break;
  }
  const Value* v = FindInChain(ProtoOf(obj), key, nullptr);
  return v ? *v : Value::Undef();
}

// Assignments to primitives, null and undefined are dropped.
void Interpreter::SetMember(const Value& obj, const std::string& name, const Value& assigned) {
  if (obj.kind == Kind::Clip) return SetClipMember(ClipOf(obj), name, assigned);
  if (obj.kind != Kind::Object) return;
  Object* o = obj.obj;
  std::string key = Key(name);
  if (key == "__proto__") {
    o->proto = assigned.kind == Kind::Object ? assigned.obj : nullptr;
    return;
  }
  // Only watched keys go through Watched, whose callback result is what gets stored; the old value
  // is read with GetMember, which may itself run a getter.
  const Value v = o->watches && o->watches->count(key)
                      ? Watched([o] { return o->watches.get(); }, key, obj, GetMember(obj, name), assigned)
                      : assigned;
  if (o->cls == Class::Array) {
    if (key == "length") {
      SetArrayLength(*this, *o, avm1::ToInt32(Num(v)));
      return;
    }
    // A numbered name past the end moves the length (in 32 bits, so it may
    // wrap); small plain numbers are kept in order, the rest as properties.
    std::int32_t k;
    // Example: an array of length 2 given "10" gets length 11, and elems grows to 11 with holes. A
    // name like "4294967295" gives k = -1, which never moves the length.
    if (ArrayIndex32(name, k)) {
      if (k >= ArrayLength(*o))
        SetArrayLength(*this, *o, static_cast<std::int32_t>(static_cast<std::uint32_t>(k) + 1u));
      std::size_t i;
      // Dense storage is used only while the array is not sparse, or the index already lies inside
      // elems; other numbered names become properties below.
      if (ArrayIndex(name, i) && i < kMaxArrayLength && (!o->sparse || i < o->elems.size())) {
        if (i >= o->elems.size()) {
          ChargeElements(i + 1 - o->elems.size());
          o->elems.resize(i + 1, avm1::Hole());
        }
        // Any undefined, a hole marker included, is written as Value::Undef(), so the slot holds a
        // plain element.
        o->elems[i] = v.kind == Kind::Undefined ? Value::Undef() : v;
        return;
      }
    }
  }
  // An accessor found anywhere on the chain takes the assignment, even an inherited one, before
  // any own property is considered.
  if (avm1::Property* p = FindPropInChain(o, key); p && (p->getter || p->setter)) {
    if (p->setter) Call(Value::Obj(p->setter), obj, {v});
    return;  // a property without setter is read-only
  }
  // Only an own property is overwritten; a read-only one silently keeps its value. An inherited
  // plain value is shadowed by a new own property below.
  if (avm1::Property* p = o->Find(key)) {
    if (!(p->flags & avm1::kReadOnly)) p->value = v;
    return;
  }
  if (o->props.size() >= limits::kMaxScriptObjects) throw Error("too many properties");
  // The charge covers the entry plus both the key and the display name.
  s_.Script().ChargeHeap(avm1::Runtime::kEntryCost + 2 * name.size());
  o->Set(key, name, v);
}

Value Interpreter::Watched(const std::function<avm1::Watches*()>& watches, const std::string& key,
                           const Value& self, const Value& old, const Value& v) {
  // The busy flag makes an assignment to the same key from inside its own callback store directly
  // instead of recursing.
  avm1::Watches* w = watches();
  auto it = w ? w->find(key) : avm1::Watches::iterator{};
  if (!w || it == w->end() || it->second.busy) return v;
  // Copied: the callback may unwatch or watch again.
  const avm1::Watch watch = it->second;
  it->second.busy = true;
  // Clears busy even when the callback throws. It looks the entry up again because the callback
  // may have unwatched it or removed the holder.
  struct Idle {
    const std::function<avm1::Watches*()>& watches;
    const std::string& key;
    ~Idle() {
      if (avm1::Watches* w = watches())
        if (auto it = w->find(key); it != w->end()) it->second.busy = false;
    }
  } idle{watches, key};
  // Callback arguments are the watched name, old value, new value and the watch's data; its answer
  // is the value stored.
  return Call(watch.callback, self, {MakeStr(watch.name), old, v, watch.data});
}

namespace {
// Whether a prototype chain from `o` reaches `proto`, directly or through
// the interfaces its classes implement (and the interfaces those extend).
bool Reaches(Interpreter& in, Object* o, Object* ctor, Object* proto, int depth) {
  // The prototype chain is capped at kMaxProtoChain, and interface nesting at 8 levels, beyond
  // which only plain prototypes are compared.
  for (int i = 0; o && i < kMaxProtoChain; ++i, o = o->proto) {
    if (o == proto) return true;
    if (depth >= 8) continue;
    // Copied: reading a prototype may run a getter that changes the list.
    const std::vector<Object*> interfaces = o->interfaces;
    for (Object* iface : interfaces) {
      // Interfaces are held as constructors, so naming the constructor itself counts as a match.
      if (iface == ctor) return true;
      Value ip = in.GetMember(Value::Obj(iface), "prototype");
      if (ip.kind == Kind::Object && Reaches(in, ip.obj, ctor, proto, depth + 1)) return true;
    }
  }
  return false;
}
}  // namespace

bool Interpreter::InstanceOf(const Value& v, Object* ctor) {
  // Clips are instances of MovieClip, or of the class registered for them.
  if (!ctor || (v.kind != Kind::Object && v.kind != Kind::Clip)) return false;
  Value proto = GetMember(Value::Obj(ctor), "prototype");
  if (proto.kind != Kind::Object) return false;
  // Clips start from ProtoOf, so a registered class prototype or MovieClip is searched.
  return Reaches(*this, v.kind == Kind::Object ? v.obj->proto : ProtoOf(v), ctor, proto.obj, 0);
}

std::vector<std::string> Interpreter::EnumerateNames(const Value& v) {
  std::vector<std::string> names;  // oldest first
  if (v.kind == Kind::Clip) {
    if (Clip* c = ClipOf(v)) {
      // Clips list their named child clips first, then their variables.
      for (auto& [d, o] : c->displayList)
        if (o.clip && !o.name.empty()) names.push_back(o.name);
      for (auto& [k, val] : c->vars) names.push_back(k);
    }
    return names;
  }
  if (v.kind != Kind::Object) return names;
  std::vector<std::string> seen;
  Object* o = v.obj;
  for (int depth = 0; o && depth < kMaxProtoChain; ++depth, o = o->proto) {
    std::vector<std::string> level;
    if (o->cls == Class::Array)
      for (std::size_t i = 0; i < o->elems.size(); ++i)
        if (!avm1::IsHole(o->elems[i])) level.push_back(std::to_string(i));
    for (std::uint32_t i = 0; i < o->props.size(); ++i) {
      std::string key = o->IndexKey(i);
      // Checked before DontEnum, so a hidden own property still hides an enumerable inherited one
      // of the same key. Array indices never enter seen.
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      if (!(o->props[i].flags & avm1::kDontEnum)) level.push_back(o->props[i].name);
    }
    // Inherited names come out after the object's own.
    names.insert(names.begin(), level.begin(), level.end());
  }
  return names;
}

bool Interpreter::Equals2(const Value& a0, const Value& b0) {
  Value a = a0, b = b0;
  auto nullish = [](const Value& v) { return v.kind == Kind::Undefined || v.kind == Kind::Null; };
  if (a.kind == Kind::Object && b.kind == Kind::Object) {
    if (a.obj == b.obj) return true;
    // Below version 6, two distinct objects both wrapping 3 compare equal through valueOf; from
    // version 6 they are unequal.
    if (version_ >= 6) return false;
    // SWF 5 compares two objects by their values (boxed numbers alike).
    a = Primitive(a);
    b = Primitive(b);
    if (a.kind == Kind::Object || b.kind == Kind::Object) return a.kind == b.kind && a.obj == b.obj;
  } else if (a.kind == Kind::Object && b.kind != Kind::Clip) {
    // An object meets anything else by its value: one without valueOf is undefined.
    a = Primitive(a);
    if (a.kind == Kind::Object) return false;
    // Without a value (undefined) it equals only undefined and null.
    if (b.kind == Kind::Number && !nullish(a)) return Num(a) == b.num || (std::isnan(Num(a)) && std::isnan(b.num));
  } else if (b.kind == Kind::Object && a.kind != Kind::Clip) {
    b = Primitive(b);
    if (b.kind == Kind::Object) return false;
    if (a.kind == Kind::Number && !nullish(b)) return a.num == Num(b) || (std::isnan(a.num) && std::isnan(Num(b)));
  }
  // undefined == null is true, while undefined == 0 and null == false are false.
  if (nullish(a) || nullish(b)) return nullish(a) && nullish(b);
  if (a.kind == b.kind) {
    switch (a.kind) {
      case Kind::Bool: return a.b == b.b;
      // NaN equals NaN here, unlike in ECMAScript.
      case Kind::Number: return a.num == b.num || (std::isnan(a.num) && std::isnan(b.num));
      case Kind::Object: return a.obj == b.obj;
      // Strings and clip references compare by their text.
      default: return a.str() == b.str();
    }
  }
  if (a.kind == Kind::Object || b.kind == Kind::Object) return false;
  if (a.kind == Kind::Clip || b.kind == Kind::Clip) return false;
  // The remaining mixed primitive kinds compare as numbers: "3" == 3 and true == 1 are both true.
  return Num(a) == Num(b);
}

Value Interpreter::TypeOf(const Value& v) {
  const char* t = "undefined";
  switch (v.kind) {
    case Kind::Null: t = "null"; break;
    case Kind::Bool: t = "boolean"; break;
    case Kind::Number: t = "number"; break;
    case Kind::String: t = "string"; break;
    case Kind::Clip: {
      // Buttons and text fields are objects to scripts; only clips are movieclips.
      Clip* c = ClipOf(v);
      t = c && (c->button || c->field) ? "object" : "movieclip";
      break;
    }
    case Kind::Object: t = v.obj->IsFunction() ? "function" : "object"; break;
    default: break;
  }
  // Even the type name is counted in the script heap and may halt it.
  return MakeStr(t);
}

}  // namespace swf
