// Object actions: members, calls, construction, enumeration, classes.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

void Interpreter::ObjectOp(Op op) {
  switch (op) {
    case Op::Delete: {  // delete obj.name
      std::string name = PopStr();
      Value obj = Pop();
      bool ok = false;
      if (obj.kind == Kind::Object) {
        std::size_t i;
        if (obj.obj->cls == Class::Array && ArrayIndex(name, i) && i < obj.obj->elems.size()) {
          ok = !avm1::IsHole(obj.obj->elems[i]);
          obj.obj->elems[i] = avm1::Hole();
        } else {
          ok = obj.obj->Find(Key(name)) && obj.obj->Remove(Key(name));
        }
      } else if (Clip* c = obj.kind == Kind::Clip ? ClipOf(obj) : nullptr) {
        ok = c->vars.erase(Key(name)) > 0;
      }
      Push(Value::Bool(ok));
      break;
    }
    case Op::CallFunction: {
      std::string name = PopStr();
      std::vector<Value> args = PopArgs();
      Value self;  // a plain call runs with the calling timeline as this
      if (Clip* c = Scope()) self = MakeClip(*c);
      Value f = GetCallee(name, self);
      // A MovieClip method called by its bare name works on the scope's clip.
      if (self.kind == Kind::Undefined && f.IsObject() && f.obj->native)
        if (const Value* m = FindInChain(s_.Script().protos.movieClip, Key(name), nullptr); m && m->obj == f.obj)
          if (Clip* c = Scope()) self = MakeClip(*c);
      Push(Call(f, self, std::move(args)));
      HaltIfRemoved();
      break;
    }
    case Op::NewObject: {
      std::string name = PopStr();
      std::vector<Value> args = PopArgs();
      Push(Construct(GetVariable(name), std::move(args)));
      HaltIfRemoved();
      break;
    }
    case Op::NewMethod: {
      Value nameV = Pop();
      Value obj = Pop();
      std::vector<Value> args = PopArgs();
      std::string name = nameV.kind == Kind::Undefined ? "" : Str(nameV);
      Push(Construct(name.empty() ? obj : GetMember(obj, name), std::move(args)));
      if (obj.kind != Kind::Undefined && obj.kind != Kind::Null) HaltIfRemoved();
      break;
    }
    case Op::InitArray: Push(Value::Obj(NewArray(PopArgs()))); break;
    case Op::InitObject: {
      double n = PopNum();
      std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e6)) : 0;
      Object* o = NewObject(s_.Script().protos.object);
      for (std::size_t i = 0; i < count && stack_.size() > base_; ++i) {
        Value v = Pop();
        std::string name = PopStr();
        SetMember(Value::Obj(o), name, v);
      }
      Push(Value::Obj(o));
      break;
    }
    case Op::TypeOf: Push(TypeOf(Pop())); break;
    case Op::Enumerate: case Op::Enumerate2: {
      Value v = op == Op::Enumerate ? GetVariable(PopStr()) : Pop();
      std::vector<std::string> names = EnumerateNames(v);
      Spend(names.size());
      Push(Value::Nul());
      for (std::string& n : names) Push(MakeStr(std::move(n)));
      break;
    }
    case Op::GetMember: {
      Value nameV = Pop();
      Value obj = Pop();
      Push(GetMember(obj, Str(nameV)));
      break;
    }
    case Op::SetMember: {
      Value v = Pop();
      std::string name = PopStr();
      Value obj = Pop();
      SetMember(obj, name, v);
      break;
    }
    case Op::CallMethod: {
      Value nameV = Pop();
      Value obj = Pop();
      std::vector<Value> args = PopArgs();
      std::string name = nameV.kind == Kind::Undefined ? "" : Str(nameV);
      Push(CallMethod(obj, name, std::move(args)));
      if (obj.kind != Kind::Undefined && obj.kind != Kind::Null) HaltIfRemoved();
      break;
    }
    case Op::InstanceOf: {
      Value ctor = Pop();
      Value v = Pop();
      Push(Value::Bool(ctor.kind == Kind::Object && InstanceOf(v, ctor.obj)));
      break;
    }
    case Op::CastOp: {  // cast
      Value v = Pop();
      Value ctor = Pop();
      Push(ctor.kind == Kind::Object && InstanceOf(v, ctor.obj) ? v : Value::Nul());
      break;
    }
    case Op::ImplementsOp: {  // implements: the interfaces go on the class's prototype for instanceof
      Value ctor = Pop();
      std::vector<Value> interfaces = PopArgs();
      Value proto = ctor.kind == Kind::Object ? GetMember(ctor, "prototype") : Value::Undef();
      if (proto.kind != Kind::Object) break;
      proto.obj->interfaces.clear();
      for (const Value& i : interfaces)
        if (i.kind == Kind::Object) proto.obj->interfaces.push_back(i.obj);
      break;
    }
    case Op::Extends: {  // extends
      Value super = Pop();
      Value sub = Pop();
      if (super.kind != Kind::Object || sub.kind != Kind::Object) break;
      Value sp = GetMember(super, "prototype");
      Object* proto = NewObject(sp.kind == Kind::Object ? sp.obj : nullptr);
      proto->Set(Key("__constructor__"), "__constructor__", super, avm1::kDontEnum);
      if (version_ < 7) proto->Set(Key("constructor"), "constructor", super, avm1::kDontEnum);
      SetMember(sub, "prototype", Value::Obj(proto));
      break;
    }
    default: break;
  }
}

}  // namespace swf
