#pragma once
#include "platform/Platform.h"

namespace saver {

constexpr const char* kSaverMutexName = "SSaverSaverMutex";

// Runs the mode chosen by ParseCommandLine; returns the exit code (always 0).
int SaverMain();

// FullScreen start-up guard: true when the program must end now. Keeps the
// second mutex handle it opens in guardHandle (0 when none).
bool StartupGuardSaysEnd(platform::Handle& guardHandle);

// The other modes' routines.
void RunPreview();
void RunChangePassword();

}  // namespace saver
