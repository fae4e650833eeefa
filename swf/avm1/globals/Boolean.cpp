// Boolean.

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

Value BooleanCtor(Interpreter& in, const Value& self, Args& a) {
  bool b = !a.empty() && in.Bool(a[0]);
  if (in.Constructing() && self.kind == Kind::Object) {
    self.obj->cls = Class::Boolean;
    self.obj->primitive = Value::Bool(b);
    return self;
  }
  // Boolean() called without a value gives none.
  if (a.empty()) return Value::Undef();
  return Value::Bool(b);
}
Value BooleanToString(Interpreter& in, const Value& self, Args&) {
  Value v = self.kind == Kind::Object && self.obj->cls == Class::Boolean ? self.obj->primitive : self;
  return in.MakeStr(in.Bool(v) ? "true" : "false");
}

}  // namespace

void InstallBoolean(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  p.boolean = in.NewObject(p.object);
  Method(in, p.boolean, "toString", BooleanToString);
  Method(in, p.boolean, "valueOf", ObjectValueOf);
  DefineClass(in, g, "Boolean", BooleanCtor, p.boolean);
}

}  // namespace swf::globals
