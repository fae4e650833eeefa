#include "ui/win32/Win32MoviePeer.h"

#include "platform/win32/WinApi.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "platform/win32/Win32Handles.h"
#include "ui/Form.h"
#include "ui/MovieControl.h"
#include "ui/win32/Win32Peer.h"
#include "ui/win32/Win32Sound.h"

namespace ui::win32 {


namespace {

constexpr wchar_t kClassName[] = L"TMovieControl";

ShiftState KeyShift() {
  ShiftState s = 0;
  if (::GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (::GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  return s;
}

// A memory DC holding a top-down 32-bit DIB section the movie draws into.
class FrameBuffer {
 public:
  FrameBuffer() = default;
  ~FrameBuffer() { Reset(); }
  FrameBuffer(const FrameBuffer&) = delete;
  FrameBuffer& operator=(const FrameBuffer&) = delete;

  // Makes the buffer width x height; false when the system refuses.
  bool Ensure(HDC like, int width, int height) {
    if (bitmap_ && width == width_ && height == height_) return true;
    Reset();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down rows, as the canvas lays them out
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(like, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_ || !bits) {
      Reset();
      return false;
    }
    dc_ = ::CreateCompatibleDC(like);
    if (!dc_) {
      Reset();
      return false;
    }
    old_ = ::SelectObject(dc_, bitmap_);
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
  }
  std::uint32_t* Bits() const { return bits_; }
  HDC Dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  void Reset() {
    if (dc_) {
      if (old_) ::SelectObject(dc_, old_);
      ::DeleteDC(dc_);
    }
    if (bitmap_) ::DeleteObject(bitmap_);
    dc_ = nullptr;
    old_ = nullptr;
    bitmap_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
  }
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
};

// BeginPaint/EndPaint as a pair.
class PaintScope {
 public:
  explicit PaintScope(HWND h) : h_(h) { dc_ = ::BeginPaint(h_, &ps_); }
  ~PaintScope() { ::EndPaint(h_, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HWND h_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
};

LRESULT CALLBACK MovieProc(HWND h, UINT m, WPARAM w, LPARAM l);

void RegisterOnce() {
  static bool done = false;
  if (done) return;
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MovieProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  ::RegisterClassW(&wc);
  done = true;
}

// The movie's window lives in whatever window its container has: a form,
// a panel, a notebook page, or a foreign window given as ParentWindow.
class Win32MoviePeer : public Win32Peer {
 public:
  Win32MoviePeer(MovieControl& c, HWND parent) : Win32Peer(c), movie_(c) {
    RegisterOnce();
    const Rect& b = c.Bounds();
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (c.Visible() ? WS_VISIBLE : 0) | (c.TabStop ? WS_TABSTOP : 0);
    HWND h = ::CreateWindowExW(0, kClassName, L"", style, b.left, b.top, b.width, b.height, parent, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Attach(h);
    if (!c.Enabled()) ::EnableWindow(hwnd_, FALSE);
    sound_ = StartSoundOutput(c.Engine());
  }
  ~Win32MoviePeer() override {
    sound_.reset();  // the output thread ends before the window
    if (hwnd_) ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    Detach();
  }

  void Changed(Prop p) override {
    if (p == Prop::Invalidate) {
      // Only what changed is marked; the buffer covers it all, so no erase.
      auto damage = movie_.TakeDamage();
      if (!damage) {
        ::InvalidateRect(hwnd_, nullptr, FALSE);
        return;
      }
      for (const Rect& d : *damage) {
        RECT r{d.left, d.top, d.left + d.width, d.top + d.height};
        ::InvalidateRect(hwnd_, &r, FALSE);
      }
      return;
    }
    Win32Peer::Changed(p);
  }

  LRESULT Dispatch(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
      case WM_ERASEBKGND:
        return 1;
      case WM_GETDLGCODE:
        // Arrows and characters are the movie's; Tab, Enter and Esc stay dialog keys.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_PAINT:
        Paint();
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(l) == HTCLIENT && movie_.OverButton()) {
          ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
          return TRUE;
        }
        break;
      case WM_MOUSEMOVE: {
        const bool before = movie_.OverButton();
        movie_.MouseMove(X(l), Y(l));
        // The cursor follows at once, not at the next move.
        if (movie_.OverButton() != before)
          ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(movie_.OverButton() ? IDC_HAND : IDC_ARROW)));
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        ::SetFocus(hwnd_);
        movie_.MouseDown(X(l), Y(l));
        return 0;
      case WM_LBUTTONUP:
        movie_.MouseUp(X(l), Y(l));
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        // The form sees keys first when it asks to, as for any other control.
        int key = static_cast<int>(w);
        Form* form = control_.OwnerForm();
        if (form && form->KeyPreview) {
          form->KeyDown(key, KeyShift());
          if (key == 0) return 0;
        }
        if (m == WM_KEYDOWN) {
          // The message loop translated this key already: the character it
          // types waits in the queue, and scripts hearing the key ask for it.
          MSG next;
          int character = 0;
          if (::PeekMessageW(&next, hwnd_, WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
              ((next.lParam >> 16) & 0xFF) == ((l >> 16) & 0xFF))
            character = static_cast<int>(next.wParam);
          movie_.KeyDown(key, character);
        }
        break;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP: {
        int key = static_cast<int>(w);
        Form* form = control_.OwnerForm();
        if (form && form->KeyPreview) {
          form->KeyUp(key, KeyShift());
          if (key == 0) return 0;
        }
        if (m == WM_KEYUP) movie_.KeyUp(key);
        break;
      }
      case WM_MOUSEWHEEL: {
        // Fine wheels send parts of a notch; the movie hears whole notches.
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(w);
        const int notches = wheelRest_ / WHEEL_DELTA;
        wheelRest_ -= notches * WHEEL_DELTA;
        UINT lines = 3;
        if (!::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) || lines == WHEEL_PAGESCROLL) lines = 3;
        if (notches) movie_.MouseWheel(notches * static_cast<int>(lines));
        return 0;
      }
      case WM_CHAR: {
        Form* form = control_.OwnerForm();
        if (form && form->KeyPreview && w < 0x80) {
          char ch = static_cast<char>(w);
          form->KeyPress(ch);
          if (ch == 0) return 0;
        }
        movie_.KeyChar(static_cast<int>(w));
        break;
      }
      default:
        break;
    }
    return ::DefWindowProcW(hwnd_, m, w, l);
  }

 private:
  static int X(LPARAM l) { return static_cast<short>(LOWORD(l)); }
  static int Y(LPARAM l) { return static_cast<short>(HIWORD(l)); }

  void Paint() {
    // The rectangles to repaint, taken before BeginPaint empties them.
    std::vector<RECT> parts = UpdateRects();
    PaintScope paint(hwnd_);
    RECT r;
    ::GetClientRect(hwnd_, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || !paint.Dc()) return;
    bool fresh = buffer_.Width() != w || buffer_.Height() != h;
    if (!buffer_.Ensure(paint.Dc(), w, h)) return;
    // Drawn again only where the picture changed; otherwise the last one is copied.
    if (fresh || movie_.NeedsRender()) {
      ::GdiFlush();
      try {
        movie_.Render(buffer_.Bits(), w, h, w);
      } catch (const std::exception&) {
        // Nothing to show beyond what the buffer holds; a paint must not fail.
      }
    }
    if (fresh || parts.empty()) {
      ::BitBlt(paint.Dc(), 0, 0, w, h, buffer_.Dc(), 0, 0, SRCCOPY);
      return;
    }
    for (const RECT& p : parts)
      ::BitBlt(paint.Dc(), p.left, p.top, p.right - p.left, p.bottom - p.top, buffer_.Dc(), p.left, p.top, SRCCOPY);
  }

  // The window's update region as rectangles; empty when it cannot be read.
  std::vector<RECT> UpdateRects() {
    std::vector<RECT> out;
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    if (!rgn) return out;
    if (::GetUpdateRgn(hwnd_, rgn, FALSE) > NULLREGION) {
      DWORD size = ::GetRegionData(rgn, 0, nullptr);
      std::vector<unsigned char> data(size);
      auto* rd = reinterpret_cast<RGNDATA*>(data.data());
      // Regions of many pieces are copied as their bounding box.
      if (size && ::GetRegionData(rgn, size, rd) == size && rd->rdh.nCount <= 64) {
        const RECT* rects = reinterpret_cast<const RECT*>(rd->Buffer);
        out.assign(rects, rects + rd->rdh.nCount);
      }
    }
    ::DeleteObject(rgn);
    return out;
  }

  MovieControl& movie_;
  FrameBuffer buffer_;
  std::unique_ptr<SoundOutput> sound_;  // null: no device, the movie plays silent
  int wheelRest_ = 0;  // wheel turn short of a notch
};

LRESULT CALLBACK MovieProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto* peer = reinterpret_cast<Win32MoviePeer*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!peer) return ::DefWindowProcW(h, m, w, l);
  return peer->Dispatch(m, w, l);
}

}  // namespace

std::unique_ptr<ControlPeer> CreateMoviePeer(MovieControl& control, HWND parent) {
  return std::make_unique<Win32MoviePeer>(control, parent);
}

}  // namespace ui::win32
