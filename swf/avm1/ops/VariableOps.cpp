// Variable actions.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

void Interpreter::VariableOp(Op op) {
  switch (op) {
    case Op::Delete2: Push(Value::Bool(DeleteVariable(PopStr()))); break;
    case Op::GetVariable: Push(GetVariable(PopStr())); break;
    case Op::SetVariable: { Value v = Pop(); SetVariable(PopStr(), v); break; }
    case Op::DefineLocal: {  // DefineLocal: a function local, or a timeline variable outside functions
      Value v = Pop();
      std::string name = PopStr();
      Value holder;
      std::string var;
      if (activation_) activation_->Set(Key(name), name, v);
      else if (SplitVariablePath(name, holder, var)) SetMember(holder, var, v);  // `var /:a` outside functions
      else SetClipMember(Scope(), name, v);
      break;
    }
    case Op::DefineLocal2: {
      std::string name = PopStr();
      Value holder;
      std::string var;
      if (activation_) {
        if (!activation_->Find(Key(name))) activation_->Set(Key(name), name, Value::Undef());
      } else if (SplitVariablePath(name, holder, var)) {
        if (holder.kind != Kind::Undefined && !HasMember(holder, var)) SetMember(holder, var, Value::Undef());
      } else if (Clip* c = Scope(); c && !HasMember(MakeClip(*c), name)) {
        // A name the clip already answers, from its prototype too, stays as it is.
        SetClipMember(c, name, Value::Undef());
      }
      break;
    }
    default: break;
  }
}

}  // namespace swf
