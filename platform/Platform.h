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
  // Bytes behind an http or https address, fetched through the system;
  // throws common::FileError when it cannot be fetched.
  virtual std::string DownloadUrl(const std::string& url) = 0;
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
  // Top-level window by class name and title (any title when none is
  // given); 0 when there is none.
  virtual WindowHandle FindWindow(const std::string& className, const std::optional<std::string>& title) = 0;
  virtual WindowHandle GetOwner(WindowHandle w) = 0;
  virtual bool IsWindowVisible(WindowHandle w) = 0;
  virtual void ShowWindow(WindowHandle w, ShowCommand cmd) = 0;
  // The system's metrics by index (SM_CXSCREEN 0, SM_CYSCREEN 1, ...).
  virtual int GetSystemMetrics(int index) = 0;
  // The window before this one in the z-order (GW_HWNDPREV); 0 at the top.
  virtual WindowHandle GetPreviousWindow(WindowHandle w) = 0;
  // SetWindowPos with its flags as the system numbers them.
  virtual void SetWindowPos(WindowHandle w, WindowHandle insertAfter, int x, int y, int cx, int cy,
                            unsigned flags) = 0;

  // ShowCursor: changes the cursor display count by one; returns the new count.
  virtual int ShowCursor(bool show) = 0;
  virtual void GetCursorPos(int& x, int& y) = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  // Synthetic mouse input in absolute 0..65535 coordinates.
  enum class MouseEvent { Move, LeftDown, LeftUp };
  virtual void SendMouseInput(MouseEvent e, int ax, int ay) = 0;

  // Screen-saver-running system parameter (SPI_SETSCREENSAVERRUNNING).
  virtual void SetScreenSaverRunning(bool running) = 0;
};

namespace sm {
constexpr int CxScreen = 0;
constexpr int CyScreen = 1;
}  // namespace sm

// The fields of the system's 156-byte device-mode record that the display
// switch touches; the rest travels opaquely in `raw`.
struct DisplayMode {
  std::uint32_t bitsPerPel = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fields = 0;
  std::uint32_t frequency = 0;
  std::uint32_t flags = 0;
  std::vector<std::uint8_t> raw;  // the whole record as the system gave it
};

class Display {
 public:
  virtual ~Display() = default;
  // Bits per pixel of the screen now.
  virtual int ColourDepth() = 0;
  // Mode number `index` of the current display's list; false when there is none.
  virtual bool EnumDisplayMode(std::uint32_t index, DisplayMode& mode) = 0;
  // A temporary change for a full-screen program; the system's result code.
  virtual int ChangeDisplaySettingsFullscreen(const DisplayMode& mode) = 0;
};

enum class RegRoot { CurrentUser, LocalMachine };
enum class RegType : std::uint32_t { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4, MultiString = 7 };

struct RegValue {
  RegType type = RegType::None;
  std::string data;  // raw bytes as stored
};

class Registry {
 public:
  virtual ~Registry() = default;
  virtual bool RegKeyExists(RegRoot root, const std::string& key) = 0;
  // nullopt when the key cannot be opened or the value is missing.
  virtual std::optional<RegValue> RegRead(RegRoot root, const std::string& key, const std::string& name) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // The shell's default action ("open") on an address or file; no owner,
  // parameters or working folder. The result is the system's.
  virtual bool ShellOpen(const std::string& target, ShowCommand show) = 0;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // dwPlatformId of the version record: 1 for the 95 family, 2 for NT.
  virtual int PlatformId() = 0;
  virtual std::string SystemFolder() = 0;
  virtual std::string WindowsFolder() = 0;
};

// Libraries loaded by path, and the two password functions they may hold.
class Libraries {
 public:
  virtual ~Libraries() = default;
  virtual Handle LoadLibrary(const std::string& path) = 0;  // 0 on failure
  virtual void FreeLibrary(Handle lib) = 0;
  // VerifyScreenSavePwd(owner): nullopt when the library has no such function;
  // otherwise the low byte of its result as a boolean.
  virtual std::optional<bool> CallVerifyScreenSavePwd(Handle lib, WindowHandle owner) = 0;
};

// The master line of mixer device 0, as the mixer lists its controls.
struct MixerControl {
  enum class Kind { Volume, Mute, Other } kind = Kind::Other;
  std::uint32_t id = 0;
  bool uniform = false;   // one value for all channels
  bool multiple = false;  // holds several items
  bool disabled = false;
  std::vector<std::uint32_t> values;  // per channel (one when uniform)
};

class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual int MixerDeviceCount() = 0;
  // Controls of destination line 0 of device 0; empty when it cannot be opened.
  virtual std::vector<MixerControl> MasterLineControls() = 0;
  virtual bool SetMixerControl(std::uint32_t id, const std::vector<std::uint32_t>& values) = 0;
};

class Platform : public Files, public Profile, public Sync, public Desktop, public Display, public Registry,
                 public Shell, public SystemInfo, public Libraries, public Mixer {};

// The platform the program runs on; set once at start (or by a test).
Platform& Get();
void Install(Platform* p);

}  // namespace platform
