#include "swf/avm1/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "swf/Utf8.h"

namespace swf::avm1 {

std::string NumberToString(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  if (d == 0) return "0";
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s(buf);
  auto e = s.find('e');
  if (e == std::string::npos) return s;
  // Exponent without zero padding, always signed.
  std::string mant = s.substr(0, e);
  int exp = std::atoi(s.c_str() + e + 1);
  return mant + (exp < 0 ? "e-" : "e+") + std::to_string(exp < 0 ? -exp : exp);
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

namespace {
// Longest decimal number at the start of [p, end): digits, a fraction, an
// exponent. Returns where it stopped (p when there is no digit).
const char* ScanDecimal(const char* p, const char* end) {
  const char* q = p;
  bool digits = false;
  while (q < end && *q >= '0' && *q <= '9') ++q, digits = true;
  if (q < end && *q == '.') {
    ++q;
    while (q < end && *q >= '0' && *q <= '9') ++q, digits = true;
  }
  if (!digits) return p;
  if (q < end && (*q == 'e' || *q == 'E')) {
    const char* x = q + 1;
    if (x < end && (*x == '+' || *x == '-')) ++x;
    if (x < end && *x >= '0' && *x <= '9') {
      while (x < end && *x >= '0' && *x <= '9') ++x;
      q = x;
    }
  }
  return q;
}

double ParseDecimal(const char* p, const char* end) {
  double d = 0;
  auto r = std::from_chars(p, end, d, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small underflows to zero; too large overflows.
    std::string t(p, end);
    return std::strtod(t.c_str(), nullptr);
  }
  return d;
}
}  // namespace

double StringToNumber(const std::string& s, int swfVersion) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  const char* p = s.data() + b;
  const char* end = s.data() + e;
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) {
    neg = *p == '-';
    ++p;
  }
  if (swfVersion < 5) {
    // SWF 4 reads the number at the start and takes 0 when there is none.
    const char* q = ScanDecimal(p, end);
    if (q == p) return 0.0;
    double d = ParseDecimal(p, q);
    return neg ? -d : d;
  }
  // Blanks may lead but not trail.
  if (p >= end) return std::nan("");
  if (swfVersion >= 6 && end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // Hexadecimal text keeps its low 32 bits as a signed integer.
    std::uint64_t v = 0;
    const char* q = p + 2;
    for (; q < end; ++q) {
      int h = *q >= '0' && *q <= '9' ? *q - '0' : *q >= 'a' && *q <= 'f' ? *q - 'a' + 10 : *q >= 'A' && *q <= 'F' ? *q - 'A' + 10 : -1;
      if (h < 0) return std::nan("");
      v = (v << 4) | static_cast<unsigned>(h);
    }
    double d = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return neg ? -d : d;
  }
  if (swfVersion >= 6 && b == 0 && end - p > 1 && p[0] == '0' &&
      std::all_of(p + 1, end, [](char c) { return c >= '0' && c <= '7'; })) {
    // A leading zero followed by octal digits only is octal, unless blanks lead.
    std::uint64_t v = 0;
    for (const char* q = p + 1; q < end; ++q) v = (v << 3) | static_cast<unsigned>(*q - '0');
    double d = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return neg ? -d : d;
  }
  const char* q = ScanDecimal(p, end);
  if (q == p || q != end) return std::nan("");
  double d = ParseDecimal(p, q);
  return neg ? -d : d;
}

double ToNumber(const Value& v, int swfVersion) {
  switch (v.kind) {
    case Value::Kind::Undefined:
    case Value::Kind::Null: return swfVersion >= 7 ? std::nan("") : 0.0;
    case Value::Kind::Bool: return v.b ? 1 : 0;
    case Value::Kind::Number: return v.num;
    case Value::Kind::String: return StringToNumber(v.str(), swfVersion);
    case Value::Kind::Clip:
    case Value::Kind::Object: return std::nan("");
  }
  return 0;
}

std::string ToString(const Value& v, int swfVersion) {
  switch (v.kind) {
    case Value::Kind::Undefined: return swfVersion >= 7 ? "undefined" : "";
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return v.b ? "true" : "false";
    case Value::Kind::Number: return NumberToString(v.num);
    case Value::Kind::String:
    case Value::Kind::Clip: return v.str();
    case Value::Kind::Object: return "[object Object]";
  }
  return "";
}

bool ToBool(const Value& v, int swfVersion) {
  switch (v.kind) {
    case Value::Kind::Undefined:
    case Value::Kind::Null: return false;
    case Value::Kind::Bool: return v.b;
    case Value::Kind::Number: return v.num != 0 && !std::isnan(v.num);
    case Value::Kind::String:
      if (swfVersion >= 7) return !v.str().empty();
      {
        double d = StringToNumber(v.str(), swfVersion);
        return d != 0 && !std::isnan(d);
      }
    case Value::Kind::Clip:
    case Value::Kind::Object: return true;
  }
  return false;
}

namespace {
// The text and its bookkeeping (control block, string header).
constexpr std::size_t kStringOverhead = 64;
struct MeteredString : std::string {
  MeteredString(std::string s, StringMeter* m) : std::string(std::move(s)), meter(m) {
    meter->bytes += capacity() + kStringOverhead;
  }
  ~MeteredString() { meter->bytes -= capacity() + kStringOverhead; }
  MeteredString(const MeteredString&) = delete;
  MeteredString& operator=(const MeteredString&) = delete;
  StringMeter* meter;
};
}  // namespace

Value Value::Text(Kind k, std::string s, StringMeter* meter) {
  Value v;
  v.kind = k;
  if (meter) v.text_ = std::make_shared<const MeteredString>(std::move(s), meter);
  else if (!s.empty()) v.text_ = std::make_shared<const std::string>(std::move(s));
  return v;
}

const std::string& Value::Empty() {
  static const std::string empty;
  return empty;
}

std::int32_t ToInt32(double d) {
  if (!std::isfinite(d)) return 0;
  double t = std::fmod(std::trunc(d), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(t));
}

std::u16string ToUtf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0xF8 || (c >= 0x80 && c < 0xC0)) n = -1;
    std::uint32_t cp = n == 3 ? c & 7 : n == 2 ? c & 15 : n == 1 ? c & 31 : c;
    bool ok = n >= 0 && i + static_cast<std::size_t>(n) < s.size() + (n == 0 ? 1 : 0);
    for (int k = 1; ok && k <= n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (t & 0x3F);
    }
    if (!ok || n < 0) {
      out.push_back(c);  // a stray byte stands for itself
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(n) + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string FromUtf16(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // half a pair prints as the replacement character
    }
    AppendUtf8(c, out);
  }
  return out;
}

namespace {
// Cyrillic letters beyond the basic alphabet come in upper/lower pairs.
bool CyrillicPair(char16_t c) {
  return (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4C1 && c <= 0x4CE) || (c >= 0x4D0 && c <= 0x4FF);
}
}  // namespace

// Case mapping of Latin-1, Latin Extended-A, Greek and Cyrillic letters.
char16_t UpperUnit(char16_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  if (CyrillicPair(c) && c % 2 == (c >= 0x4C1 && c <= 0x4CE ? 0 : 1)) return static_cast<char16_t>(c - 1);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper ? (c % 2 == 0) : (c % 2 == 1)) return static_cast<char16_t>(c - 1);
  }
  return c;
}
char16_t LowerUnit(char16_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return static_cast<char16_t>(c + 32);
  if (c == 0x178) return 0xFF;
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  if (CyrillicPair(c) && c % 2 == (c >= 0x4C1 && c <= 0x4CE ? 1 : 0)) return static_cast<char16_t>(c + 1);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper ? (c % 2 == 1) : (c % 2 == 0)) return static_cast<char16_t>(c + 1);
  }
  return c;
}
std::string LowerText(const std::string& s) {
  std::u16string u = ToUtf16(s);
  for (char16_t& c : u) c = LowerUnit(c);
  return FromUtf16(u);
}

}  // namespace swf::avm1
