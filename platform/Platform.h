#pragma once
// Every operating-system call the programs make goes through this interface.
// platform/win32 implements it with the real API; tests/support/FakePlatform
// in memory. Groups stay small; later work adds members to a group.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Window handles travel as 32-bit integers, as Windows guarantees they fit.
using WindowHandle = std::int32_t;
// Kernel objects (mutexes) are opaque tokens owned by the platform.
using Handle = std::intptr_t;

// Show commands, as the system numbers them.
enum class ShowCommand { Hide = 0, Normal = 1, Minimized = 2, Maximized = 3, Restore = 9 };

class Files {
 public:
  virtual ~Files() = default;
  virtual bool FileExists(const std::string& path) = 0;
  // Whole file as bytes; throws common::FileError when it cannot be read.
  virtual std::string ReadFileBytes(const std::string& path) = 0;
  // Creates or replaces the file; throws common::FileError on failure.
  virtual void WriteFileBytes(const std::string& path, const std::string& bytes) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // Full path of the running program file.
  virtual std::string ModuleFileName() = 0;
};

// The system's INI functions, with their semantics: a missing file or key
// reads as the default; a write creates the file, section and key.
class Profile {
 public:
  virtual ~Profile() = default;
  // At most 2047 characters of a value are seen.
  virtual std::string ReadProfileString(const std::string& file, const std::string& section,
                                        const std::string& key, const std::string& def) = 0;
  virtual bool WriteProfileString(const std::string& file, const std::string& section,
                                  const std::string& key, const std::string& value) = 0;
};

enum class WaitResult { Signaled, Abandoned, Timeout, Failed };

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
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual WindowHandle GetForegroundWindow() = 0;
  virtual bool SetForegroundWindow(WindowHandle w) = 0;
  // Top-level window by class name and title; 0 when there is none.
  virtual WindowHandle FindWindow(const std::string& className, const std::string& title) = 0;
  virtual WindowHandle GetOwner(WindowHandle w) = 0;
  virtual bool IsWindowVisible(WindowHandle w) = 0;
  virtual void ShowWindow(WindowHandle w, ShowCommand cmd) = 0;
  // The system's metrics by index (SM_CXSCREEN 0, SM_CYSCREEN 1, ...).
  virtual int GetSystemMetrics(int index) = 0;
};

namespace sm {
constexpr int CxScreen = 0;
constexpr int CyScreen = 1;
}  // namespace sm

class Platform : public Files, public Profile, public Sync, public Desktop {};

// The platform the program runs on; set once at start (or by a test).
Platform& Get();
void Install(Platform* p);

}  // namespace platform
