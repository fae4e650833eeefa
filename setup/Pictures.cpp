#include "setup/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace setup {

namespace {

using Pixels = std::vector<std::uint32_t>;

std::uint32_t Rgb(int r, int g, int b) {
  auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// The strip's colour at (x, y) of the strip.
std::uint32_t StripAt(int x, int y) {
  const double t = static_cast<double>(y) / (kStripHeight - 1);
  // A light band running down from the upper left.
  const double band = std::exp(-std::pow((x + 0.45 * y - 70.0) / 22.0, 2.0));
  return Rgb(static_cast<int>(8 + 30 * t + 40 * band), static_cast<int>(24 + 70 * t + 50 * band),
             static_cast<int>(96 + 120 * t + 40 * band));
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h) {}
  void Put(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y) * w_ + x] = c;
  }
  void Fill(int l, int t, int r, int b, std::uint32_t c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Put(x, y, c);
  }
  // A raised box: light top and left, dark bottom and right.
  void Box(int l, int t, int r, int b, std::uint32_t face) {
    Fill(l, t, r, b, face);
    Fill(l, t, r, t + 1, Rgb(255, 255, 255));
    Fill(l, t, l + 1, b, Rgb(255, 255, 255));
    Fill(l, b - 1, r, b, Rgb(64, 64, 64));
    Fill(r - 1, t, r, b, Rgb(64, 64, 64));
  }
  void Disc(double cx, double cy, double radius, std::uint32_t c) {
    for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius) + 1; ++y)
      for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius) + 1; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) Put(x, y, c);
  }
  std::uint32_t& At(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
  ui::Picture Take() {
    ui::Picture p;
    p.width = w_;
    p.height = h_;
    p.pixels = std::make_shared<const Pixels>(std::move(px_));
    return p;
  }

 private:
  int w_, h_;
  Pixels px_;
};

}  // namespace

ui::Picture StripPicture() {
  Canvas c(kStripWidth, kStripHeight);
  for (int y = 0; y < kStripHeight; ++y)
    for (int x = 0; x < kStripWidth; ++x) c.Put(x, y, StripAt(x, y));
  return c.Take();
}

ui::Picture EmblemPicture() {
  Canvas c(kEmblemWidth, kEmblemHeight);
  for (int y = 0; y < kEmblemHeight; ++y)
    for (int x = 0; x < kEmblemWidth; ++x) c.Put(x, y, StripAt(x + 3, y + 3));
  const std::uint32_t grey = Rgb(212, 208, 200), dark = Rgb(64, 64, 64), cable = Rgb(250, 210, 60);

  // The network: a globe above, cables to the computer and off to the side.
  c.Fill(49, 30, 52, 42, cable);
  c.Fill(72, 128, 94, 131, cable);
  c.Fill(91, 100, 94, 131, cable);
  c.Disc(93, 98, 4, cable);
  c.Disc(50.5, 19, 13, Rgb(20, 70, 160));
  c.Disc(50.5, 19, 11.5, Rgb(60, 150, 230));
  for (int y = 8; y <= 30; ++y)
    for (int x = 38; x <= 63; ++x) {
      const double dx = x - 50.5, dy = y - 19;
      if (dx * dx + dy * dy > 11.5 * 11.5) continue;
      // Land masses and the grid lines of the globe.
      if (std::sin(dx * 0.45) + std::cos(dy * 0.5 + dx * 0.2) > 1.1) c.Put(x, y, Rgb(70, 170, 80));
      if (y == 19 || std::abs(std::abs(dx) - 6) < 0.5) c.Put(x, y, Rgb(200, 230, 255));
    }

  // The monitor with its screen and stand.
  c.Box(18, 40, 83, 92, grey);
  c.Fill(24, 45, 77, 84, dark);
  for (int y = 46; y < 83; ++y)
    for (int x = 25; x < 76; ++x) {
      const double t = (y - 46) / 37.0;
      c.Put(x, y, Rgb(static_cast<int>(20 + 30 * t), static_cast<int>(80 + 60 * t), static_cast<int>(150 + 80 * t)));
    }
  // A window on the screen, and a shine across the glass.
  c.Box(31, 52, 69, 76, Rgb(236, 236, 236));
  c.Fill(32, 53, 68, 57, Rgb(10, 36, 106));
  for (int i = 0; i < 20; ++i) {
    c.Put(26 + i, 70 - i, Rgb(255, 255, 255));
    c.Put(27 + i, 70 - i, Rgb(180, 210, 240));
  }
  c.Disc(77, 88, 1.5, Rgb(40, 200, 60));
  c.Fill(44, 92, 57, 98, Rgb(150, 150, 150));
  c.Box(32, 98, 69, 103, grey);

  // The system unit with two disk drives and a power light.
  c.Box(26, 108, 75, 155, grey);
  for (int top : {114, 124}) {
    c.Box(32, top, 69, top + 7, Rgb(190, 186, 178));
    c.Fill(37, top + 3, 64, top + 4, dark);
  }
  c.Fill(32, 136, 69, 137, Rgb(160, 160, 160));
  c.Fill(32, 140, 69, 141, Rgb(160, 160, 160));
  c.Disc(65, 148, 2, Rgb(40, 200, 60));
  // A disk in front of the unit.
  c.Box(8, 150, 28, 170, Rgb(40, 40, 48));
  c.Fill(12, 151, 24, 158, Rgb(200, 200, 210));
  c.Fill(11, 162, 25, 169, Rgb(230, 230, 230));
  return c.Take();
}

}  // namespace setup
