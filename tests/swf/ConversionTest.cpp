// Conversions and operators of the script engine, as tables: each row is the
// player's documented answer, including the traps that differ by SWF version.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "swf/avm1/Value.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using test::Actions;
namespace op = test::op;

struct StringNumberRow {
  const char* text;
  int version;
  double expected;  // NaN for NaN
};

TEST(Conversion, StringToNumberByVersion) {
  const double nan = std::nan("");
  const StringNumberRow rows[] = {
      {"12", 7, 12},          {"  12", 7, 12},        {"12  ", 7, nan},     {"-1.5e3", 7, -1500},
      {"1e-2", 7, 0.01},      {".5", 7, 0.5},         {"5.", 7, 5},        {"", 7, nan},
      {"  ", 7, nan},         {"12a", 7, nan},        {"a12", 7, nan},     {"Infinity", 7, nan},
      {"0x1F", 7, 31},        {"-0x10", 7, -16},      {"0xFFFFFFFF", 7, -1}, {"0x", 7, nan},
      {"0xG", 7, nan},        {"010", 7, 8},          {"-010", 6, -8},     {"019", 7, 19},      {" 010", 7, 10},
      {"0", 7, 0},            {"00", 7, 0},           {"1e", 7, nan},      {"+5", 7, 5},
      // SWF 5 reads neither hexadecimal nor octal.
      {"0x1F", 5, nan},       {"010", 5, 10},         {"", 5, nan},        {"1.5", 5, 1.5},
      // SWF 4 takes the number at the start and 0 for none.
      {"150a", 4, 150},       {"ab", 4, 0},           {"0x96", 4, 0},      {"010", 4, 10},
      {"", 4, 0},             {"-2.5x", 4, -2.5},     {" 7", 4, 7},
  };
  for (const auto& r : rows) {
    double got = avm1::StringToNumber(r.text, r.version);
    if (std::isnan(r.expected))
      EXPECT_TRUE(std::isnan(got)) << '"' << r.text << "\" SWF " << r.version << " gave " << got;
    else
      EXPECT_EQ(got, r.expected) << '"' << r.text << "\" SWF " << r.version;
  }
}

TEST(Conversion, NumberToStringKeepsFifteenDigits) {
  const std::pair<double, const char*> rows[] = {
      {0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {-42, "-42"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345, "123456789012345"},
      {1e15, "1e+15"},
      {1.5e20, "1.5e+20"},
      {0.0001, "0.0001"},
      {0.00001, "1e-5"},
      {-2.5e-7, "-2.5e-7"},
      {std::nan(""), "NaN"},
      {HUGE_VAL, "Infinity"},
      {-HUGE_VAL, "-Infinity"},
  };
  for (auto [d, text] : rows) EXPECT_EQ(avm1::NumberToString(d), text) << d;
}

TEST(Conversion, ValuesToStringNumberAndBoolByVersion) {
  using V = avm1::Value;
  // undefined: "" and 0 before SWF 7, "undefined" and NaN from SWF 7.
  EXPECT_EQ(avm1::ToString(V::Undef(), 6), "");
  EXPECT_EQ(avm1::ToString(V::Undef(), 7), "undefined");
  EXPECT_EQ(avm1::ToNumber(V::Undef(), 6), 0);
  EXPECT_TRUE(std::isnan(avm1::ToNumber(V::Undef(), 7)));
  EXPECT_EQ(avm1::ToNumber(V::Nul(), 6), 0);
  EXPECT_TRUE(std::isnan(avm1::ToNumber(V::Nul(), 7)));
  // Strings are true by their number before SWF 7, by being non-empty after.
  EXPECT_FALSE(avm1::ToBool(V::Str("abc"), 6));
  EXPECT_TRUE(avm1::ToBool(V::Str("2"), 6));
  EXPECT_TRUE(avm1::ToBool(V::Str("abc"), 7));
  EXPECT_FALSE(avm1::ToBool(V::Str(""), 7));
  EXPECT_FALSE(avm1::ToBool(V::Num(std::nan("")), 7));
}

TEST(Conversion, ToInt32Wraps) {
  const std::pair<double, std::int32_t> rows[] = {
      {4294967296.0 + 5, 5},  {2147483648.0, -2147483647 - 1}, {-1.9, -1},
      {3.9, 3},               {std::nan(""), 0},               {HUGE_VAL, 0},
      {-4294967297.0, -1},
  };
  for (auto [d, i] : rows) EXPECT_EQ(avm1::ToInt32(d), i) << d;
}

// Binary operators on pushed operands, traced, by SWF version.
struct OperatorRow {
  int version;
  Actions::PushValue a, b;
  avm1::Op op;
  const char* expected;
};

TEST(Conversion, OperatorsAcrossTypes) {
  using N = Actions::Null;
  using U = Actions::Undefined;
  const double nan = std::nan("");
  const OperatorRow rows[] = {
      // Add2: strings join, anything else adds as numbers.
      {7, "300", 150, op::Add2, "300150"},
      {7, 1, true, op::Add2, "2"},
      {7, 1, U{}, op::Add2, "NaN"},
      {6, 1, U{}, op::Add2, "1"},
      {7, "a", U{}, op::Add2, "aundefined"},
      {6, "a", U{}, op::Add2, "a"},
      {7, N{}, 1, op::Add2, "NaN"},
      // The legacy Add reads strings as numbers; SWF 4 takes their leading number.
      {7, "300", "0x96", op::Add, "450"},
      {5, "300", "0x96", op::Add, "NaN"},
      {4, "300", "150a", op::Add, "450"},
      // Equals2: NaN equals NaN; null and undefined only each other.
      {7, nan, nan, op::Equals2, "true"},
      {7, "NaN", nan, op::Equals2, "false"},
      {7, U{}, N{}, op::Equals2, "true"},
      {7, U{}, 0, op::Equals2, "false"},
      {6, N{}, 0, op::Equals2, "false"},
      {7, "1", 1, op::Equals2, "true"},
      {7, true, "1", op::Equals2, "true"},
      {7, "abc", "ABC", op::Equals2, "false"},
      {7, nan, nan, op::StrictEquals, "true"},
      {7, "1", 1, op::StrictEquals, "false"},
      // Less2: undefined when a side is NaN; strings compare by code units.
      {7, 1, 2, op::Less2, "true"},
      {7, 1, nan, op::Less2, "undefined"},
      {7, "a", "b", op::Less2, "true"},
      {7, "B", "a", op::Less2, "true"},
      {7, "10", "9", op::Less2, "true"},
      {7, "10", 9, op::Less2, "false"},
      {6, U{}, 1, op::Less2, "true"},
      {7, U{}, 1, op::Less2, "undefined"},
      // The legacy Equals and Less answer 1 or 0 in SWF 4 and compare numbers.
      {4, "abc", 0, op::Equals, "1"},
      {4, "2", "10", op::Less, "1"},
      // Bit operators wrap to 32 bits.
      {7, 4294967297.0, 1, op::BitAnd, "1"},
      {7, -1, 0, op::BitURShift, "-1"},  // the result stays signed
      {7, -3, 1, op::BitURShift, "2147483646"},
      {7, 1, 33, op::BitLShift, "2"},
      {7, nan, 5, op::BitOr, "5"},
      // Division by zero.
      {7, 1, 0, op::Divide, "Infinity"},
      {7, -1, 0, op::Divide, "-Infinity"},
      {7, 0, 0, op::Divide, "NaN"},
      {4, 1, 0, op::Divide, "#ERROR#"},
      {4, 1, 1, op::Equals2, "1"},  // SWF 4 code answers numbers for truth
      {7, 5.5, 2, op::Modulo, "1.5"},
      {7, -5, 3, op::Modulo, "-2"},
  };
  for (const auto& r : rows) {
    Actions a;
    a.Push({r.a, r.b}).Op(r.op).Op(op::Trace);
    test::MovieWriter m(r.version, 100, 100);
    m.DoAction(a).ShowFrame();
    auto lines = test::PlayMovie(m.Bytes(), 1);
    ASSERT_EQ(lines.size(), 1u) << "op " << static_cast<int>(r.op) << " SWF " << r.version;
    EXPECT_EQ(lines[0], r.expected) << "op 0x" << std::hex << static_cast<int>(r.op) << std::dec
                                    << " SWF " << r.version << " row expecting " << r.expected;
  }
}


TEST(Conversion, Utf16UnitsOfScriptStrings) {
  // "é" is one unit, a character beyond the basic plane two.
  EXPECT_EQ(avm1::ToUtf16("a\xC3\xA9").size(), 2u);
  EXPECT_EQ(avm1::ToUtf16("\xF0\x9F\x98\x8A"), std::u16string({0xD83D, 0xDE0A}));
  EXPECT_EQ(avm1::FromUtf16(avm1::ToUtf16("x\xF0\x9F\x98\x8Ay")), "x\xF0\x9F\x98\x8Ay");
  // Half a pair prints as the replacement character; a stray byte stays one unit.
  EXPECT_EQ(avm1::FromUtf16(std::u16string(1, 0xD83D)), "\xEF\xBF\xBD");
  EXPECT_EQ(avm1::ToUtf16("\xFF" "a").size(), 2u);
}

// trace(s.method(args)) for s = "h\u00e9llo\U0001F60A", SWF 8.
struct StringMethodRow {
  const char* method;
  std::vector<Actions::PushValue> args;
  const char* expected;
};

TEST(Conversion, StringMethodsCountUtf16Units) {
  const std::string s = "h\xC3\xA9llo\xF0\x9F\x98\x8A";
  const StringMethodRow rows[] = {
      {"charAt", {1}, "\xC3\xA9"},
      {"charCodeAt", {1}, "233"},
      {"charCodeAt", {5}, "55357"},
      {"charAt", {4294967297.0}, "\xC3\xA9"},  // indexes wrap to 32 bits
      {"indexOf", {"l"}, "2"},
      {"indexOf", {"l", 4294967299.0}, "3"},
      {"lastIndexOf", {"l"}, "3"},
      {"substr", {2, 3}, "llo"},
      {"substr", {-2}, "\xF0\x9F\x98\x8A"},
      {"substring", {1, 3}, "\xC3\xA9l"},
      {"slice", {-3, -1}, "o\xEF\xBF\xBD"},
      {"substr", {}, "undefined"},
      {"indexOf", {}, "undefined"},
  };
  for (const auto& r : rows) {
    Actions a;
    for (auto v = r.args.rbegin(); v != r.args.rend(); ++v) a.Push({*v});
    a.Push({static_cast<int>(r.args.size()), s, r.method}).Op(op::CallMethod).Op(op::Trace);
    a.Push({s, "length"}).Op(op::GetMember).Op(op::Trace);
    test::MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    auto lines = test::PlayMovie(m.Bytes(), 1);
    ASSERT_EQ(lines.size(), 2u) << r.method;
    EXPECT_EQ(lines[0], r.expected) << r.method << " with " << r.args.size() << " arguments";
    EXPECT_EQ(lines[1], "7");
  }
}


// trace(fn(args)) of the global parsing functions, SWF 8.
struct GlobalCallRow {
  const char* fn;
  std::vector<Actions::PushValue> args;
  const char* expected;
};

TEST(Conversion, ParseIntAndUnescape) {
  using U = Actions::Undefined;
  const GlobalCallRow rows[] = {
      {"parseInt", {"  42abc"}, "42"},
      {"parseInt", {"0x1F"}, "31"},
      {"parseInt", {"0x-10"}, "-16"},   // the sign may follow the prefix
      {"parseInt", {"-0x10"}, "NaN"},   // but not precede it
      {"parseInt", {"010"}, "8"},       // a zero and octal digits only
      {"parseInt", {"-010"}, "-8"},
      {"parseInt", {" 010"}, "10"},     // leading blanks read decimal
      {"parseInt", {"019"}, "19"},
      {"parseInt", {"0100z"}, "100"},
      {"parseInt", {"100", 0}, "NaN"},  // any radix given must be 2 to 36
      {"parseInt", {"100", U{}}, "NaN"},
      {"parseInt", {"ff", 16}, "255"},
      {"parseInt", {"0x100", 36}, "1296"},
      {"parseInt", {"z"}, "NaN"},
      {"unescape", {"a+b%20c"}, "a b c"},
      {"unescape", {"%u0041"}, "0041"},
      {"unescape", {"x%zy"}, "xy"},
      {"unescape", {"x%"}, "x"},
  };
  for (const auto& r : rows) {
    Actions a;
    for (auto v = r.args.rbegin(); v != r.args.rend(); ++v) a.Push({*v});
    a.Push({static_cast<int>(r.args.size()), r.fn}).Op(op::CallFunction).Op(op::Trace);
    test::MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    auto lines = test::PlayMovie(m.Bytes(), 1);
    ASSERT_EQ(lines.size(), 1u) << r.fn;
    EXPECT_EQ(lines[0], r.expected) << r.fn << " row expecting " << r.expected;
  }
}


TEST(Conversion, NamesIgnoreCaseBeyondAsciiBeforeSwf7) {
  for (int version : {6, 7}) {
    Actions a;
    a.Push({"\xC3\x84x", "v"}).Op(op::SetVariable);  // "Äx"
    a.Push({"\xC3\xA4X"}).Op(op::GetVariable).Op(op::Trace);  // "äX"
    test::MovieWriter m(version, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), std::vector<std::string>{version < 7 ? "v" : "undefined"}) << version;
  }
  EXPECT_EQ(avm1::LowerText("\xD0\x81\xD3\xA4"), "\xD1\x91\xD3\xA5");  // Ё Ӥ
  EXPECT_EQ(avm1::UpperUnit(u'\u00FF'), u'\u0178');
}

}  // namespace
}  // namespace swf
