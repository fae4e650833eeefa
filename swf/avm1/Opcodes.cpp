/*
 * Maps each of the 256 action codes to the family whose handler runs it, using a table built
 * during compilation. MakeTable fills the families from lists of named codes. FamilyOf is then a
 * single array read. Any code in no list, End included, keeps the zero enumerator Unknown.
 */
#include "swf/avm1/Opcodes.h"

#include <array>
#include <initializer_list>

namespace swf::avm1 {

namespace {

using F = OpFamily;

constexpr std::array<OpFamily, 256> MakeTable() {
  // Value-initialisation starts every slot as Unknown, the enumerator with value zero, so unlisted
  // codes need no entry.
  std::array<OpFamily, 256> t{};
  auto set = [&t](F family, std::initializer_list<Op> ops) {
    // Each call overwrites its slots, so a code named in two lists would end up in the later
    // family.
    for (Op op : ops) t[static_cast<std::uint8_t>(op)] = family;
  };
  set(F::Timeline,
     {Op::NextFrame, Op::PreviousFrame, Op::Play, Op::Stop, Op::ToggleQuality, Op::StopSounds, Op::EndDrag,
      Op::SetTarget2, Op::GetProperty, Op::SetProperty, Op::CloneSprite, Op::RemoveSprite, Op::StartDrag,
      Op::TargetPath, Op::GotoFrame, Op::GetUrl, Op::WaitForFrame, Op::WaitForFrame2, Op::SetTarget,
      Op::GotoLabel, Op::GetUrl2, Op::Call, Op::GotoFrame2});
  set(F::Arithmetic,
     {Op::Add, Op::Subtract, Op::Multiply, Op::Divide, Op::Modulo, Op::Equals, Op::Less, Op::And, Op::Or,
      Op::Not, Op::ToInteger, Op::RandomNumber, Op::GetTime, Op::Add2, Op::Less2, Op::Greater, Op::Equals2,
      Op::StrictEquals, Op::ToNumber, Op::Increment, Op::Decrement, Op::BitAnd, Op::BitOr, Op::BitXor,
      Op::BitLShift, Op::BitRShift, Op::BitURShift});
  set(F::Strings,
     {Op::StringEquals, Op::StringLess, Op::StringGreater, Op::StringLength, Op::MbStringLength,
      Op::StringExtract, Op::MbStringExtract, Op::StringAdd, Op::CharToAscii, Op::MbCharToAscii,
      Op::AsciiToChar, Op::MbAsciiToChar, Op::ToString});
  set(F::Stack,
     {Op::Pop, Op::Trace, Op::PushDuplicate, Op::StackSwap, Op::StoreRegister, Op::ConstantPool, Op::Push});
  set(F::Variables, {Op::GetVariable, Op::SetVariable, Op::DefineLocal, Op::DefineLocal2, Op::Delete2});
  set(F::Objects,
     {Op::Delete, Op::CallFunction, Op::NewObject, Op::NewMethod, Op::InitArray, Op::InitObject, Op::TypeOf,
      Op::Enumerate, Op::Enumerate2, Op::GetMember, Op::SetMember, Op::CallMethod, Op::InstanceOf,
      Op::CastOp, Op::ImplementsOp, Op::Extends});
  set(F::Control,
     {Op::Return, Op::Throw, Op::DefineFunction2, Op::DefineFunction, Op::Try, Op::With, Op::Jump, Op::If});
  return t;
}

// Built as a constant expression, so the table is filled before any code runs and needs no runtime
// initialisation.
constexpr std::array<OpFamily, 256> kTable = MakeTable();

}  // namespace

// Casting to an 8-bit index keeps every Op inside the table's 256 slots, even a value that matches
// no named enumerator.
OpFamily FamilyOf(Op op) { return kTable[static_cast<std::uint8_t>(op)]; }

}  // namespace swf::avm1
