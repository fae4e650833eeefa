/*
 * Declares named-mutex services: creation gives a handle (0 on failure) and whether the name
 * already existed; the same object waits on, releases and closes it, and also pauses.
 */
#pragma once
// Named mutexes, waiting, and pauses.
#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace platform {

struct MutexResult {
  Handle handle = 0;          // 0 when creation failed
  bool alreadyExisted = false;
};

class Sync {
 public:
  virtual ~Sync() = default;
  virtual MutexResult CreateNamedMutex(const std::string& name, bool initialOwner) = 0;
  virtual WaitResult WaitFor(Handle h, std::uint32_t milliseconds) = 0;
  virtual void ReleaseMutex(Handle h) = 0;
  virtual void CloseHandle(Handle h) = 0;
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};

}  // namespace platform
