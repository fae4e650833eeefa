#pragma once
// Libraries loaded by path, and the password functions they may hold.
#include <optional>
#include <string>

#include "platform/Types.h"

namespace platform {

class Libraries {
 public:
  virtual ~Libraries() = default;
  virtual Handle LoadLibrary(const std::string& path) = 0;  // 0 on failure
  virtual void FreeLibrary(Handle lib) = 0;
  // VerifyScreenSavePwd(owner): nullopt when the library has no such function;
  // otherwise the low byte of its result as a boolean.
  virtual std::optional<bool> CallVerifyScreenSavePwd(Handle lib, WindowHandle owner) = 0;
  // PwdChangePasswordA(registryKey, owner, 0, 0); false when the library has
  // no such function. Its result is not looked at.
  virtual bool CallPwdChangePassword(Handle lib, const std::string& registryKey, WindowHandle owner) = 0;
};

}  // namespace platform
