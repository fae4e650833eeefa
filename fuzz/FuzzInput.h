#pragma once
// Helpers shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Cuts an input into at most `parts` files at each 0xFF byte, which the text
// files of a package never hold; the last part keeps the rest as it is.
inline std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t parts) {
  std::vector<std::string> out;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (out.size() + 1 < parts) {
    const std::size_t cut = all.find('\xFF', at);
    if (cut == std::string_view::npos) break;
    out.emplace_back(all.substr(at, cut - at));
    at = cut + 1;
  }
  out.emplace_back(all.substr(at));
  return out;
}

// A broken invariant is a finding like a crash: abort with the reason.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
