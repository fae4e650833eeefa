#pragma once
// In-memory platform for unit tests: Windows path rules (case-insensitive,
// backslashes, relative to the current folder), the system's profile-file
// semantics, a registry, and a log of every side effect for tests to assert on.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace testing_support {

// One object is every service, so a test sees all side effects in one log.
class FakePlatform : public platform::Services,
                     public platform::Files,
                     public platform::Profile,
                     public platform::Registry,
                     public platform::Shell,
                     public platform::Desktop,
                     public platform::Display,
                     public platform::Sync,
                     public platform::SystemInfo,
                     public platform::Libraries,
                     public platform::Mixer,
                     public platform::Dialogs {
 public:
  FakePlatform();
  ~FakePlatform() override;
  FakePlatform(const FakePlatform&) = default;
  FakePlatform& operator=(const FakePlatform&) = default;

  platform::Files& Files() override { return *this; }
  platform::Profile& Profile() override { return *this; }
  platform::Registry& Registry() override { return *this; }
  platform::Shell& Shell() override { return *this; }
  platform::Desktop& Desktop() override { return *this; }
  platform::Display& Display() override { return *this; }
  platform::Sync& Sync() override { return *this; }
  platform::SystemInfo& SystemInfo() override { return *this; }
  platform::Libraries& Libraries() override { return *this; }
  platform::Mixer& Mixer() override { return *this; }
  platform::Dialogs& Dialogs() override { return *this; }

  // Files, keyed by normalized path: upper-case a-z, backslashes, "." and
  // ".." resolved, relative paths from currentFolder, no trailing backslash.
  struct File {
    std::string path;  // as first written, for listings
    std::string bytes;
    std::uint32_t attributes = platform::attr::Archive;
  };
  std::map<std::string, File> files;
  std::map<std::string, std::string> folders;  // key -> path as created
  std::string moduleFileName = "C:\\WINDOWS\\Saver.scr";
  std::string windowsFolder = "C:\\WINDOWS";
  std::string systemFolder = "C:\\WINDOWS\\SYSTEM";
  std::string currentFolder = "C:\\";
  // A test file or folder; missing parent folders come with it.
  void PutFile(const std::string& path, const std::string& bytes);
  void PutFolder(const std::string& path);
  bool HasFile(const std::string& path) const { return files.count(Key(path)) != 0; }
  bool HasFolder(const std::string& path) const;
  const std::string& FileText(const std::string& path) const { return files.at(Key(path)).bytes; }
  // Full key of a bare INI name: it lives in the Windows folder.
  std::string ProfilePath(const std::string& file) const;
  std::string Key(const std::string& path) const;
  std::set<std::string> readOnlyFiles;                        // keys whose writes fail
  std::map<std::string, platform::FileVersion> fileVersions;  // key -> fixed version
  std::map<std::string, std::string> shortPaths;              // key -> 8.3 form

  bool FileExists(const std::string& path) override { return HasFile(path); }
  std::string ReadFileBytes(const std::string& path) override;
  // Not UTF-8: Windows-1252 stands in for the ANSI code page.
  std::string ReadText(const std::string& path) override;
  bool FolderExists(const std::string& path) override { return HasFolder(path); }
  void WriteFileBytes(const std::string& path, const std::string& bytes) override;
  bool CopyFile(const std::string& from, const std::string& to, bool overwrite) override;
  bool MoveFile(const std::string& from, const std::string& to) override;
  bool DeleteFile(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder) override;
  std::optional<std::uint32_t> FileAttributes(const std::string& path) override;
  bool SetFileAttributes(const std::string& path, std::uint32_t attributes) override;
  std::string ShortPath(const std::string& path) override;
  std::optional<platform::FileVersion> GetFileVersion(const std::string& path) override;
  std::string CurrentFolder() override { return currentFolder; }
  bool SetCurrentFolder(const std::string& path) override;
  std::map<std::string, std::string> urls;  // address -> bytes
  std::string DownloadUrl(const std::string& url) override;
  // While set, downloads started stay unfinished until ReleaseDownloads,
  // as if a worker thread were still fetching them.
  bool holdDownloads = false;
  void ReleaseDownloads() { ++released_; }
  std::unique_ptr<platform::Download> StartDownload(const std::string& url) override;
  int downloadsStarted = 0;

  using platform::Profile::ReadProfileString;
  std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& def, std::size_t maxChars) override;
  bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& value) override;
  bool EraseProfileSection(const std::string& file, const std::string& section) override;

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
  std::uint32_t sleptMilliseconds = 0;
  void Sleep(std::uint32_t milliseconds) override;

  // Desktop: a small window table.
  struct Window {
    std::string className, title;
    platform::WindowHandle owner = 0;
    bool visible = true;
    int lastShow = -1;
    bool enabled = true;
    platform::Rect rect{0, 0, 152, 112};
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
  std::optional<platform::Rect> GetWindowRect(platform::WindowHandle w) override;
  void EnableWindow(platform::WindowHandle w, bool enable) override;
  static constexpr platform::WindowHandle kDesktopWindow = 0x10010;
  platform::WindowHandle DesktopWindow() override { return kDesktopWindow; }
  struct Posted {
    platform::WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };
  std::vector<Posted> posted;
  bool PostWindowMessage(platform::WindowHandle w, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) override;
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
  bool screenSaveActive = false;
  bool SetScreenSaveActive(bool active) override;

  // Display: the modes the "hardware" offers; a change within them sets the screen size.
  int colourDepth = 32;
  std::vector<platform::DisplayMode> modes;
  int ColourDepth() override { return colourDepth; }
  bool EnumDisplayMode(std::uint32_t index, platform::DisplayMode& mode) override;
  int ChangeDisplaySettingsFullscreen(const platform::DisplayMode& mode) override;

  // Registry: "ROOT\KEY" -> NAME -> value; a key exists when it is in the map.
  std::map<std::string, std::map<std::string, platform::RegValue>> registry;
  static std::string RegKey(platform::RegRoot root, const std::string& key);
  void PutRegDword(platform::RegRoot root, const std::string& key, const std::string& name, std::uint32_t v);
  bool RegKeyExists(platform::RegRoot root, const std::string& key) override;
  std::optional<platform::RegValue> RegRead(platform::RegRoot root, const std::string& key,
                                            const std::string& name) override;
  bool RegCreateKey(platform::RegRoot root, const std::string& key) override;
  bool RegWrite(platform::RegRoot root, const std::string& key, const std::string& name,
                const platform::RegValue& value) override;
  bool RegDeleteValue(platform::RegRoot root, const std::string& key, const std::string& name) override;
  bool RegDeleteKey(platform::RegRoot root, const std::string& key) override;

  // Shell: opens, links (also files, so they move and delete like files),
  // special folders, programs started.
  std::vector<std::pair<std::string, int>> shellOpens;
  bool ShellOpen(const std::string& target, platform::ShowCommand show) override;
  std::map<std::string, platform::ShellLink> links;  // file key -> what was written
  std::string linkError;                             // when set, writing a link throws it
  void WriteShellLink(const platform::ShellLink& link) override;
  const platform::ShellLink* LinkAt(const std::string& path) const;
  std::map<platform::SpecialFolder, std::string> specialFolders;
  std::string SpecialFolderPath(platform::SpecialFolder which) override;
  std::vector<std::string> started;                // command lines, in order
  std::set<std::string> unstartable;               // command lines that fail to start
  std::map<std::string, std::uint32_t> exitCodes;  // command line -> exit code (0 otherwise)
  platform::Handle StartProcess(const std::string& commandLine, platform::ShowCommand show) override;
  platform::WaitResult WaitForProcess(platform::Handle process, std::uint32_t milliseconds) override;
  std::optional<std::uint32_t> ProcessExitCode(platform::Handle process) override;
  void CloseProcess(platform::Handle process) override;

  int platformId = 2;
  int PlatformId() override { return platformId; }
  std::string SystemFolder() override { return systemFolder; }
  std::string WindowsFolder() override { return windowsFolder; }
  std::string ModuleFileName() override { return moduleFileName; }

  // Libraries: paths that load, and what their password function answers
  // (nullopt: the function is missing).
  std::map<std::string, std::optional<bool>> libraries;
  std::vector<platform::WindowHandle> passwordAsked;
  int loadedLibraries = 0;
  platform::Handle LoadLibrary(const std::string& path) override;
  void FreeLibrary(platform::Handle lib) override;
  std::optional<bool> CallVerifyScreenSavePwd(platform::Handle lib, platform::WindowHandle owner) override;
  std::set<std::string> passwordChangers;  // library keys that export the change function
  std::vector<std::pair<std::string, platform::WindowHandle>> passwordChanges;  // registry key, owner
  bool CallPwdChangePassword(platform::Handle lib, const std::string& registryKey,
                             platform::WindowHandle owner) override;

  // Mixer: device count and the master line's controls.
  int mixerDevices = 1;
  std::vector<platform::MixerControl> mixerControls;
  void AddStandardMixer(std::uint32_t volume, bool muted);
  std::uint32_t MixerVolume() const;
  bool MixerMuted() const;
  int MixerDeviceCount() override { return mixerDevices; }
  std::vector<platform::MixerControl> MasterLineControls() override;
  bool SetMixerControl(std::uint32_t id, const std::vector<std::uint32_t>& values) override;

  // Folder picker: the answer the user gives (nullopt: cancelled); a typed
  // folder that does not exist is made when the options say so.
  std::optional<std::string> pickedFolder;
  std::vector<std::string> pickerStarts;
  std::optional<std::string> PickFolder(platform::WindowHandle owner, const std::string& title,
                                        const std::string& startFolder,
                                        const platform::FolderPickOptions& options) override;

  // Every side effect, in order, as readable lines.
  std::vector<std::string> log;

 private:
  bool ParentExists(const std::string& key) const;
  std::map<platform::Handle, std::string> loaded_;
  std::map<platform::Handle, std::string> processes_;
  platform::Handle nextHandle_ = 100;
  platform::WindowHandle nextWindow_ = 0x2000;
  int released_ = 0;
};

}  // namespace testing_support
