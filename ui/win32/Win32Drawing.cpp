/*
 * Implements the drawing interface with GDI: bitmaps, icons and window device contexts are wrapped
 * in classes that own their handles and free them when destroyed. The drawing methods cast the
 * interface objects back to these classes, so they work only on objects this same drawing created.
 * Each blit selects a bitmap into a temporary MemoryDC that puts the earlier selection back at the
 * end of the scope.
 */
#include "ui/win32/Win32Drawing.h"

#include <algorithm>
#include <string>

#include "common/Errors.h"
#include "platform/win32/Utf.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/WinApi.h"
#include "ui/StdCtrls.h"

// Our member names, not the A/W macros.
#undef LoadBitmap
#undef LoadIcon

namespace ui::win32 {

namespace {
using platform::win32::Widen;

class GdiBitmap : public Bitmap {
 public:
  GdiBitmap(HBITMAP b, int w, int h) : bitmap(b), w(w), h(h) {}
  ~GdiBitmap() override {
    if (bitmap) ::DeleteObject(bitmap);
  }
  int Width() const override { return w; }
  int Height() const override { return h; }
  HBITMAP bitmap;
  int w, h;
};

class GdiIcon : public IconImage {
 public:
  // owned is false for shared system icons, which must not be destroyed.
  GdiIcon(HICON i, bool owned) : icon(i), owned(owned) {}
  ~GdiIcon() override {
    if (owned && icon) ::DestroyIcon(icon);
  }
  HICON icon;
  bool owned;
};

class GdiWindowDC : public WindowDC {
 public:
  GdiWindowDC(HWND w, HDC dc) : window(w), dc(dc) {}
  // The device context goes back to the window it was taken from.
  ~GdiWindowDC() override { ::ReleaseDC(window, dc); }
  HWND window;
  HDC dc;
};

// A memory device context with one bitmap selected, undone when it goes.
class MemoryDC {
 public:
  // The memory context is compatible with the screen; the bitmap chosen before is restored before
  // the context is deleted.
  explicit MemoryDC(HBITMAP b) : dc_(::CreateCompatibleDC(nullptr)) { old_ = ::SelectObject(dc_, b); }
  ~MemoryDC() {
    ::SelectObject(dc_, old_);
    ::DeleteDC(dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

struct IconGroup {
  bool found = false;
  ULONG_PTR id = 0;   // when the name is a number
  std::wstring name;  // otherwise
};

// Stores the first icon group name, either a number or a string, and returns FALSE to stop the
// enumeration after it.
BOOL CALLBACK FirstIconGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  auto* g = reinterpret_cast<IconGroup*>(param);
  g->found = true;
  if (IS_INTRESOURCE(name))
    g->id = reinterpret_cast<ULONG_PTR>(name);
  else
    g->name = name;
  return FALSE;
}

class GdiDrawing : public Drawing {
 public:
  std::unique_ptr<Bitmap> NewBitmap(int width, int height) override {
    HDC screen = ::GetDC(nullptr);
    HBITMAP b = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    if (!b) throw common::Error("Out of system resources");
    // The bitmap belongs to result before it is filled, and the MemoryDC scope ends before the
    // return, so the bitmap is deselected by then.
    auto result = std::make_unique<GdiBitmap>(b, width, height);
    MemoryDC dc(b);
    RECT r{0, 0, width, height};
    ::FillRect(dc.Get(), &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    return result;
  }

  std::unique_ptr<Bitmap> LoadBitmap(const std::string& file) override {
    // Only its check runs: it throws with its own text for a bad file, and what it returns is not
    // used.
    LoadBitmapFile(file);  // the header check and its error text
    auto b = static_cast<HBITMAP>(::LoadImageW(nullptr, Widen(file).c_str(), IMAGE_BITMAP, 0, 0,
                                               LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!b) throw common::Error("Bitmap image is not valid");
    BITMAP bm{};
    ::GetObjectW(b, sizeof bm, &bm);
    return std::make_unique<GdiBitmap>(b, bm.bmWidth, bm.bmHeight);
  }

  std::unique_ptr<IconImage> LoadIcon(const std::string& file) override {
    auto i = static_cast<HICON>(
        ::LoadImageW(nullptr, Widen(file).c_str(), IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE));
    if (!i) throw common::Error("Icon image is not valid");
    return std::make_unique<GdiIcon>(i, true);
  }

  std::unique_ptr<IconImage> ProgramIcon() override {
    HMODULE self = ::GetModuleHandleW(nullptr);
    IconGroup g;
    ::EnumResourceNamesW(self, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, FirstIconGroup,
                         reinterpret_cast<LONG_PTR>(&g));
    HICON i = nullptr;
    if (g.found) {
      // A string name is used when one was stored; otherwise the numeric id is used.
      LPCWSTR name = g.name.empty() ? MAKEINTRESOURCEW(g.id) : g.name.c_str();
      i = static_cast<HICON>(::LoadImageW(self, name, IMAGE_ICON, kIconSize, kIconSize, 0));
    }
    if (i) return std::make_unique<GdiIcon>(i, true);
    // The fallback is the shared system icon, so it is marked as not owned.
    return std::make_unique<GdiIcon>(::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)), false);
  }

  void Copy(const Bitmap& src, Bitmap& dst, int width, int height) override {
    auto& s = static_cast<const GdiBitmap&>(src);
    auto& d = static_cast<GdiBitmap&>(dst);
    MemoryDC from(s.bitmap), to(d.bitmap);
    ::BitBlt(to.Get(), 0, 0, std::min({width, s.w, d.w}), std::min({height, s.h, d.h}), from.Get(), 0, 0, SRCCOPY);
  }

  void DrawIcon(const IconImage& icon, Bitmap& dst, int x, int y) override {
    MemoryDC to(static_cast<GdiBitmap&>(dst).bitmap);
    ::DrawIconEx(to.Get(), x, y, static_cast<const GdiIcon&>(icon).icon, kIconSize, kIconSize, 0, nullptr,
                 DI_NORMAL);
  }

  std::unique_ptr<WindowDC> GetWindowDC(WindowHandle window) override {
    HWND w = platform::win32::ToHwnd(window);
    HDC dc = ::GetDC(w);
    // A window without a device context gives null instead of throwing.
    if (!dc) return nullptr;
    return std::make_unique<GdiWindowDC>(w, dc);
  }

  void CopyToWindow(const Bitmap& src, WindowDC& dc, int width, int height) override {
    auto& s = static_cast<const GdiBitmap&>(src);
    MemoryDC from(s.bitmap);
    ::BitBlt(static_cast<GdiWindowDC&>(dc).dc, 0, 0, width, height, from.Get(), 0, 0, SRCCOPY);
  }
};
}  // namespace

std::unique_ptr<Drawing> CreateDrawing() { return std::make_unique<GdiDrawing>(); }

}  // namespace ui::win32
