/*
 * Converts script values between numbers, strings and booleans under each SWF version's rules, and
 * supplies the text helpers these need: metered string storage, UTF-8 to UTF-16 conversion and
 * back, and case mapping. StringToNumber chooses its reading by version. SWF 4 takes a leading
 * number or 0. SWF 5 and later need all of the text after leading blanks to be a number. SWF 6 and
 * later also read hexadecimal and octal. Case mapping works on single UTF-16 units through two
 * sorted run tables, and LowerText converts to UTF-16, lowers each unit and converts back.
 */
#include "swf/avm1/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "swf/Utf8.h"

namespace swf::avm1 {

// Integers below 1e15 in magnitude print in full with %.0f, so 123456789012 never takes exponent
// form; every other value gets 15 significant digits.
std::string NumberToString(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Negative zero also compares equal to 0 and prints as "0".
  if (d == 0) return "0";
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[48];
  // %.15g drops trailing zeros, so 0.1 prints as 0.1 and 2.5e-7 as 2.5e-07, which the rewrite
  // below turns into 2.5e-7.
  std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s(buf);
  auto e = s.find('e');
  if (e == std::string::npos) return s;
  // Exponent without zero padding, always signed.
  std::string mant = s.substr(0, e);
  // For 1e15, the first integer to reach this path, the text is "1e+15": the mantissa is "1", the
  // exponent 15, and the result stays "1e+15".
  int exp = std::atoi(s.c_str() + e + 1);
  return mant + (exp < 0 ? "e-" : "e+") + std::to_string(exp < 0 ? -exp : exp);
}

// Only these four count, so text starting with a form feed or another space character is not
// trimmed and reads as NaN from SWF 5 on.
static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

namespace {
// Longest decimal number at the start of [p, end): digits, a fraction, an
// exponent. Returns where it stopped (p when there is no digit).
const char* ScanDecimal(const char* p, const char* end) {
  // At least one digit, before or after the point, is needed: "5.", ".5" and "5.e3" scan, while
  // "." and "e5" return p.
  const char* q = p;
  bool digits = false;
  while (q < end && *q >= '0' && *q <= '9') ++q, digits = true;
  if (q < end && *q == '.') {
    ++q;
    while (q < end && *q >= '0' && *q <= '9') ++q, digits = true;
  }
  if (!digits) return p;
  // An exponent is taken only with at least one digit, so "2e" and "2e+" stop after the 2; from
  // SWF 5 on, the unread rest then makes the result NaN.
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
  // from_chars leaves d untouched when the value is out of range, so strtod is asked again for the
  // infinity or the underflowed result.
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
  // The sign is stripped before parsing because from_chars rejects a leading '+'; it is applied at
  // the end, which also lets "-0x10" and "-010" read as negatives.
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
  // At least one character must follow "0x"; "0x" alone falls to the decimal scan and gives NaN.
  // Example: "0xFFFFFFFF" builds 4294967295, whose low 32 bits as a signed integer are -1, and
  // "-0x10" gives -16.
  if (swfVersion >= 6 && end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // Hexadecimal text keeps its low 32 bits as a signed integer.
    std::uint64_t v = 0;
    const char* q = p + 2;
    for (; q < end; ++q) {
      int h = *q >= '0' && *q <= '9' ? *q - '0' : *q >= 'a' && *q <= 'f' ? *q - 'a' + 10 : *q >= 'A' && *q <= 'F' ? *q - 'A' + 10 : -1;
      if (h < 0) return std::nan("");
      // With many digits the high ones shift out of the 64-bit value, which leaves the low 32 bits
      // used below unchanged.
      v = (v << 4) | static_cast<unsigned>(h);
    }
    double d = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return neg ? -d : d;
  }
  // The test b == 0 means no blanks lead; a sign does not count as a blank. So "010" is 8 and
  // "-017" is -15, while " 010" and "08" read as decimal 10 and 8.
  if (swfVersion >= 6 && b == 0 && end - p > 1 && p[0] == '0' &&
      std::all_of(p + 1, end, [](char c) { return c >= '0' && c <= '7'; })) {
    // A leading zero followed by octal digits only is octal, unless blanks lead.
    std::uint64_t v = 0;
    for (const char* q = p + 1; q < end; ++q) v = (v << 3) | static_cast<unsigned>(*q - '0');
    double d = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return neg ? -d : d;
  }
  // Decimal is the remaining case, and the scan must reach the very end, so "1.5x" and "1.5 " are
  // NaN.
  const char* q = ScanDecimal(p, end);
  if (q == p || q != end) return std::nan("");
  double d = ParseDecimal(p, q);
  return neg ? -d : d;
}

double ToNumber(const Value& v, int swfVersion) {
  switch (v.kind) {
    case Value::Kind::Undefined:
    // Undefined and null read as 0 before SWF 7.
    case Value::Kind::Null: return swfVersion >= 7 ? std::nan("") : 0.0;
    case Value::Kind::Bool: return v.b ? 1 : 0;
    case Value::Kind::Number: return v.num;
    case Value::Kind::String: return StringToNumber(v.str(), swfVersion);
    case Value::Kind::Clip:
    // Objects and clips give NaN here without any method being called on them.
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
    // A clip value prints its stored text unchanged.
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
      // Before SWF 7 a string is true only if it reads as a nonzero number: "0" and "abc" are
      // false and "1" is true. From SWF 7 any non-empty string, "0" included, is true.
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
// Charges its capacity plus overhead to the meter when built and refunds the same amount when
// destroyed. Value::Text builds it only behind a const shared pointer, so its capacity cannot
// change in between and the two amounts match. Copying is deleted so no string is charged twice.
// The meter must outlive every value that holds such text.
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
  // With a meter even an empty string is allocated and charged its overhead; without one, empty
  // text leaves text_ unset and allocates nothing.
  if (meter) v.text_ = std::make_shared<const MeteredString>(std::move(s), meter);
  else if (!s.empty()) v.text_ = std::make_shared<const std::string>(std::move(s));
  return v;
}

const std::string& Value::Empty() {
  // A function-local static, so the returned reference stays valid for the rest of the program.
  static const std::string empty;
  return empty;
}

// Wraps modulo 2^32: 3000000000 becomes -1294967296, and -1 becomes 4294967295 after adding 2^32,
// which casts back to -1. NaN and the infinities give 0.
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
    // n is the number of continuation bytes: a lead byte from 0xC0 takes one, from 0xE0 two, and
    // from 0xF0 to 0xF7 three. For example, "é" as C3 A9 starts cp at 3 and becomes (3 << 6) |
    // 0x29 = 0xE9.
    int n = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Bytes from 0xF8 up and lone continuation bytes cannot start a character.
    if (c >= 0xF8 || (c >= 0x80 && c < 0xC0)) n = -1;
    std::uint32_t cp = n == 3 ? c & 7 : n == 2 ? c & 15 : n == 1 ? c & 31 : c;
    // The last continuation byte must lie inside the string; the added 1 only lets a single ASCII
    // byte at the very end pass the same test.
    bool ok = n >= 0 && i + static_cast<std::size_t>(n) < s.size() + (n == 0 ? 1 : 0);
    for (int k = 1; ok && k <= n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (t & 0x3F);
    }
    // Latin-1 text that is not UTF-8 thus keeps its characters: byte 0xE9 with no valid
    // continuation becomes unit U+00E9.
    if (!ok || n < 0) {
      out.push_back(c);  // a stray byte stands for itself
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(n) + 1;
    // Characters beyond the basic plane become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
    // giving 0xD800 + 0x3D and 0xDC00 + 0x200, that is D83D DE00.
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
    // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600.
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
// The player's own case table: runs of letters from `first` to `last`,
// every `step` code units, that map to the letter `delta` away. Letters
// outside it (and characters beyond the basic plane) keep their case.
struct CaseRun {
  char16_t first, last;
  std::uint8_t step;
  std::int32_t delta;
};
const CaseRun kToLower[] = {
    {0x0041, 0x005A, 1, 32}, {0x00C0, 0x00D6, 1, 32}, {0x00D8, 0x00DE, 1, 32}, {0x0100, 0x012E, 2, 1},
    {0x0130, 0x0130, 1, -199}, {0x0132, 0x0136, 2, 1}, {0x0139, 0x0147, 2, 1}, {0x014A, 0x0176, 2, 1},
    {0x0178, 0x0178, 1, -121}, {0x0179, 0x017D, 2, 1}, {0x0181, 0x0181, 1, 210}, {0x0182, 0x0184, 2, 1},
    {0x0186, 0x0186, 1, 206}, {0x0187, 0x0187, 1, 1}, {0x0189, 0x018A, 1, 205}, {0x018B, 0x018B, 1, 1},
    {0x018E, 0x018E, 1, 79}, {0x018F, 0x018F, 1, 202}, {0x0190, 0x0190, 1, 203}, {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 1, 205}, {0x0194, 0x0194, 1, 207}, {0x0196, 0x0196, 1, 211}, {0x0197, 0x0197, 1, 209},
    {0x0198, 0x0198, 1, 1}, {0x019C, 0x019C, 1, 211}, {0x019D, 0x019D, 1, 213}, {0x019F, 0x019F, 1, 214},
    {0x01A0, 0x01A4, 2, 1}, {0x01A6, 0x01A6, 1, 218}, {0x01A7, 0x01A7, 1, 1}, {0x01A9, 0x01A9, 1, 218},
    {0x01AC, 0x01AC, 1, 1}, {0x01AE, 0x01AE, 1, 218}, {0x01AF, 0x01AF, 1, 1}, {0x01B1, 0x01B2, 1, 217},
    {0x01B3, 0x01B5, 2, 1}, {0x01B7, 0x01B7, 1, 219}, {0x01B8, 0x01B8, 1, 1}, {0x01BC, 0x01BC, 1, 1},
    {0x01C4, 0x01C4, 1, 2}, {0x01C5, 0x01C5, 1, 1}, {0x01C7, 0x01C7, 1, 2}, {0x01C8, 0x01C8, 1, 1},
    {0x01CA, 0x01CA, 1, 2}, {0x01CB, 0x01DB, 2, 1}, {0x01DE, 0x01EE, 2, 1}, {0x01F1, 0x01F1, 1, 2},
    {0x01F2, 0x01F4, 2, 1}, {0x01F6, 0x01F6, 1, -97}, {0x01F7, 0x01F7, 1, -56}, {0x01F8, 0x021E, 2, 1},
    {0x0222, 0x0232, 2, 1}, {0x0386, 0x0386, 1, 38}, {0x0388, 0x038A, 1, 37}, {0x038C, 0x038C, 1, 64},
    {0x038E, 0x038F, 1, 63}, {0x0391, 0x03AB, 1, 32}, {0x03D8, 0x03EE, 2, 1}, {0x03F4, 0x03F4, 1, -60},
    {0x0400, 0x040F, 1, 80}, {0x0410, 0x042F, 1, 32}, {0x0460, 0x0480, 2, 1}, {0x048A, 0x04BE, 2, 1},
    {0x04C1, 0x04C3, 2, 1}, {0x04C7, 0x04C7, 1, 1}, {0x04CB, 0x04CB, 1, 1}, {0x04D0, 0x04F8, 2, 1},
    {0x0531, 0x0556, 1, 48}, {0x10A0, 0x10C5, 1, 48}, {0x1E00, 0x1E94, 2, 1}, {0x1EA0, 0x1EF8, 2, 1},
    {0x1F08, 0x1F0F, 1, -8}, {0x1F18, 0x1F1D, 1, -8}, {0x1F28, 0x1F2F, 1, -8}, {0x1F38, 0x1F3F, 1, -8},
    {0x1F48, 0x1F4D, 1, -8}, {0x1F59, 0x1F5F, 2, -8}, {0x1F68, 0x1F6F, 1, -8}, {0x1F88, 0x1F8F, 1, -8},
    {0x1F98, 0x1F9F, 1, -8}, {0x1FA8, 0x1FAF, 1, -8}, {0x1FB8, 0x1FB9, 1, -8}, {0x1FBA, 0x1FBB, 1, -74},
    {0x1FBC, 0x1FBC, 1, -9}, {0x1FC8, 0x1FCB, 1, -86}, {0x1FCC, 0x1FCC, 1, -9}, {0x1FD8, 0x1FD9, 1, -8},
    {0x1FDA, 0x1FDB, 1, -100}, {0x1FE8, 0x1FE9, 1, -8}, {0x1FEA, 0x1FEB, 1, -112}, {0x1FEC, 0x1FEC, 1, -7},
    {0x1FF8, 0x1FF9, 1, -128}, {0x1FFA, 0x1FFB, 1, -126}, {0x1FFC, 0x1FFC, 1, -9}, {0x2126, 0x2126, 1, -7517},
    {0x212A, 0x212A, 1, -8383}, {0x212B, 0x212B, 1, -8262}, {0x2160, 0x216F, 1, 16}, {0x24B6, 0x24CF, 1, 26},
    {0xFF21, 0xFF3A, 1, 32},
};
const CaseRun kToUpper[] = {
    {0x0061, 0x007A, 1, -32}, {0x00E0, 0x00F6, 1, -32}, {0x00F8, 0x00FE, 1, -32}, {0x00FF, 0x00FF, 1, 121},
    {0x0101, 0x012F, 2, -1}, {0x0131, 0x0131, 1, -232}, {0x0133, 0x0137, 2, -1}, {0x013A, 0x0148, 2, -1},
    {0x014B, 0x0177, 2, -1}, {0x017A, 0x017E, 2, -1}, {0x017F, 0x017F, 1, -300}, {0x0183, 0x0185, 2, -1},
    {0x0188, 0x0188, 1, -1}, {0x018C, 0x018C, 1, -1}, {0x0192, 0x0192, 1, -1}, {0x0195, 0x0195, 1, 97},
    {0x0199, 0x0199, 1, -1}, {0x01A1, 0x01A5, 2, -1}, {0x01A8, 0x01A8, 1, -1}, {0x01AD, 0x01AD, 1, -1},
    {0x01B0, 0x01B0, 1, -1}, {0x01B4, 0x01B6, 2, -1}, {0x01B9, 0x01B9, 1, -1}, {0x01BD, 0x01BD, 1, -1},
    {0x01BF, 0x01BF, 1, 56}, {0x01C5, 0x01C5, 1, -1}, {0x01C6, 0x01C6, 1, -2}, {0x01C8, 0x01C8, 1, -1},
    {0x01C9, 0x01C9, 1, -2}, {0x01CB, 0x01CB, 1, -1}, {0x01CC, 0x01CC, 1, -2}, {0x01CE, 0x01DC, 2, -1},
    {0x01DD, 0x01DD, 1, -79}, {0x01DF, 0x01EF, 2, -1}, {0x01F2, 0x01F2, 1, -1}, {0x01F3, 0x01F3, 1, -2},
    {0x01F5, 0x01F5, 1, -1}, {0x01F9, 0x021F, 2, -1}, {0x0223, 0x0233, 2, -1}, {0x0253, 0x0253, 1, -210},
    {0x0254, 0x0254, 1, -206}, {0x0256, 0x0257, 1, -205}, {0x0259, 0x0259, 1, -202}, {0x025B, 0x025B, 1, -203},
    {0x0260, 0x0260, 1, -205}, {0x0263, 0x0263, 1, -207}, {0x0268, 0x0268, 1, -209}, {0x0269, 0x0269, 1, -211},
    {0x026F, 0x026F, 1, -211}, {0x0272, 0x0272, 1, -213}, {0x0275, 0x0275, 1, -214}, {0x0280, 0x0280, 1, -218},
    {0x0283, 0x0283, 1, -218}, {0x0288, 0x0288, 1, -218}, {0x028A, 0x028B, 1, -217}, {0x0292, 0x0292, 1, -219},
    {0x0345, 0x0345, 1, 84}, {0x03AC, 0x03AC, 1, -38}, {0x03AD, 0x03AF, 1, -37}, {0x03B1, 0x03CB, 1, -32},
    {0x03CC, 0x03CC, 1, -64}, {0x03CD, 0x03CE, 1, -63}, {0x03D0, 0x03D0, 1, -62}, {0x03D1, 0x03D1, 1, -57},
    {0x03D5, 0x03D5, 1, -47}, {0x03D6, 0x03D6, 1, -54}, {0x03D9, 0x03EF, 2, -1}, {0x03F0, 0x03F0, 1, -86},
    {0x03F1, 0x03F1, 1, -80}, {0x03F2, 0x03F2, 1, -79}, {0x03F5, 0x03F5, 1, -96}, {0x0430, 0x044F, 1, -32},
    {0x0450, 0x045F, 1, -80}, {0x0461, 0x0481, 2, -1}, {0x048B, 0x04BF, 2, -1}, {0x04C2, 0x04C4, 2, -1},
    {0x04C8, 0x04C8, 1, -1}, {0x04CC, 0x04CC, 1, -1}, {0x04D1, 0x04F9, 2, -1}, {0x0561, 0x0586, 1, -48},
    {0x1E01, 0x1E95, 2, -1}, {0x1E9B, 0x1E9B, 1, -59}, {0x1EA1, 0x1EF9, 2, -1}, {0x1F00, 0x1F07, 1, 8},
    {0x1F10, 0x1F15, 1, 8}, {0x1F20, 0x1F27, 1, 8}, {0x1F30, 0x1F37, 1, 8}, {0x1F40, 0x1F45, 1, 8},
    {0x1F51, 0x1F57, 2, 8}, {0x1F60, 0x1F67, 1, 8}, {0x1F70, 0x1F71, 1, 74}, {0x1F72, 0x1F75, 1, 86},
    {0x1F76, 0x1F77, 1, 100}, {0x1F78, 0x1F79, 1, 128}, {0x1F7A, 0x1F7B, 1, 112}, {0x1F7C, 0x1F7D, 1, 126},
    {0x1F80, 0x1F87, 1, 8}, {0x1F90, 0x1F97, 1, 8}, {0x1FA0, 0x1FA7, 1, 8}, {0x1FB0, 0x1FB1, 1, 8},
    {0x1FB3, 0x1FB3, 1, 9}, {0x1FBE, 0x1FBE, 1, -7205}, {0x1FC3, 0x1FC3, 1, 9}, {0x1FD0, 0x1FD1, 1, 8},
    {0x1FE0, 0x1FE1, 1, 8}, {0x1FE5, 0x1FE5, 1, 7}, {0x1FF3, 0x1FF3, 1, 9}, {0x2170, 0x217F, 1, -16},
    {0x24D0, 0x24E9, 1, -26}, {0xFF41, 0xFF5A, 1, -32},
};
template <std::size_t N>
char16_t MapCase(const CaseRun (&runs)[N], char16_t c) {
  // Runs are sorted and apart: the last run starting at or before c.
  const CaseRun* r = std::upper_bound(runs, runs + N, c, [](char16_t x, const CaseRun& run) { return x < run.first; });
  // A unit below the start of the first run belongs to no run.
  if (r == runs) return c;
  --r;
  // Past a run's last unit nothing maps, and in a run with step 2 only first, first + 2, and so on
  // map, while the units between keep their case.
  if (c > r->last || (c - r->first) % r->step != 0) return c;
  return static_cast<char16_t>(c + r->delta);
}
}  // namespace

// ASCII is mapped by arithmetic without searching a table: 'a' (0x61) becomes 'A' (0x41).
char16_t UpperUnit(char16_t c) { return c < 0x80 ? (c >= 'a' && c <= 'z' ? c - 32 : c) : MapCase(kToUpper, c); }
char16_t LowerUnit(char16_t c) { return c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : MapCase(kToLower, c); }
// Input that is not valid UTF-8 need not come back byte for byte: a stray byte from 0x80 becomes a
// unit of that value, and its lowered unit is written back as UTF-8, two or more bytes.
std::string LowerText(const std::string& s) {
  std::u16string u = ToUtf16(s);
  for (char16_t& c : u) c = LowerUnit(c);
  return FromUtf16(u);
}

}  // namespace swf::avm1
