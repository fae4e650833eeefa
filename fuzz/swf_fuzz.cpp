// Loads arbitrary bytes as a movie, plays a few frames and draws each one on
// a full-size stage.
#include <cstddef>
#include <cstdint>

#include "PlayMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::PlayMovie(std::span<const std::uint8_t>(data, size), static_cast<unsigned>(size));
  return 0;
}
