// Object: the root class; toString, valueOf, hasOwnProperty, addProperty,
// watchpoints.
#include <cmath>

#include "swf/avm1/InterpreterDetail.h"
#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

Value ObjectCtor(Interpreter& in, const Value& self, Args& a) {
  Value v = Arg(a, 0);
  if (v.kind == Kind::Object || v.kind == Kind::Clip) return v;
  if (v.kind == Kind::Number || v.kind == Kind::String || v.kind == Kind::Bool) {
    // A primitive comes back in its wrapper.
    avm1::Protos& p = in.GetStage().Script().protos;
    Object* box = in.Constructing() && self.kind == Kind::Object ? self.obj : in.NewObject(nullptr);
    box->proto = v.kind == Kind::Number ? p.number : v.kind == Kind::String ? p.string : p.boolean;
    box->cls = v.kind == Kind::Number ? Class::Number : v.kind == Kind::String ? Class::String : Class::Boolean;
    box->primitive = v;
    return Value::Obj(box);
  }
  if (in.Constructing()) return self;
  return Value::Obj(in.NewObject(in.GetStage().Script().protos.object));
}

Value ObjectValueOf(Interpreter&, const Value& self, Args&) {
  if (self.kind == Kind::Object && (self.obj->cls == Class::Number || self.obj->cls == Class::String ||
                                    self.obj->cls == Class::Boolean))
    return self.obj->primitive;
  return self;
}

namespace {

Value ObjectToString(Interpreter& in, const Value& self, Args&) {
  if (self.kind == Kind::Object && self.obj->IsFunction()) return in.MakeStr("[type Function]");
  if (self.kind == Kind::Clip) return in.MakeStr(self.str());
  return in.MakeStr("[object Object]");
}
Value HasOwnProperty(Interpreter& in, const Value& self, Args& a) {
  if (self.kind == Kind::Clip) {
    Clip* c = in.ClipOf(self);
    const std::string key = in.Key(in.Str(Arg(a, 0)));
    return Value::Bool(c && (c->vars.count(key) || c->accessors.count(key)));
  }
  if (self.kind != Kind::Object || a.empty()) return Value::Bool(false);
  std::string name = in.Str(Arg(a, 0));
  Object* o = self.obj;
  if (name.empty()) return Value::Bool(false);
  if (in.Key(name) == "__proto__") return Value::Bool(o->proto != nullptr);
  if (o->cls == Class::Array) {
    char* end = nullptr;
    unsigned long i = std::strtoul(name.c_str(), &end, 10);
    if (!name.empty() && *end == 0 && i < o->elems.size() && !avm1::IsHole(o->elems[i])) return Value::Bool(true);
  }
  return Value::Bool(o->Find(in.Key(name)) != nullptr);
}

// addProperty(name, getter, setter): false unless the name is not empty and
// the getter is a function; the setter may be null.
Value AddProperty(Interpreter& in, const Value& self, Args& a) {
  if ((self.kind != Kind::Object && self.kind != Kind::Clip) || a.size() < 2) return Value::Bool(false);
  std::string name = in.Str(a[0]);
  Value get = a[1], set = Arg(a, 2);
  if (name.empty() || get.kind != Kind::Object || !get.obj->IsFunction()) return Value::Bool(false);
  Object* setter = set.kind == Kind::Object && set.obj->IsFunction() ? set.obj : nullptr;
  if (set.kind != Kind::Null && !setter) return Value::Bool(false);
  if (self.kind == Kind::Clip) {
    // On a clip it takes the place of a variable of that name.
    Clip* c = in.ClipOf(self);
    if (!c) return Value::Bool(false);
    std::string key = in.Key(name);
    c->vars.erase(key);
    if (!c->accessors.count(key)) in.GetStage().Script().ChargeHeap(avm1::Runtime::kEntryCost + key.size());
    c->accessors[key] = {get, setter ? Value::Obj(setter) : Value::Undef()};
    return Value::Bool(true);
  }
  Object* o = self.obj;
  std::string key = in.Key(name);
  if (!o->Find(key)) {
    in.GetStage().Script().ChargeHeap(avm1::Runtime::kEntryCost + 2 * name.size());
    o->Set(key, name, Value::Undef());
  }
  avm1::Property* p = o->Find(key);
  p->getter = get.obj;
  p->setter = setter;
  return Value::Bool(true);
}

// watch(name, callback, data): the callback sees each later assignment to
// the property (name, old value, new value, data) and returns what is stored.
// One per property; it outlives a delete. Properties made by addProperty
// cannot be watched.
Value Watch(Interpreter& in, const Value& self, Args& a) {
  if ((self.kind != Kind::Object && self.kind != Kind::Clip) || a.size() < 2) return Value::Bool(false);
  const std::string name = in.Str(a[0]);
  const Value callback = a[1];
  if (name.empty() || callback.kind != Kind::Object || !callback.obj->IsFunction()) return Value::Bool(false);
  const std::string key = in.Key(name);
  avm1::Watches* watches = nullptr;
  if (self.kind == Kind::Clip) {
    Clip* c = in.ClipOf(self);
    if (!c || c->accessors.count(key)) return Value::Bool(false);
    watches = &c->watches;
  } else {
    Object* o = self.obj;
    if (const avm1::Property* p = o->Find(key); p && (p->getter || p->setter)) return Value::Bool(false);
    if (!o->watches) o->watches = std::make_unique<avm1::Watches>();
    watches = o->watches.get();
  }
  if (!watches->count(key)) {
    if (watches->size() >= 1024) return Value::Bool(false);
    in.GetStage().Script().ChargeHeap(avm1::Runtime::kEntryCost + 2 * name.size());
  }
  avm1::Watch& w = (*watches)[key];
  const bool busy = w.busy;
  w = {name, callback, Arg(a, 2), busy};
  return Value::Bool(true);
}

// unwatch(name): true when a watchpoint was there to remove.
Value Unwatch(Interpreter& in, const Value& self, Args& a) {
  if (a.empty()) return Value::Bool(false);
  const std::string key = in.Key(in.Str(a[0]));
  if (self.kind == Kind::Clip) {
    Clip* c = in.ClipOf(self);
    return Value::Bool(c && c->watches.erase(key));
  }
  if (self.kind != Kind::Object || !self.obj->watches) return Value::Bool(false);
  return Value::Bool(self.obj->watches->erase(key) > 0);
}

// isPropertyEnumerable(name): an own property that for..in lists.
Value IsPropertyEnumerable(Interpreter& in, const Value& self, Args& a) {
  if (a.empty()) return Value::Bool(false);
  const std::string name = in.Str(a[0]);
  if (self.kind == Kind::Clip) {
    Clip* c = in.ClipOf(self);
    return Value::Bool(c && c->vars.count(in.Key(name)));
  }
  if (self.kind != Kind::Object) return Value::Bool(false);
  Object* o = self.obj;
  if (o->cls == Class::Array) {
    std::size_t i;
    if (avm1::detail::ArrayIndex(name, i) && i < o->elems.size()) return Value::Bool(!avm1::IsHole(o->elems[i]));
  }
  const avm1::Property* p = o->Find(in.Key(name));
  return Value::Bool(p && !(p->flags & avm1::kDontEnum));
}

// isPrototypeOf(v): whether this object is on v's prototype chain.
Value IsPrototypeOf(Interpreter& in, const Value& self, Args& a) {
  const Value v = Arg(a, 0);
  if (self.kind != Kind::Object || (v.kind != Kind::Object && v.kind != Kind::Clip)) return Value::Bool(false);
  const Value first = in.GetMember(v, "__proto__");
  Object* p = first.kind == Kind::Object ? first.obj : nullptr;
  for (int depth = 0; p && depth < limits::kMaxProtoChain; ++depth, p = p->proto)
    if (p == self.obj) return Value::Bool(true);
  return Value::Bool(false);
}

}  // namespace

void InstallObject(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  Method(in, p.object, "toString", ObjectToString);
  Method(in, p.object, "valueOf", ObjectValueOf);
  Method(in, p.object, "hasOwnProperty", HasOwnProperty);
  Method(in, p.object, "addProperty", AddProperty);
  Method(in, p.object, "watch", Watch);
  Method(in, p.object, "unwatch", Unwatch);
  Method(in, p.object, "isPropertyEnumerable", IsPropertyEnumerable);
  Method(in, p.object, "isPrototypeOf", IsPrototypeOf);
  DefineClass(in, g, "Object", ObjectCtor, p.object);
}

}  // namespace swf::globals
