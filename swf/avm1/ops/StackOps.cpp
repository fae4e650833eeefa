// Stack, register and constant-pool actions; trace.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

void Interpreter::StackOp(Op op, Reader& r) {
  switch (op) {
    case Op::Pop: Pop(); break;
    case Op::Trace: Trace(Pop()); break;
    case Op::PushDuplicate: { Value v = stack_.size() > base_ ? stack_.back() : Value::Undef(); Push(v); break; }
    case Op::StackSwap: {
      Value b = Pop(), a = Pop();
      Push(b);
      Push(a);
      break;
    }
    case Op::StoreRegister: {
      Value* reg = Register(r.U8());
      if (reg) *reg = stack_.size() > base_ ? stack_.back() : Value::Undef();
      break;
    }
    case Op::ConstantPool: {
      unsigned n = r.U16();
      auto pool = std::make_shared<std::vector<Value>>();
      ChargeElements(n);
      for (unsigned i = 0; i < n && !r.AtEnd(); ++i) pool->push_back(MakeStr(r.String()));
      pool_ = std::move(pool);
      break;
    }
    case Op::Push:
      while (!r.AtEnd()) PushItem(avm1::DecodePushItem(r));
      break;
    default: break;
  }
}

}  // namespace swf
