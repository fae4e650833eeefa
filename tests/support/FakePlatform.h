#pragma once
// In-memory platform for unit tests: Windows path rules (case-insensitive,
// backslashes), the system's profile-file semantics, and a log of every
// side effect for tests to assert on.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace testing_support {

class FakePlatform : public platform::Platform {
 public:
  FakePlatform();
  ~FakePlatform() override;

  // Files: keyed by normalized path (upper-case, backslashes).
  std::map<std::string, std::string> files;
  std::string moduleFileName = "C:\\WINDOWS\\Saver.scr";
  std::string windowsFolder = "C:\\WINDOWS";
  void PutFile(const std::string& path, const std::string& bytes) { files[Key(path)] = bytes; }
  bool HasFile(const std::string& path) const { return files.count(Key(path)) != 0; }
  const std::string& FileText(const std::string& path) const { return files.at(Key(path)); }
  // Full key of a bare INI name: it lives in the Windows folder.
  std::string ProfilePath(const std::string& file) const;
  static std::string Key(const std::string& path);

  bool FileExists(const std::string& path) override;
  std::string ReadFileBytes(const std::string& path) override;
  void WriteFileBytes(const std::string& path, const std::string& bytes) override;
  bool DeleteFile(const std::string& path) override;
  std::string ModuleFileName() override { return moduleFileName; }
  std::map<std::string, std::string> urls;  // address -> bytes
  std::string DownloadUrl(const std::string& url) override;

  std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& def) override;
  bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& value) override;
  std::set<std::string> readOnlyFiles;  // keys whose writes fail

  // Sync: named mutexes with ownership by "this process".
  struct Mutex {
    std::string name;
    bool ownedByUs = false;
    int recursion = 0;
    bool open = true;
  };
  std::map<platform::Handle, Mutex> handles;
  std::set<std::string> mutexesHeldElsewhere;  // names another process owns
  bool waitTimesOut = false;
  platform::MutexResult CreateNamedMutex(const std::string& name, bool initialOwner) override;
  platform::WaitResult WaitFor(platform::Handle h, std::uint32_t milliseconds) override;
  void ReleaseMutex(platform::Handle h) override;
  void CloseHandle(platform::Handle h) override;
  int OpenHandleCount() const;

  // Desktop: a small window table.
  struct Window {
    std::string className, title;
    platform::WindowHandle owner = 0;
    bool visible = true;
    int lastShow = -1;
  };
  std::map<platform::WindowHandle, Window> windows;
  platform::WindowHandle foreground = 0;
  std::vector<platform::WindowHandle> foregroundCalls;
  int screenWidth = 1024, screenHeight = 768;
  platform::WindowHandle AddWindow(const std::string& cls, const std::string& title,
                                   platform::WindowHandle owner = 0);

  platform::WindowHandle GetForegroundWindow() override { return foreground; }
  bool SetForegroundWindow(platform::WindowHandle w) override;
  platform::WindowHandle FindWindow(const std::string& className,
                                    const std::optional<std::string>& title) override;
  platform::WindowHandle GetOwner(platform::WindowHandle w) override;
  bool IsWindowVisible(platform::WindowHandle w) override;
  void ShowWindow(platform::WindowHandle w, platform::ShowCommand cmd) override;
  int GetSystemMetrics(int index) override;
  platform::WindowHandle GetPreviousWindow(platform::WindowHandle w) override;
  void SetWindowPos(platform::WindowHandle w, platform::WindowHandle insertAfter, int x, int y, int cx, int cy,
                    unsigned flags) override;
  std::vector<platform::WindowHandle> zOrder;  // top first

  // Cursor and mouse.
  int cursorCount = 0;
  int cursorX = 0, cursorY = 0;
  int ShowCursor(bool show) override;
  void GetCursorPos(int& x, int& y) override { x = cursorX, y = cursorY; }
  void SetCursorPos(int x, int y) override;
  void SendMouseInput(MouseEvent e, int ax, int ay) override;

  bool screenSaverRunning = false;
  void SetScreenSaverRunning(bool running) override;

  // Display: the modes the "hardware" offers; a change within them sets the screen size.
  int colourDepth = 32;
  std::vector<platform::DisplayMode> modes;
  int ColourDepth() override { return colourDepth; }
  bool EnumDisplayMode(std::uint32_t index, platform::DisplayMode& mode) override;
  int ChangeDisplaySettingsFullscreen(const platform::DisplayMode& mode) override;

  // Registry: "ROOT\key" -> name -> value.
  std::map<std::string, std::map<std::string, platform::RegValue>> registry;
  static std::string RegKey(platform::RegRoot root, const std::string& key);
  void PutRegDword(platform::RegRoot root, const std::string& key, const std::string& name, std::uint32_t v);
  bool RegKeyExists(platform::RegRoot root, const std::string& key) override;
  std::optional<platform::RegValue> RegRead(platform::RegRoot root, const std::string& key,
                                            const std::string& name) override;

  std::vector<std::pair<std::string, int>> shellOpens;
  bool ShellOpen(const std::string& target, platform::ShowCommand show) override;

  int platformId = 2;
  std::string systemFolder = "C:\\WINDOWS\\SYSTEM";
  int PlatformId() override { return platformId; }
  std::string SystemFolder() override { return systemFolder; }
  std::string WindowsFolder() override { return windowsFolder; }

  // Libraries: paths that load, and what their password function answers
  // (nullopt: the function is missing).
  std::map<std::string, std::optional<bool>> libraries;
  std::vector<platform::WindowHandle> passwordAsked;
  int loadedLibraries = 0;
  platform::Handle LoadLibrary(const std::string& path) override;
  void FreeLibrary(platform::Handle lib) override;
  std::optional<bool> CallVerifyScreenSavePwd(platform::Handle lib, platform::WindowHandle owner) override;

  // Mixer: device count and the master line's controls.
  int mixerDevices = 1;
  std::vector<platform::MixerControl> mixerControls;
  void AddStandardMixer(std::uint32_t volume, bool muted);
  std::uint32_t MixerVolume() const;
  bool MixerMuted() const;
  int MixerDeviceCount() override { return mixerDevices; }
  std::vector<platform::MixerControl> MasterLineControls() override;
  bool SetMixerControl(std::uint32_t id, const std::vector<std::uint32_t>& values) override;

  // Every side effect, in order, as readable lines.
  std::vector<std::string> log;

 private:
  std::map<platform::Handle, std::string> loaded_;
  platform::Handle nextHandle_ = 100;
  platform::WindowHandle nextWindow_ = 0x2000;
};

}  // namespace testing_support
