// The system's version, its folders, and the running program's file.
#include "platform/win32/WinApi.h"

#include <vector>

#include "platform/win32/Utf.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

class Win32SystemInfo : public platform::SystemInfo {
 public:
  int PlatformId() override {
    OSVERSIONINFOW v{};
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExW(&v)) return 0;
#pragma GCC diagnostic pop
    return static_cast<int>(v.dwPlatformId);
  }

  std::string SystemFolder() override {
    wchar_t buf[MAX_PATH] = {};
    UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
    return n < MAX_PATH ? Narrow(buf, n) : std::string();
  }

  std::string WindowsFolder() override {
    wchar_t buf[MAX_PATH] = {};
    UINT n = ::GetWindowsDirectoryW(buf, MAX_PATH);
    return n < MAX_PATH ? Narrow(buf, n) : std::string();
  }

  // Windows starts a screen saver by the short (8.3) name that System.ini
  // holds; the program's own name decides its INI file and its role, so it
  // is taken in its long form.
  static std::string LongForm(const std::wstring& path) {
    DWORD n = ::GetLongPathNameW(path.c_str(), nullptr, 0);
    if (n == 0) return Narrow(path.data(), path.size());
    std::vector<wchar_t> buf(n);
    n = ::GetLongPathNameW(path.c_str(), buf.data(), n);
    if (n == 0 || n >= buf.size()) return Narrow(path.data(), path.size());
    return Narrow(buf.data(), n);
  }

  std::string ModuleFileName() override {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
      DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
      if (n < buf.size()) return LongForm(std::wstring(buf.data(), n));
      buf.resize(buf.size() * 2);
    }
  }
};

}  // namespace

std::unique_ptr<platform::SystemInfo> MakeSystemInfo() { return std::make_unique<Win32SystemInfo>(); }

}  // namespace platform::win32
