#pragma once
// Fixture helpers for movies whose scripts make and remove clips.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "tests/support/SwfWriter.h"

namespace swf::test {

// ExportAssets: character id -> export name.
MovieWriter& ExportAssets(MovieWriter& m, std::initializer_list<std::pair<std::uint16_t, std::string>> names);
// target.method(args...) with args given last to first; the result stays on the stack.
Actions& CallOn(Actions& a, const std::string& target, const std::string& method,
                std::initializer_list<Actions::PushValue> reversedArgs, int count);
// trace(expr) for a variable or dotted path.
Actions& TraceVar(Actions& a, const std::string& expr);
// name = popped value.
Actions& SetVar(Actions& a, const std::string& name);

}  // namespace swf::test
