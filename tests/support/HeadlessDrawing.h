#pragma once
// Drawing for tests: bitmaps are pixel arrays, every copy onto a window is
// kept as a frame. Bitmap files: uncompressed 24- or 32-bit only. Icons: an
// icon file (its bytes start 00 00 01 00) draws as a 32x32 block of
// kLoadedIconColor, the program's own icon of kProgramIconColor; their four
// corner pixels are transparent.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/Drawing.h"

namespace testing_support {

class HeadlessDrawing : public ui::Drawing {
 public:
  static constexpr std::uint32_t kLoadedIconColor = 0x00FF00;
  static constexpr std::uint32_t kProgramIconColor = 0xFFFF00;

  struct Pixels : ui::Bitmap {
    Pixels(int w, int h) : w(w), h(h), px(static_cast<std::size_t>(w) * h, 0) {}
    int Width() const override { return w; }
    int Height() const override { return h; }
    std::uint32_t At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    int w, h;
    std::vector<std::uint32_t> px;  // 0x00RRGGBB, top row first
  };
  struct Frame {
    ui::WindowHandle window;
    Pixels pixels;
  };
  std::vector<Frame> frames;
  // Called after each frame is kept (a test may hide the window here).
  std::function<void(const Frame&)> onFrame;
  int openDCs = 0;
  int loadedIcons = 0;

  std::unique_ptr<ui::Bitmap> NewBitmap(int width, int height) override;
  std::unique_ptr<ui::Bitmap> LoadBitmap(const std::string& file) override;
  std::unique_ptr<ui::IconImage> LoadIcon(const std::string& file) override;
  std::unique_ptr<ui::IconImage> ProgramIcon() override;
  void Copy(const ui::Bitmap& src, ui::Bitmap& dst, int width, int height) override;
  void DrawIcon(const ui::IconImage& icon, ui::Bitmap& dst, int x, int y) override;
  std::unique_ptr<ui::WindowDC> GetWindowDC(ui::WindowHandle window) override;
  void CopyToWindow(const ui::Bitmap& src, ui::WindowDC& dc, int width, int height) override;

  // A bottom-up 24-bit bitmap file of the given pixels (0x00RRGGBB).
  static std::string BitmapFile(int width, int height, const std::function<std::uint32_t(int x, int y)>& pixel);
};

}  // namespace testing_support
