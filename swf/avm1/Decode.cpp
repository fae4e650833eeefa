/*
 * Turns AVM1 byte code into typed records without running it. DecodeAction frames one record at
 * pc. The opcode byte is followed, for opcodes with a payload, by a little-endian 16-bit length,
 * and both reads are bounds-checked against size. The other functions parse a record's payload
 * through a Reader, which the caller builds from Action::Payload().
 */
#include "swf/avm1/Decode.h"

#include "swf/Error.h"

namespace swf::avm1 {

// The caller must keep pc below size, since the opcode byte is read before any check.
Action DecodeAction(const std::uint8_t* code, std::size_t size, std::size_t pc) {
  Action a;
  a.op = static_cast<Op>(code[pc++]);
  if (HasPayload(a.op)) {
    if (pc + 2 > size) throw Error("truncated action");
    // Little-endian length: for example, bytes 0x05 0x01 give 0x0105 = 261.
    a.payloadSize = code[pc] | (code[pc + 1] << 8);
    pc += 2;
    // Compared as payloadSize > size - pc so the sum cannot overflow; pc <= size holds after the
    // check above.
    if (a.payloadSize > size - pc) throw Error("truncated action");
  }
  // An opcode without a payload gets a zero-length payload at the next byte, and next is simply pc
  // + 1.
  a.payload = code + pc;
  a.next = pc + a.payloadSize;
  return a;
}

TryHeader DecodeTry(Reader& r) {
  TryHeader t;
  std::uint8_t flags = r.U8();
  t.hasCatch = flags & 1;
  t.hasFinally = flags & 2;
  t.catchInRegister = flags & 4;
  t.trySize = r.U16();
  t.catchSize = r.U16();
  t.finallySize = r.U16();
  if (t.catchInRegister) t.catchRegister = r.U8();
  else t.catchName = r.String();
  return t;
}

FunctionHeader DecodeFunction(Op op, Reader& r) {
  FunctionHeader f;
  f.name = r.String();
  unsigned params = r.U16();
  f.v2 = op == Op::DefineFunction2;
  if (f.v2) {
    f.registers = r.U8();
    f.flags = r.U16();
    // Stops early when the payload runs out, so a declared count larger than the data yields fewer
    // params.
    for (unsigned i = 0; i < params && !r.AtEnd(); ++i) {
      std::uint8_t reg = r.U8();
      f.params.emplace_back(reg, r.String());
    }
  } else {
    for (unsigned i = 0; i < params && !r.AtEnd(); ++i) f.params.emplace_back(0, r.String());
  }
  f.bodySize = r.U16();
  return f;
}

PushItem DecodePushItem(Reader& r) {
  PushItem p;
  using K = PushItem::Kind;
  switch (r.U8()) {
    case 0: p.kind = K::String; p.str = r.String(); break;
    case 1: p.kind = K::Float; p.num = r.F32(); break;
    case 2: p.kind = K::Null; break;
    case 3: p.kind = K::Undefined; break;
    case 4: p.kind = K::Register; p.index = r.U8(); break;
    case 5: p.kind = K::Bool; p.b = r.U8() != 0; break;
    case 6: p.kind = K::Double; p.num = r.F64(); break;
    // Reinterpreted as signed: 0xFFFFFFFF pushes -1.
    case 7: p.kind = K::Int; p.num = static_cast<std::int32_t>(r.U32()); break;
    case 8: p.kind = K::Constant; p.index = r.U8(); break;
    case 9: p.kind = K::Constant; p.index = r.U16(); break;
    default: throw Error("unknown push type");
  }
  return p;
}

}  // namespace swf::avm1
