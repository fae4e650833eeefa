#pragma once
// Images for engine tests: render a player, read and write PNGs, compare.
#include <cstdint>
#include <string>
#include <vector>

namespace swf {
class Player;
}

namespace swf::test {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, row-major
  bool Empty() const { return width == 0; }
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Image RenderImage(Player& p, int width, int height);
Image LoadPng(const std::string& path);  // empty image when missing or unreadable
bool SavePng(const Image& img, const std::string& path);

struct Diff {
  bool sizeMatches = false;
  std::size_t outliers = 0;  // channels off by more than the tolerance
  int maxDiff = 0;
};
Diff Compare(const Image& expected, const Image& actual, int tolerance);

}  // namespace swf::test
