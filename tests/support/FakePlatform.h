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
  platform::WindowHandle FindWindow(const std::string& className, const std::string& title) override;
  platform::WindowHandle GetOwner(platform::WindowHandle w) override;
  bool IsWindowVisible(platform::WindowHandle w) override;
  void ShowWindow(platform::WindowHandle w, platform::ShowCommand cmd) override;
  int GetSystemMetrics(int index) override;

  // Every side effect, in order, as readable lines.
  std::vector<std::string> log;

 private:
  platform::Handle nextHandle_ = 100;
  platform::WindowHandle nextWindow_ = 0x2000;
};

}  // namespace testing_support
