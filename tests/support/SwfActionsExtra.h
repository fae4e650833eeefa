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

// The engine's action codes, as op::Add2 and so on.
namespace op {
using enum avm1::Op;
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

// Pushes the value of a dotted path: a variable, then its members.
Actions& GetPath(Actions& a, const std::string& path);
// Pushes args last to first, then their count, as calls take them.
void PushCallArgs(Actions& a, const std::vector<Actions::PushValue>& args);
// path.method(args), left on the stack.
Actions& CallPath(Actions& a, const std::string& path, const std::string& method,
               const std::vector<Actions::PushValue>& args = {});
// trace(path.method(args))
Actions& TracePath(Actions& a, const std::string& path, const std::string& method,
                const std::vector<Actions::PushValue>& args = {});
// var = new Class(args)
Actions& NewVar(Actions& a, const std::string& var, const std::string& cls,
             const std::vector<Actions::PushValue>& args = {});

// Plays a movie for `ticks` frames and returns what it traced; the player
// may be the caller's, to look at afterwards.
std::vector<std::string> PlayMovie(const std::vector<std::uint8_t>& movie, int ticks, Player* out = nullptr);

}  // namespace swf::test
