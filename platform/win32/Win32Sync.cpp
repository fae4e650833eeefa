// Named mutexes, waits and pauses.
#include "platform/win32/WinApi.h"

#include "platform/win32/Utf.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

class Win32Sync : public platform::Sync {
 public:
  MutexResult CreateNamedMutex(const std::string& name, bool initialOwner) override {
    HANDLE h = ::CreateMutexW(nullptr, initialOwner ? TRUE : FALSE, Widen(name).c_str());
    MutexResult r;
    // Read right after the create call, before anything else can overwrite the error. An existing
    // mutex still yields a handle, and initialOwner is then ignored.
    r.alreadyExisted = ::GetLastError() == ERROR_ALREADY_EXISTS;
    r.handle = reinterpret_cast<Handle>(h);
    return r;
  }

  WaitResult WaitFor(Handle h, std::uint32_t milliseconds) override {
    switch (::WaitForSingleObject(reinterpret_cast<HANDLE>(h), milliseconds)) {
      case WAIT_OBJECT_0: return WaitResult::Signaled;
      // An abandoned wait still hands ownership to the caller, who must ReleaseMutex as after
      // Signaled.
      case WAIT_ABANDONED: return WaitResult::Abandoned;
      case WAIT_TIMEOUT: return WaitResult::Timeout;
      default: return WaitResult::Failed;
    }
  }

  void ReleaseMutex(Handle h) override { ::ReleaseMutex(reinterpret_cast<HANDLE>(h)); }

  void CloseHandle(Handle h) override {
    // Accepts a zero handle, as from a failed create.
    if (h) ::CloseHandle(reinterpret_cast<HANDLE>(h));
  }

  void Sleep(std::uint32_t milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

std::unique_ptr<platform::Sync> MakeSync() { return std::make_unique<Win32Sync>(); }

}  // namespace platform::win32
