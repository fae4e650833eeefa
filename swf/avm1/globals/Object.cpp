// Object: the root class; toString, valueOf, hasOwnProperty.
#include <cmath>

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
    return Value::Bool(c && c->vars.count(in.Key(in.Str(Arg(a, 0)))));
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
  if (self.kind != Kind::Object || a.size() < 2) return Value::Bool(false);
  std::string name = in.Str(a[0]);
  Value get = a[1], set = Arg(a, 2);
  if (name.empty() || get.kind != Kind::Object || !get.obj->IsFunction()) return Value::Bool(false);
  Object* setter = set.kind == Kind::Object && set.obj->IsFunction() ? set.obj : nullptr;
  if (set.kind != Kind::Null && !setter) return Value::Bool(false);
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

}  // namespace

void InstallObject(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  Method(in, p.object, "toString", ObjectToString);
  Method(in, p.object, "valueOf", ObjectValueOf);
  Method(in, p.object, "hasOwnProperty", HasOwnProperty);
  Method(in, p.object, "addProperty", AddProperty);
  DefineClass(in, g, "Object", ObjectCtor, p.object);
}

}  // namespace swf::globals
