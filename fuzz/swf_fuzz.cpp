// Loads arbitrary bytes as a movie, plays 100 frames and draws each one.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "swf/Player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  swf::Player player;
  player.onTrace = [](const std::string&) {};
  player.onFSCommand = [](const std::string&, const std::string&) {};
  player.onGetURL = [](const std::string&, const std::string&) {};
  // A smaller script budget keeps runaway scripts quick under the sanitizers.
  player.SetActionBudget(20000);
  try {
    player.Load(std::span<const std::uint8_t>(data, size));
  } catch (const swf::Error&) {
    return 0;
  }
  std::vector<std::uint32_t> pixels(64 * 48);
  swf::raster::Canvas canvas(pixels.data(), 64, 48, 64);
  player.SetQuality(size % 2 ? "High" : "Low");
  player.SetScaleMode(static_cast<int>(size % 4));
  for (int i = 0; i < 100; ++i) {
    player.Advance();
    if (player.NeedsRender()) player.Render(canvas);
  }
  return 0;
}
