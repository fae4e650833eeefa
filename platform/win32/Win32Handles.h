#pragma once
// Conversions between the portable handle types and the system's.
#include "platform/win32/WinApi.h"

#include "platform/Platform.h"

namespace platform::win32 {

inline HWND ToHwnd(WindowHandle w) { return static_cast<HWND>(LongToHandle(w)); }
inline WindowHandle FromHwnd(HWND h) { return HandleToLong(h); }

// Closes a kernel handle when it goes out of scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE h) : h_(h) {}
  ~ScopedHandle() {
    if (h_ && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ && h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

}  // namespace platform::win32
