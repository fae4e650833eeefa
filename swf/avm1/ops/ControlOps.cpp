// Control actions: jumps, return, throw, functions, try and with blocks.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

void Interpreter::ControlOp(Op op, Reader& r) {
  switch (op) {
    case Op::Return: result_ = Pop(); returned_ = true; break;
    case Op::Throw: throw ScriptThrow{Pop()};
    case Op::DefineFunction2: case Op::DefineFunction: DefineFunction(op, r); break;
    case Op::Try: DoTry(r); break;
    case Op::With: {
      std::size_t size = r.U16();
      Value target = Pop();
      if (target.kind == Kind::String || target.kind == Kind::Number || target.kind == Kind::Bool) {
        // A primitive scopes as its wrapper object.
        Object* box = NewObject(ProtoOf(target));
        box->cls = target.kind == Kind::String ? Class::String : target.kind == Kind::Number ? Class::Number : Class::Boolean;
        box->primitive = target;
        target = Value::Obj(box);
      }
      if (target.kind != Kind::Object && target.kind != Kind::Clip) {
        pc_ = std::min(pc_ + size, size_);  // with(undefined) skips its block
        break;
      }
      if (withs_.size() + tries_ >= limits::kMaxBlockNesting) s_.Script().Halt(Limit::BlockNesting);
      Object* w = NewObject(nullptr);
      w->cls = Class::With;
      w->primitive = target;
      w->scopeParent = scope_;
      withs_.push_back({pc_, std::min(pc_ + size, size_), scope_});
      scope_ = w;
      break;
    }
    case Op::Jump: JumpBy(r.S16()); break;
    case Op::If: {
      std::int16_t offset = r.S16();
      if (Bool(Pop())) JumpBy(offset);
      break;
    }
    default: break;
  }
}

}  // namespace swf
