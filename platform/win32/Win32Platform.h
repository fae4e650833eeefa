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
  WindowHandle FindWindow(const std::string& className, const std::string& title) override;
  WindowHandle GetOwner(WindowHandle w) override;
  bool IsWindowVisible(WindowHandle w) override;
  void ShowWindow(WindowHandle w, ShowCommand cmd) override;
  int GetSystemMetrics(int index) override;
};

}  // namespace platform::win32
