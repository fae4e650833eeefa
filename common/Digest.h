#pragma once
// Digest of a movie file: the wrap-around sum of a window of its 32-bit
// little-endian words. It detects a replaced movie; it proves nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/FileSource.h"

namespace common {

// The window, fixed once for the saver and the packaging tool alike: it starts
// at the middle word (index count / 2, whole words only) and runs for at most
// kDigestMaxWords words, always stopping before the last whole word.
inline constexpr std::size_t kDigestMaxWords = 4096;

struct DigestWindow {
  std::size_t first = 0;  // index of the first word
  std::size_t count = 0;  // words in the window
};
DigestWindow DigestWindowFor(std::size_t wordCount);

// Digest of the bytes of a whole file; a window of no words gives 0.
std::uint32_t MovieDigestOfBytes(std::string_view bytes);

// Digest of a movie file; throws common::FileError when it cannot be read.
std::uint32_t ComputeMovieDigest(FileSource& files, const std::string& path);

}  // namespace common
