// Desktop windows, cursor, mouse input and system parameters.
#include "platform/win32/WinApi.h"

#include "platform/win32/Utf.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

// Each method hands its arguments to the same-named user32 call, converting window handles with
// ToHwnd and FromHwnd and text with Widen.
class Win32Desktop : public platform::Desktop {
 public:
  WindowHandle GetForegroundWindow() override { return FromHwnd(::GetForegroundWindow()); }

  bool SetForegroundWindow(WindowHandle w) override { return ::SetForegroundWindow(ToHwnd(w)) != 0; }

  WindowHandle FindWindow(const std::string& className, const std::optional<std::string>& title) override {
    // An absent title passes null so only the class is matched; a present but empty title is
    // passed as an empty string, not as null.
    std::wstring wtitle = title ? Widen(*title) : std::wstring();
    return FromHwnd(::FindWindowW(Widen(className).c_str(), title ? wtitle.c_str() : nullptr));
  }

  WindowHandle GetOwner(WindowHandle w) override { return FromHwnd(::GetWindow(ToHwnd(w), GW_OWNER)); }

  bool IsWindowVisible(WindowHandle w) override { return ::IsWindowVisible(ToHwnd(w)) != 0; }

  // ShowCommand values are the system's show numbers, so the cast passes them unchanged; e.g.
  // Restore is 9.
  void ShowWindow(WindowHandle w, ShowCommand cmd) override { ::ShowWindow(ToHwnd(w), static_cast<int>(cmd)); }

  std::optional<Rect> GetWindowRect(WindowHandle w) override {
    RECT r{};
    // nullopt when the system cannot read the rectangle, such as for a handle that names no
    // window.
    if (!::GetWindowRect(ToHwnd(w), &r)) return std::nullopt;
    return Rect{r.left, r.top, r.right, r.bottom};
  }

  void EnableWindow(WindowHandle w, bool enable) override { ::EnableWindow(ToHwnd(w), enable ? TRUE : FALSE); }

  WindowHandle DesktopWindow() override { return FromHwnd(::GetDesktopWindow()); }

  bool PostWindowMessage(WindowHandle w, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
    return ::PostMessageW(ToHwnd(w), message, wParam, lParam) != 0;
  }

  int GetSystemMetrics(int index) override { return ::GetSystemMetrics(index); }

  WindowHandle GetPreviousWindow(WindowHandle w) override { return FromHwnd(::GetWindow(ToHwnd(w), GW_HWNDPREV)); }

  void SetWindowPos(WindowHandle w, WindowHandle insertAfter, int x, int y, int cx, int cy, unsigned flags) override {
    ::SetWindowPos(ToHwnd(w), ToHwnd(insertAfter), x, y, cx, cy, flags);
  }

  // Returns the system's display counter after the change; the cursor is shown while that counter
  // is 0 or more.
  int ShowCursor(bool show) override { return ::ShowCursor(show ? TRUE : FALSE); }

  void GetCursorPos(int& x, int& y) override {
    // Zeroed first, so a failing GetCursorPos reports 0, 0.
    POINT p{0, 0};
    ::GetCursorPos(&p);
    x = p.x;
    y = p.y;
  }

  void SetCursorPos(int x, int y) override { ::SetCursorPos(x, y); }

  void SendMouseInput(MouseEvent e, int ax, int ay) override {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = ax;
    in.mi.dy = ay;
    // Absolute coordinates are on the system's normalised 0 to 65535 scale across the primary
    // screen, not pixels, so 32768, 32768 is about its middle; button events carry no move flag.
    in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE;
    switch (e) {
      case MouseEvent::Move: in.mi.dwFlags |= MOUSEEVENTF_MOVE; break;
      case MouseEvent::LeftDown: in.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN; break;
      case MouseEvent::LeftUp: in.mi.dwFlags |= MOUSEEVENTF_LEFTUP; break;
    }
    ::SendInput(1, &in, sizeof in);
  }

  void SetScreenSaverRunning(bool running) override {
    // Receives the previous state, which is discarded.
    UINT old = 0;
    ::SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &old, 0);
  }

  bool SetScreenSaveActive(bool active) override {
    // SPIF_SENDWININICHANGE broadcasts the change to top-level windows; without SPIF_UPDATEINIFILE
    // it is not written to the user profile.
    return ::SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, SPIF_SENDWININICHANGE) != 0;
  }
};

}  // namespace

std::unique_ptr<platform::Desktop> MakeDesktop() { return std::make_unique<Win32Desktop>(); }

}  // namespace platform::win32
