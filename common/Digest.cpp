#include "common/Digest.h"

#include <algorithm>

namespace common {

DigestWindow DigestWindowFor(std::size_t wordCount) {
  DigestWindow w;
  w.first = wordCount / 2;
  const std::size_t end = wordCount == 0 ? 0 : std::min(w.first + kDigestMaxWords, wordCount - 1);
  w.count = end > w.first ? end - w.first : 0;
  return w;
}

std::uint32_t MovieDigestOfBytes(std::string_view bytes) {
  const DigestWindow w = DigestWindowFor(bytes.size() / 4);
  std::uint32_t sum = 0;
  for (std::size_t i = w.first; i < w.first + w.count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
    sum += static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  return sum;
}

std::uint32_t ComputeMovieDigest(FileSource& files, const std::string& path) {
  return MovieDigestOfBytes(files.ReadFileBytes(path));
}

}  // namespace common
