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
    case Op::StringLength: case Op::MbStringLength: Push(Value::Num(static_cast<double>(PopStr().size()))); break;
    case Op::StringExtract: case Op::MbStringExtract: {
      double count = PopNum(), index = PopNum();
      std::string s = PopStr();
      long long i = std::isfinite(index) ? static_cast<long long>(std::clamp(index, -1e15, 1e15)) - 1 : 0;
      if (i < 0) i = 0;
      if (static_cast<std::size_t>(i) >= s.size()) { Push(MakeStr("")); break; }
      long long n = std::isfinite(count) ? static_cast<long long>(std::clamp(count, -1e15, 1e15)) : 0;
      std::size_t len = n < 0 ? std::string::npos : static_cast<std::size_t>(n);
      Push(MakeStr(s.substr(static_cast<std::size_t>(i), len)));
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
      Push(Value::Num(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
      break;
    }
    case Op::AsciiToChar: case Op::MbAsciiToChar: {
      int c = avm1::ToInt32(PopNum()) & 0xFF;
      Push(MakeStr(c ? std::string(1, static_cast<char>(c)) : std::string()));
      break;
    }
    case Op::ToString: Push(MakeStr(PopStr())); break;
    default: break;
  }
}

}  // namespace swf
