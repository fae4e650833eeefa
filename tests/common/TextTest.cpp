// Text files to UTF-8: the marks, UTF-8 as it is, the ANSI code page otherwise.
#include <gtest/gtest.h>

#include "common/Text.h"

namespace {

// Serves as the fallback converter for bytes that are not UTF-8. It keeps ASCII and writes each
// higher byte as its decimal value in angle brackets, so an expected text shows which bytes took
// that path: "Caf\xE9" becomes "Caf<233>".
std::string Latin1(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
  return out;
}

TEST(TextFileToUtf8, MarksThenUtf8ThenAnsi) {
  struct Case {
    const char* what;
    std::string bytes, text;
  } cases[] = {
      {"plain ASCII", "Ocean\r\n", "Ocean\r\n"},
      {"valid UTF-8 is kept", "C:\\Ünïcødé 名前", "C:\\Ünïcødé 名前"},
      {"UTF-8 mark dropped", "\xEF\xBB\xBF名前", "名前"},
      {"UTF-16LE mark", std::string("\xFF\xFEO\0c\0\x3D\xD8\x00\xDE", 10), "Oc😀"},
      {"lone surrogate", std::string("\xFF\xFE\x00\xD8", 4), "\xEF\xBF\xBD"},
      {"ANSI byte", "Caf\xE9", "Caf<233>"},
      {"overlong form is not UTF-8", "\xC0\xAF", "<192><175>"},
      {"encoded surrogate is not UTF-8", "\xED\xA0\x80", "<237><160><128>"},
      {"cut sequence is not UTF-8", "ab\xE5\x90", "ab<229><144>"},
  };
  // Each case's label goes into the failure message, so a failing row is named rather than only
  // shown as two differing strings.
  for (const auto& c : cases) EXPECT_EQ(common::TextFileToUtf8(c.bytes, &Latin1), c.text) << c.what;
}

}  // namespace
