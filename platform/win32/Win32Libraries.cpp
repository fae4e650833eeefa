// Libraries loaded by path and the two password functions of the 95 family.
// The functions themselves are ANSI exports, called by name.
#include "platform/win32/WinApi.h"

#include "platform/win32/Utf.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

template <typename Fn>
Fn Export(Handle lib, const char* name) {
  // Looks the export up by name, null when missing, and casts it through void* to the requested
  // function type.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(lib), name)));
}

class Win32Libraries : public platform::Libraries {
 public:
  Handle LoadLibrary(const std::string& path) override {
    // 0 when the library cannot be loaded.
    return reinterpret_cast<Handle>(::LoadLibraryW(Widen(path).c_str()));
  }

  void FreeLibrary(Handle lib) override {
    if (lib) ::FreeLibrary(reinterpret_cast<HMODULE>(lib));
  }

  std::optional<bool> CallVerifyScreenSavePwd(Handle lib, WindowHandle owner) override {
    auto fn = Export<BOOL(WINAPI*)(HWND)>(lib, "VerifyScreenSavePwd");
    if (!fn) return std::nullopt;
    // Only the low byte of the returned BOOL is tested.
    return (fn(ToHwnd(owner)) & 0xFF) != 0;
  }

  bool CallPwdChangePassword(Handle lib, const std::string& registryKey, WindowHandle owner) override {
    auto fn = Export<DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID)>(lib, "PwdChangePasswordA");
    if (!fn) return false;
    // The key text goes as its bytes to the ANSI export; the function's own result is ignored, so
    // true only means it was found and called.
    fn(registryKey.c_str(), ToHwnd(owner), 0, nullptr);
    return true;
  }
};

}  // namespace

std::unique_ptr<platform::Libraries> MakeLibraries() { return std::make_unique<Win32Libraries>(); }

}  // namespace platform::win32
