#pragma once
// Every operating-system call the programs make goes through one of these
// small services. platform/win32 implements them with the real API;
// tests/support/FakePlatform in memory. A new member touches its service's
// interface, its Win32 implementation and the fake, nothing else.
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/Libraries.h"
#include "platform/Mixer.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Sync.h"
#include "platform/SystemInfo.h"
#include "platform/Types.h"

namespace platform {

class Services {
 public:
  virtual ~Services() = default;
  virtual platform::Files& Files() = 0;
  virtual platform::Profile& Profile() = 0;
  virtual platform::Registry& Registry() = 0;
  virtual platform::Shell& Shell() = 0;
  virtual platform::Desktop& Desktop() = 0;
  virtual platform::Display& Display() = 0;
  virtual platform::Sync& Sync() = 0;
  virtual platform::SystemInfo& SystemInfo() = 0;
  virtual platform::Libraries& Libraries() = 0;
  virtual platform::Mixer& Mixer() = 0;
  virtual platform::Dialogs& Dialogs() = 0;
};

// The services the program runs on; set once at start (or by a test).
Services& Get();
void Install(Services* services);

}  // namespace platform
