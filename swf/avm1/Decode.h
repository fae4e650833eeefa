#pragma once
// Byte code to typed actions, apart from running them: the record framing,
// and the payloads of the structured records. Malformed code throws swf::Error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "swf/avm1/Opcodes.h"
#include "swf/format/Reader.h"

namespace swf::avm1 {

// One action record of code[0, size) starting at pc.
struct Action {
  Op op = Op::End;
  const std::uint8_t* payload = nullptr;
  std::size_t payloadSize = 0;
  std::size_t next = 0;  // pc of the following record
  Reader Payload() const { return Reader(payload, payloadSize); }
};
Action DecodeAction(const std::uint8_t* code, std::size_t size, std::size_t pc);

// Try: block sizes and where the caught value goes.
struct TryHeader {
  bool hasCatch = false, hasFinally = false, catchInRegister = false;
  std::size_t trySize = 0, catchSize = 0, finallySize = 0;
  std::uint8_t catchRegister = 0;
  std::string catchName;
};
TryHeader DecodeTry(Reader& r);

// DefineFunction and DefineFunction2 up to the body, which follows the record.
struct FunctionHeader {
  std::string name;
  bool v2 = false;
  std::uint8_t registers = 0;
  std::uint16_t flags = 0;  // DefineFunction2 preload/suppress flags
  std::vector<std::pair<std::uint8_t, std::string>> params;  // register (0: none), name
  std::size_t bodySize = 0;
};
FunctionHeader DecodeFunction(Op op, Reader& r);

// One value of a Push record.
struct PushItem {
  enum class Kind : std::uint8_t { String, Float, Null, Undefined, Register, Bool, Double, Int, Constant };
  Kind kind = Kind::Undefined;
  std::string str;
  double num = 0;
  unsigned index = 0;  // register or constant number
  bool b = false;
};
PushItem DecodePushItem(Reader& r);

}  // namespace swf::avm1
