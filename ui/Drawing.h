#pragma once
// Drawing outside our own windows' painting: bitmaps in memory, icons, and
// the device context of any window, another process's included. The program
// installs the system's; tests install one that keeps pixels.
#include <memory>
#include <string>

#include "ui/Types.h"

namespace ui {

class Bitmap {
 public:
  virtual ~Bitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

class IconImage {
 public:
  virtual ~IconImage() = default;
};

// Drawing on a window from outside: released when destroyed.
class WindowDC {
 public:
  virtual ~WindowDC() = default;
};

// The standard icon size the preview draws at.
constexpr int kIconSize = 32;

class Drawing {
 public:
  virtual ~Drawing() = default;
  // width x height, all black.
  virtual std::unique_ptr<Bitmap> NewBitmap(int width, int height) = 0;
  // At the picture's own size; throws common::Error "Bitmap image is not valid".
  virtual std::unique_ptr<Bitmap> LoadBitmap(const std::string& file) = 0;
  // Throws common::Error "Icon image is not valid".
  virtual std::unique_ptr<IconImage> LoadIcon(const std::string& file) = 0;
  // The running program file's main icon.
  virtual std::unique_ptr<IconImage> ProgramIcon() = 0;
  // src's rectangle (0,0)-(width,height) onto dst at (0,0); what src does
  // not cover is left as it was.
  virtual void Copy(const Bitmap& src, Bitmap& dst, int width, int height) = 0;
  // At kIconSize, its transparent parts showing dst; clipped at dst's edges.
  virtual void DrawIcon(const IconImage& icon, Bitmap& dst, int x, int y) = 0;
  // Null when the window has no device context to give.
  virtual std::unique_ptr<WindowDC> GetWindowDC(WindowHandle window) = 0;
  // src's rectangle (0,0)-(width,height) onto the window's (0,0).
  virtual void CopyToWindow(const Bitmap& src, WindowDC& dc, int width, int height) = 0;
};

// The installed drawing; throws when none is.
Drawing& GetDrawing();
void SetDrawing(Drawing* d);

}  // namespace ui
