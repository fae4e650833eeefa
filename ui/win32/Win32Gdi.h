/*
 * Holds one GDI font handle for a peer: each Set deletes the old font and creates a new one from a
 * Font, and the destructor deletes the last one.
 */
#pragma once
// GDI objects held for the life of a peer.
#include "platform/win32/WinApi.h"

#include "platform/win32/Utf.h"
#include "ui/Control.h"

namespace ui::win32 {

class GdiFont {
 public:
  GdiFont() = default;
  ~GdiFont() { Reset(); }
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;

  void Set(const Font& f) {
    Reset();
    HDC screen = ::GetDC(nullptr);
    // A positive f.height is used as a pixel height; otherwise the point size is scaled by the
    // screen's DPI, so size 12 at 96 DPI gives MulDiv(12, 96, 72) = 16, passed as -16 to ask for
    // character height rather than cell height.
    int height = f.height > 0 ? -f.height : -::MulDiv(f.size, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    font_ = ::CreateFontW(height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic ? TRUE : FALSE, f.underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                          platform::win32::Widen(f.name).c_str());
  }
  HFONT Get() const { return font_; }

 private:
  void Reset() {
    if (font_) ::DeleteObject(font_);
    font_ = nullptr;
  }
  HFONT font_ = nullptr;
};

}  // namespace ui::win32
