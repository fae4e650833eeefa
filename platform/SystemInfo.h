#pragma once
// What the system says about itself and the running program.
#include <string>

namespace platform {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // dwPlatformId of the version record: 1 for the 95 family, 2 for NT.
  virtual int PlatformId() = 0;
  // Without a trailing backslash, as the system gives them.
  virtual std::string SystemFolder() = 0;
  virtual std::string WindowsFolder() = 0;
  // Full path of the running program file.
  virtual std::string ModuleFileName() = 0;
};

}  // namespace platform
