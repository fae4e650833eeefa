#pragma once
#include <string>
#include <string_view>

namespace common {

// Case changes touch the letters a to z only, never code-page letters.
std::string UpperAZ(std::string_view s);
std::string LowerAZ(std::string_view s);

// Replaces the first "%s" of a fixed message with a value.
std::string Format1(std::string_view pattern, std::string_view value);

}  // namespace common
