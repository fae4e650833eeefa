/*
 * Pins down the movie digest: a window that starts at the middle whole 32-bit word, stops before
 * the last one and holds at most 4096 words, and a wrapping little-endian sum of the words in it.
 * Words builds the test bodies, and the later tests trace the window bounds through concrete
 * sizes.
 */
#include "common/Digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// words little-endian words of the given value.
std::string Words(std::size_t count, std::uint32_t value) {
  // Each word is emitted low byte first, so Words(1, 0x04030201) yields the bytes 01 02 03 04.
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i)
    for (int b = 0; b < 4; ++b) bytes += static_cast<char>((value >> (8 * b)) & 0xFF);
  return bytes;
}

TEST(DigestWindow, StartsInTheMiddleAndStopsBeforeTheLastWord) {
  struct Case {
    std::size_t words, first, count;
  } cases[] = {
      {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {10, 5, 4}, {8193, 4096, 4096}, {100000, 50000, 4096},
  };
  for (const auto& c : cases) {
    const auto w = common::DigestWindowFor(c.words);
    EXPECT_EQ(w.first, c.first) << c.words;
    EXPECT_EQ(w.count, c.count) << c.words;
    // The window must end before the last word; for zero words the bound is 0 rather than an
    // underflowed size.
    EXPECT_LE(w.first + w.count, c.words == 0 ? 0 : c.words - 1) << c.words;
  }
}

TEST(MovieDigest, SumsTheWindowLittleEndianWithWrapAround) {
  EXPECT_EQ(common::MovieDigestOfBytes(Words(10, 1)), 4u);
  EXPECT_EQ(common::MovieDigestOfBytes(Words(10, 0x80000000u)), 0u);  // 4 x 2^31 wraps to 0
  EXPECT_EQ(common::MovieDigestOfBytes(Words(3, 0xFFFFFFFFu)), 0xFFFFFFFFu);
  EXPECT_EQ(common::MovieDigestOfBytes(std::string("\0\0\0\0\x01\x02\x03\x04\0\0\0\0", 12)), 0x04030201u);
  // 20000 words put the window start at 10000, but the count is capped at 4096, so the sum is
  // 4096.
  EXPECT_EQ(common::MovieDigestOfBytes(Words(20000, 1)), 4096u);
}

TEST(MovieDigest, ShortFilesGiveZero) {
  // Sizes up to 11 bytes hold at most two whole words, which leaves an empty window; 12 bytes make
  // three words and a one-word window.
  for (std::size_t size : {0u, 3u, 4u, 8u, 11u})
    EXPECT_EQ(common::MovieDigestOfBytes(std::string(size, '\x7f')), 0u) << size;
  EXPECT_NE(common::MovieDigestOfBytes(std::string(12, '\x7f')), 0u);
}

TEST(MovieDigest, OnlyChangesInsideTheWindowCount) {
  std::string movie = "FWS\x06";
  // The 4003-byte body has 1000 whole words, so the window is words 500 to 998 (count 1000-1-500 =
  // 499); only flips in bytes 2000 to 3995 should move the sum.
  for (int i = 0; movie.size() < 4003; ++i) movie += static_cast<char>(i * 37 + 11);  // 1000 words + 3 bytes
  const std::uint32_t original = common::MovieDigestOfBytes(movie);
  struct Change {
    const char* what;
    std::size_t at;
    bool counts;
  } changes[] = {
      {"first byte", 0, false},         {"header", 5, false},
      {"middle word", 500 * 4, true},   {"last window word", 998 * 4 + 3, true},
      {"last whole word", 999 * 4, false}, {"trailing bytes", 4001, false},
      {"just before window", 499 * 4 + 3, false},
  };
  for (const auto& c : changes) {
    std::string changed = movie;
    changed[c.at] = static_cast<char>(changed[c.at] ^ 0x5A);
    EXPECT_EQ(common::MovieDigestOfBytes(changed) != original, c.counts) << c.what;
  }
}

}  // namespace
