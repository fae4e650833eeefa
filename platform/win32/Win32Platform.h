/*
 * Declares the Platform implementation that calls the Windows API directly, so its strings are in
 * the system code page rather than UTF-8. It spans files and downloads, profile strings, named
 * mutexes and waits, windows, cursor and mouse input, display modes, registry reads, shell open,
 * system version and folders, loaded libraries and the master mixer line. Handles and window
 * handles pass through as opaque values and are cast back to Windows types inside each method.
 * EnumDisplayMode and ChangeDisplaySettingsFullscreen share a raw mode record. MasterLineControls
 * and SetMixerControl share the per-channel value layout.
 */
#pragma once
#include "platform/Platform.h"

namespace platform::win32 {

// The Platform on the real Windows API (A functions, system code page).
class Win32Platform : public Platform {
 public:
  bool FileExists(const std::string& path) override;
  std::string ReadFileBytes(const std::string& path) override;
  void WriteFileBytes(const std::string& path, const std::string& bytes) override;
  bool DeleteFile(const std::string& path) override;
  std::string ModuleFileName() override;
  // Downloads into the URL cache, then returns the cached file's bytes through ReadFileBytes;
  // throws FileError when the download fails.
  std::string DownloadUrl(const std::string& url) override;

  std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& def) override;
  bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& value) override;

  MutexResult CreateNamedMutex(const std::string& name, bool initialOwner) override;
  WaitResult WaitFor(Handle h, std::uint32_t milliseconds) override;
  void ReleaseMutex(Handle h) override;
  void CloseHandle(Handle h) override;

  WindowHandle GetForegroundWindow() override;
  bool SetForegroundWindow(WindowHandle w) override;
  WindowHandle FindWindow(const std::string& className, const std::optional<std::string>& title) override;
  WindowHandle GetOwner(WindowHandle w) override;
  bool IsWindowVisible(WindowHandle w) override;
  void ShowWindow(WindowHandle w, ShowCommand cmd) override;
  int GetSystemMetrics(int index) override;
  WindowHandle GetPreviousWindow(WindowHandle w) override;
  void SetWindowPos(WindowHandle w, WindowHandle insertAfter, int x, int y, int cx, int cy, unsigned flags) override;
  // Returns the system's display counter after the change; the cursor is visible while that
  // counter is zero or more.
  int ShowCursor(bool show) override;
  void GetCursorPos(int& x, int& y) override;
  void SetCursorPos(int x, int y) override;
  void SendMouseInput(MouseEvent e, int ax, int ay) override;
  void SetScreenSaverRunning(bool running) override;

  int ColourDepth() override;
  // False once index passes the last mode, so callers count up from 0 until it fails.
  bool EnumDisplayMode(std::uint32_t index, DisplayMode& mode) override;
  // Takes a mode filled by EnumDisplayMode; its raw bytes carry the fields DisplayMode does not
  // name. Returns the system's change result code.
  int ChangeDisplaySettingsFullscreen(const DisplayMode& mode) override;

  bool RegKeyExists(RegRoot root, const std::string& key) override;
  std::optional<RegValue> RegRead(RegRoot root, const std::string& key, const std::string& name) override;

  bool ShellOpen(const std::string& target, ShowCommand show) override;

  int PlatformId() override;
  std::string SystemFolder() override;
  std::string WindowsFolder() override;

  Handle LoadLibrary(const std::string& path) override;
  void FreeLibrary(Handle lib) override;
  // Empty when the library has no VerifyScreenSavePwd export; otherwise whether that function
  // accepted.
  std::optional<bool> CallVerifyScreenSavePwd(Handle lib, WindowHandle owner) override;

  int MixerDeviceCount() override;
  std::vector<MixerControl> MasterLineControls() override;
  // Values are per channel, in the count MasterLineControls reported for that control.
  bool SetMixerControl(std::uint32_t id, const std::vector<std::uint32_t>& values) override;
};

}  // namespace platform::win32
