#pragma once
// Builders for the structured action records (functions, try, with) that
// carry nested code, on top of the Actions byte-code writer.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "swf/Player.h"
#include "tests/support/SwfWriter.h"

namespace swf::test {

namespace op {
enum : std::uint8_t {
  Add2 = 0x47, Less2 = 0x48, Equals2 = 0x49, Pop = 0x17, GetVariable = 0x1C, SetVariable = 0x1D,
  Increment = 0x50, DefineLocal = 0x3C, CallFunction = 0x3D, Return = 0x3E, NewObject = 0x40,
  InitArray = 0x42, InitObject = 0x43, TypeOf = 0x44, Enumerate2 = 0x55, GetMember = 0x4E,
  SetMember = 0x4F, CallMethod = 0x52, InstanceOf = 0x54, Throw = 0x2A, Extends = 0x69,
  PushDuplicate = 0x4C, Delete = 0x3A,
};
}

// DefineFunction; an empty name leaves the function on the stack.
Actions& DefineFunction(Actions& a, const std::string& name, const std::vector<std::string>& params,
                        const Actions& body);
// DefineFunction2: params name their register (0: a local variable).
Actions& DefineFunction2(Actions& a, const std::string& name, std::uint8_t registers, std::uint16_t flags,
                         const std::vector<std::pair<std::uint8_t, std::string>>& params, const Actions& body);
// try { body } catch (catchName) { handler } finally { finally }; empty
// handler / finally code leaves that block out.
Actions& Try(Actions& a, const Actions& body, const std::string& catchName, const Actions* handler,
             const Actions* finally);
// with (popped value) { body }
Actions& With(Actions& a, const Actions& body);

// Plays a movie for `ticks` frames and returns what it traced; the player
// may be the caller's, to look at afterwards.
std::vector<std::string> PlayMovie(const std::vector<std::uint8_t>& movie, int ticks, Player* out = nullptr);

}  // namespace swf::test
