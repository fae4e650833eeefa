// String actions.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

void Interpreter::StringOp(Op op) {
  switch (op) {
    case Op::StringEquals: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a == b)); break; }
    case Op::StringLess: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a < b)); break; }
    case Op::StringGreater: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a > b)); break; }
    case Op::StringLength: case Op::MbStringLength: {
      // SWF 6 and later count characters; earlier movies count bytes.
      std::string s = PopStr();
      bool units = op == Op::MbStringLength || version_ >= 6;
      Push(Value::Num(static_cast<double>(units ? avm1::ToUtf16(s).size() : s.size())));
      break;
    }
    case Op::StringExtract: case Op::MbStringExtract: {
      double count = PopNum(), index = PopNum();
      std::string text = PopStr();
      bool units = op == Op::MbStringExtract || version_ >= 6;
      std::u16string s = units ? avm1::ToUtf16(text) : std::u16string(text.begin(), text.end());
      long long i = static_cast<long long>(avm1::ToInt32(index)) - 1;
      if (i < 0) i = 0;
      if (static_cast<std::size_t>(i) >= s.size()) { Push(MakeStr("")); break; }
      long long n = avm1::ToInt32(count);
      std::size_t len = n < 0 ? std::u16string::npos : static_cast<std::size_t>(n);
      std::u16string part = s.substr(static_cast<std::size_t>(i), len);
      Push(MakeStr(units ? avm1::FromUtf16(part) : std::string(part.begin(), part.end())));
      break;
    }
    case Op::StringAdd: {
      std::string b = PopStr(), a = PopStr();
      if (a.size() + b.size() > limits::kMaxStringLength) s_.Script().Halt(Limit::StringLength);
      Push(MakeStr(Concat(a, b)));
      break;
    }
    case Op::CharToAscii: case Op::MbCharToAscii: {
      std::string s = PopStr();
      if (op == Op::MbCharToAscii || version_ >= 6) {
        std::u16string u = avm1::ToUtf16(s);
        // A character beyond the basic plane answers the replacement character.
        Push(Value::Num(u.empty() ? 0 : u[0] >= 0xD800 && u[0] < 0xE000 ? 0xFFFD : u[0]));
      } else {
        Push(Value::Num(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
      }
      break;
    }
    case Op::AsciiToChar: case Op::MbAsciiToChar: {
      int c = avm1::ToInt32(PopNum());
      if (op == Op::MbAsciiToChar || version_ >= 6) {
        c &= 0xFFFF;
        Push(MakeStr(c ? avm1::FromUtf16(std::u16string(1, static_cast<char16_t>(c))) : std::string()));
      } else {
        c &= 0xFF;
        Push(MakeStr(c ? std::string(1, static_cast<char>(c)) : std::string()));
      }
      break;
    }
    case Op::ToString: Push(MakeStr(PopStr())); break;
    default: break;
  }
}

}  // namespace swf
