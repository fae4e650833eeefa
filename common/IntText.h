#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// The one text-to-integer rule: leading blanks, optional sign, then decimal
// digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may
// follow. Decimal must fit a signed 32-bit value; hexadecimal may use all 32
// bits and is taken as a two's-complement pattern ("$FFFFFFFF" is -1).
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt, but a failure throws ConvertError carrying
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

}  // namespace common
