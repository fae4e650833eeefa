#pragma once
#include <string>
#include <string_view>

namespace common {

// Case changes touch the letters a to z only, never code-page letters.
std::string UpperAZ(std::string_view s);
std::string LowerAZ(std::string_view s);

// Replaces the first "%s" of a fixed message with a value.
std::string Format1(std::string_view pattern, std::string_view value);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s);

// UTF-16LE code units (an even byte count; a lone odd byte is dropped) to
// UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// Text inside the programs is UTF-8. A text file is taken as: UTF-16LE after
// its byte-order mark; UTF-8 after its mark, or without one when the bytes
// are valid UTF-8; otherwise text of the ANSI code page, converted by
// fromAnsi (packages written by the older authoring tools).
using AnsiDecoder = std::string (*)(std::string_view);
std::string TextFileToUtf8(std::string_view bytes, AnsiDecoder fromAnsi);

}  // namespace common
