#pragma once
// Windows of the desktop, the cursor and mouse, and the system parameters.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Types.h"

namespace platform {

namespace sm {
constexpr int CxScreen = 0;
constexpr int CyScreen = 1;
}  // namespace sm

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual WindowHandle GetForegroundWindow() = 0;
  virtual bool SetForegroundWindow(WindowHandle w) = 0;
  // Top-level window by class name and title (any title when none is
  // given); 0 when there is none.
  virtual WindowHandle FindWindow(const std::string& className, const std::optional<std::string>& title) = 0;
  virtual WindowHandle GetOwner(WindowHandle w) = 0;
  virtual bool IsWindowVisible(WindowHandle w) = 0;
  virtual void ShowWindow(WindowHandle w, ShowCommand cmd) = 0;
  // The window's outer rectangle in screen coordinates; nullopt when it names no window.
  virtual std::optional<Rect> GetWindowRect(WindowHandle w) = 0;
  virtual void EnableWindow(WindowHandle w, bool enable) = 0;
  virtual WindowHandle DesktopWindow() = 0;
  // PostMessage with the system's numbers.
  virtual bool PostWindowMessage(WindowHandle w, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) = 0;
  // The system's metrics by index (SM_CXSCREEN 0, SM_CYSCREEN 1, ...).
  virtual int GetSystemMetrics(int index) = 0;
  // The window before this one in the z-order (GW_HWNDPREV); 0 at the top.
  virtual WindowHandle GetPreviousWindow(WindowHandle w) = 0;
  // SetWindowPos with its flags as the system numbers them.
  virtual void SetWindowPos(WindowHandle w, WindowHandle insertAfter, int x, int y, int cx, int cy,
                            unsigned flags) = 0;

  // ShowCursor: changes the cursor display count by one; returns the new count.
  virtual int ShowCursor(bool show) = 0;
  virtual void GetCursorPos(int& x, int& y) = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  // Synthetic mouse input in absolute 0..65535 coordinates.
  enum class MouseEvent { Move, LeftDown, LeftUp };
  virtual void SendMouseInput(MouseEvent e, int ax, int ay) = 0;

  // Screen-saver-running system parameter (SPI_SETSCREENSAVERRUNNING).
  virtual void SetScreenSaverRunning(bool running) = 0;
  // Screen-saver-active system parameter (SPI_SETSCREENSAVEACTIVE), the
  // change broadcast to every top-level window.
  virtual bool SetScreenSaveActive(bool active) = 0;
};

// Message numbers the programs post.
namespace msg {
constexpr std::uint32_t SysCommand = 0x0112;    // WM_SYSCOMMAND
constexpr std::uintptr_t ScScreenSave = 0xF140;  // SC_SCREENSAVE
}  // namespace msg

}  // namespace platform
