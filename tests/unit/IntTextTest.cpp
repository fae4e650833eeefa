/*
 * Tests the text-to-32-bit-integer rule through two entry points: TryStrToInt, which returns an
 * empty optional on bad input, and StrToInt, which throws a ConvertError quoting the text. Each
 * table case is run through both entry points. One further test checks that UpperAZ and LowerAZ
 * change the letters A to Z and leave every other byte as it is.
 */
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "common/IntText.h"
#include "common/Text.h"

namespace {

// One table row: the input, whether it must parse, and the value expected when it does.
struct IntCase {
  const char* text;
  bool ok;
  std::int32_t value;
};

class IntText : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntText, FollowsTheRule) {
  const auto& c = GetParam();
  auto v = common::TryStrToInt(c.text);
  ASSERT_EQ(v.has_value(), c.ok) << c.text;
  if (c.ok) {
    EXPECT_EQ(*v, c.value) << c.text;
    // On valid input the throwing form must give the same value as the optional form.
    EXPECT_EQ(common::StrToInt(c.text), c.value);
  } else {
    try {
      common::StrToInt(c.text);
      FAIL() << "no error for " << c.text;
    } catch (const common::ConvertError& e) {
      // The message wraps the unchanged input in single quotes, so an empty input gives two quotes
      // back to back.
      EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
    }
  }
}

// Only leading spaces are allowed, never tabs or trailing characters. A sign comes before any $,
// x, X, 0x or 0X hex prefix. Leading zeros stay decimal, so 007 is 7. Hex text is read as a 32-bit
// pattern, so $FFFFFFFF is -1 while $100000000 fails. The minimum is written as -2147483647 - 1 so
// the literal itself does not overflow.
INSTANTIATE_TEST_SUITE_P(Cases, IntText,
                         ::testing::Values(IntCase{"4711", true, 4711}, IntCase{"  42", true, 42},
                                           IntCase{"+7", true, 7}, IntCase{"-7", true, -7},
                                           IntCase{"  -12", true, -12}, IntCase{"$1267", true, 0x1267},
                                           IntCase{"x1f", true, 0x1f}, IntCase{"X1F", true, 0x1f},
                                           IntCase{"0x10", true, 16}, IntCase{"0X10", true, 16},
                                           IntCase{"-$10", true, -16}, IntCase{"$FFFFFFFF", true, -1},
                                           IntCase{"2147483647", true, 2147483647},
                                           IntCase{"-2147483648", true, -2147483647 - 1},
                                           IntCase{"007", true, 7}, IntCase{"2147483648", false, 0},
                                           IntCase{"-2147483649", false, 0}, IntCase{"$100000000", false, 0},
                                           IntCase{"99999999999999999999", false, 0}, IntCase{"12 ", false, 0},
                                           IntCase{"12a", false, 0}, IntCase{"1.5", false, 0},
                                           IntCase{"", false, 0}, IntCase{"   ", false, 0},
                                           IntCase{"-", false, 0}, IntCase{"$", false, 0},
                                           IntCase{"0x", false, 0}, IntCase{"$G1", false, 0},
                                           IntCase{"\t5", false, 0}, IntCase{"- 5", false, 0},
                                           IntCase{"abc", false, 0}));

TEST(Text, CaseChangesTouchAToZOnly) {
  // Bytes above 0x7F pass through both case changes unchanged.
  EXPECT_EQ(common::UpperAZ("config/c\xe4z"), "CONFIG/C\xe4Z");
  EXPECT_EQ(common::LowerAZ("FILE\xc4"), "file\xc4");
}

}  // namespace
