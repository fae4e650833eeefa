// Function: call and apply.
#include <cmath>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

Value FunctionCall(Interpreter& in, const Value& self, Args& a) {
  Args rest(a.size() > 1 ? a.begin() + 1 : a.end(), a.end());
  return in.Call(self, Arg(a, 0), std::move(rest));
}
Value FunctionApply(Interpreter& in, const Value& self, Args& a) {
  Args rest;
  Value list = Arg(a, 1);
  if (list.kind == Kind::Object && list.obj->cls == Class::Array) rest = list.obj->elems;
  return in.Call(self, Arg(a, 0), std::move(rest));
}

// Function(x) answers x; Function() a bare object that inherits nothing.
Value FunctionCtor(Interpreter& in, const Value& self, Args& a) {
  if (!a.empty()) return a[0];
  if (in.Constructing()) return self;
  return Value::Obj(in.NewObject(nullptr));
}

}  // namespace

void InstallFunction(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  Method(in, p.function, "call", FunctionCall);
  Method(in, p.function, "apply", FunctionApply);
  DefineClass(in, g, "Function", FunctionCtor, p.function);
}

}  // namespace swf::globals
