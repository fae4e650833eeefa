#pragma once
// Types shared by the platform services.
#include <cstdint>

namespace platform {

// Window handles travel as 32-bit integers, as Windows guarantees they fit.
using WindowHandle = std::int32_t;
// Kernel objects (mutexes, processes, libraries) are opaque tokens owned by the platform.
using Handle = std::intptr_t;

// Show commands, as the system numbers them.
enum class ShowCommand { Hide = 0, Normal = 1, Minimized = 2, Maximized = 3, Restore = 9 };

enum class WaitResult { Signaled, Abandoned, Timeout, Failed };

}  // namespace platform
