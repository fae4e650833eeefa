#include "tests/support/FakePlatform.h"

#include <algorithm>

#include "common/Errors.h"
#include "common/Text.h"

namespace testing_support {

namespace {
// Where the profile-file functions put a section line and a key line.
struct IniLines {
  std::vector<std::string> lines;
  explicit IniLines(const std::string& text) {
    std::string cur;
    for (char c : text) {
      if (c == '\n') {
        if (!cur.empty() && cur.back() == '\r') cur.pop_back();
        lines.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) lines.push_back(cur);
  }
  std::string Text() const {
    std::string t;
    for (auto& l : lines) t += l + "\r\n";
    return t;
  }
  static std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
  }
  static bool IsSection(const std::string& l, const std::string& name) {
    std::string t = Trim(l);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
           common::UpperAZ(Trim(t.substr(1, t.size() - 2))) == common::UpperAZ(name);
  }
  static bool IsAnySection(const std::string& l) {
    std::string t = Trim(l);
    return !t.empty() && t.front() == '[';
  }
  // Index of the key line inside the section, or -1; also where the section ends.
  int Find(const std::string& section, const std::string& key, int& sectionLine, int& sectionEnd) const {
    sectionLine = -1;
    sectionEnd = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      if (sectionLine < 0) {
        if (IsSection(lines[i], section)) sectionLine = i;
        continue;
      }
      if (IsAnySection(lines[i])) {
        sectionEnd = i;
        break;
      }
      auto eq = lines[i].find('=');
      if (eq != std::string::npos && common::UpperAZ(Trim(lines[i].substr(0, eq))) == common::UpperAZ(key)) return i;
    }
    if (sectionLine >= 0 && sectionEnd < 0) sectionEnd = static_cast<int>(lines.size());
    return -1;
  }
};
}  // namespace

FakePlatform::FakePlatform() { platform::Install(this); }

FakePlatform::~FakePlatform() { platform::Install(nullptr); }

std::string FakePlatform::Key(const std::string& path) {
  std::string k = common::UpperAZ(path);
  std::replace(k.begin(), k.end(), '/', '\\');
  return k;
}

std::string FakePlatform::ProfilePath(const std::string& file) const {
  if (file.find('\\') != std::string::npos || file.find('/') != std::string::npos) return Key(file);
  return Key(windowsFolder + "\\" + file);
}

bool FakePlatform::FileExists(const std::string& path) { return HasFile(path); }

std::string FakePlatform::ReadFileBytes(const std::string& path) {
  auto it = files.find(Key(path));
  if (it == files.end()) throw common::FileError("Cannot open file '" + path + "'");
  return it->second;
}

void FakePlatform::WriteFileBytes(const std::string& path, const std::string& bytes) {
  if (readOnlyFiles.count(Key(path))) throw common::FileError("Cannot create file '" + path + "'");
  files[Key(path)] = bytes;
  log.push_back("write " + path);
}

bool FakePlatform::DeleteFile(const std::string& path) {
  bool had = files.erase(Key(path)) != 0;
  if (had) log.push_back("delete " + path);
  return had;
}

std::string FakePlatform::ReadProfileString(const std::string& file, const std::string& section,
                                            const std::string& key, const std::string& def) {
  auto it = files.find(ProfilePath(file));
  if (it == files.end()) return def.substr(0, 2047);
  IniLines ini(it->second);
  int sl, se;
  int at = ini.Find(section, key, sl, se);
  if (at < 0) return def.substr(0, 2047);
  const std::string& l = ini.lines[at];
  return IniLines::Trim(l.substr(l.find('=') + 1)).substr(0, 2047);
}

bool FakePlatform::WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                                      const std::string& value) {
  std::string path = ProfilePath(file);
  if (readOnlyFiles.count(path)) return false;
  IniLines ini(files.count(path) ? files[path] : std::string());
  int sl, se;
  int at = ini.Find(section, key, sl, se);
  std::string line = key + "=" + value;
  if (at >= 0) {
    ini.lines[at] = line;
  } else if (sl >= 0) {
    // A new key goes to the end of its section, before trailing blank lines.
    int pos = se;
    while (pos - 1 > sl && IniLines::Trim(ini.lines[pos - 1]).empty()) --pos;
    ini.lines.insert(ini.lines.begin() + pos, line);
  } else {
    ini.lines.push_back("[" + section + "]");
    ini.lines.push_back(line);
  }
  files[path] = ini.Text();
  log.push_back("profile " + file + " [" + section + "] " + line);
  return true;
}

platform::MutexResult FakePlatform::CreateNamedMutex(const std::string& name, bool initialOwner) {
  platform::MutexResult r;
  bool existed = mutexesHeldElsewhere.count(name) != 0;
  for (auto& [h, m] : handles)
    if (m.open && m.name == name) existed = true;
  r.handle = nextHandle_++;
  Mutex m{name, false, 0, true};
  // Initial ownership is granted only when the mutex is new.
  if (initialOwner && !existed) {
    m.ownedByUs = true;
    m.recursion = 1;
  }
  handles[r.handle] = m;
  r.alreadyExisted = existed;
  log.push_back("mutex " + name + (initialOwner ? " owned" : "") + (existed ? " exists" : ""));
  return r;
}

platform::WaitResult FakePlatform::WaitFor(platform::Handle h, std::uint32_t milliseconds) {
  auto it = handles.find(h);
  if (it == handles.end() || !it->second.open) return platform::WaitResult::Failed;
  log.push_back("wait " + std::to_string(milliseconds));
  if (waitTimesOut || mutexesHeldElsewhere.count(it->second.name)) return platform::WaitResult::Timeout;
  it->second.ownedByUs = true;
  it->second.recursion++;
  return platform::WaitResult::Signaled;
}

void FakePlatform::ReleaseMutex(platform::Handle h) {
  auto it = handles.find(h);
  if (it == handles.end() || it->second.recursion == 0) return;
  log.push_back("release " + it->second.name);
  if (--it->second.recursion == 0) it->second.ownedByUs = false;
}

void FakePlatform::CloseHandle(platform::Handle h) {
  auto it = handles.find(h);
  if (it == handles.end()) return;
  it->second.open = false;
  log.push_back("close " + it->second.name);
}

int FakePlatform::OpenHandleCount() const {
  return static_cast<int>(std::count_if(handles.begin(), handles.end(), [](auto& p) { return p.second.open; }));
}

platform::WindowHandle FakePlatform::AddWindow(const std::string& cls, const std::string& title,
                                               platform::WindowHandle owner) {
  platform::WindowHandle w = nextWindow_ += 2;
  windows[w] = Window{cls, title, owner, true, -1};
  return w;
}

bool FakePlatform::SetForegroundWindow(platform::WindowHandle w) {
  foregroundCalls.push_back(w);
  log.push_back("foreground " + std::to_string(w));
  if (!windows.count(w)) return false;
  foreground = w;
  return true;
}

platform::WindowHandle FakePlatform::FindWindow(const std::string& className,
                                               const std::optional<std::string>& title) {
  for (auto& [h, w] : windows)
    if (common::UpperAZ(w.className) == common::UpperAZ(className) && (!title || w.title == *title)) return h;
  return 0;
}

platform::WindowHandle FakePlatform::GetOwner(platform::WindowHandle w) {
  auto it = windows.find(w);
  return it == windows.end() ? 0 : it->second.owner;
}

bool FakePlatform::IsWindowVisible(platform::WindowHandle w) {
  auto it = windows.find(w);
  return it != windows.end() && it->second.visible;
}

void FakePlatform::ShowWindow(platform::WindowHandle w, platform::ShowCommand cmd) {
  log.push_back("show " + std::to_string(w) + " " + std::to_string(static_cast<int>(cmd)));
  auto it = windows.find(w);
  if (it == windows.end()) return;
  it->second.lastShow = static_cast<int>(cmd);
  it->second.visible = cmd != platform::ShowCommand::Hide;
}

int FakePlatform::GetSystemMetrics(int index) {
  if (index == platform::sm::CxScreen) return screenWidth;
  if (index == platform::sm::CyScreen) return screenHeight;
  return 0;
}

}  // namespace testing_support

namespace testing_support {

std::string FakePlatform::DownloadUrl(const std::string& url) {
  auto it = urls.find(url);
  if (it == urls.end()) throw common::FileError("Cannot download '" + url + "'");
  return it->second;
}

platform::WindowHandle FakePlatform::GetPreviousWindow(platform::WindowHandle w) {
  auto it = std::find(zOrder.begin(), zOrder.end(), w);
  if (it == zOrder.end() || it == zOrder.begin()) return 0;
  return *(it - 1);
}

void FakePlatform::SetWindowPos(platform::WindowHandle w, platform::WindowHandle insertAfter, int x, int y, int cx,
                                int cy, unsigned flags) {
  log.push_back("setwindowpos " + std::to_string(w) + " after " + std::to_string(insertAfter) + " " +
                std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," + std::to_string(cy) +
                " flags " + std::to_string(flags));
}

int FakePlatform::ShowCursor(bool show) {
  cursorCount += show ? 1 : -1;
  return cursorCount;
}

void FakePlatform::SetCursorPos(int x, int y) {
  cursorX = x;
  cursorY = y;
  log.push_back("cursor " + std::to_string(x) + "," + std::to_string(y));
}

void FakePlatform::SendMouseInput(MouseEvent e, int ax, int ay) {
  static const char* names[] = {"move", "down", "up"};
  log.push_back(std::string("mouse ") + names[static_cast<int>(e)] + " " + std::to_string(ax) + "," +
                std::to_string(ay));
  if (e == MouseEvent::Move) {
    // Absolute input maps 0..65535 onto the screen.
    cursorX = ax * screenWidth / 65536;
    cursorY = ay * screenHeight / 65536;
  }
}

void FakePlatform::SetScreenSaverRunning(bool running) {
  screenSaverRunning = running;
  log.push_back(std::string("screensaver ") + (running ? "running" : "stopped"));
}

bool FakePlatform::EnumDisplayMode(std::uint32_t index, platform::DisplayMode& mode) {
  if (index >= modes.size()) return false;
  mode = modes[index];
  return true;
}

int FakePlatform::ChangeDisplaySettingsFullscreen(const platform::DisplayMode& mode) {
  log.push_back("display " + std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
                std::to_string(mode.bitsPerPel));
  for (auto& m : modes) {
    if (m.width == mode.width && m.height == mode.height) {
      screenWidth = static_cast<int>(mode.width);
      screenHeight = static_cast<int>(mode.height);
      colourDepth = static_cast<int>(mode.bitsPerPel);
      return 0;
    }
  }
  return -2;  // DISP_CHANGE_BADMODE
}

std::string FakePlatform::RegKey(platform::RegRoot root, const std::string& key) {
  return (root == platform::RegRoot::CurrentUser ? "HKCU\\" : "HKLM\\") + common::UpperAZ(key);
}

void FakePlatform::PutRegDword(platform::RegRoot root, const std::string& key, const std::string& name,
                               std::uint32_t v) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  registry[RegKey(root, key)][common::UpperAZ(name)] = platform::RegValue{platform::RegType::Dword, bytes};
}

bool FakePlatform::RegKeyExists(platform::RegRoot root, const std::string& key) {
  return registry.count(RegKey(root, key)) != 0;
}

std::optional<platform::RegValue> FakePlatform::RegRead(platform::RegRoot root, const std::string& key,
                                                        const std::string& name) {
  auto k = registry.find(RegKey(root, key));
  if (k == registry.end()) return std::nullopt;
  auto v = k->second.find(common::UpperAZ(name));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

bool FakePlatform::ShellOpen(const std::string& target, platform::ShowCommand show) {
  shellOpens.emplace_back(target, static_cast<int>(show));
  log.push_back("shell open " + target);
  return true;
}

platform::Handle FakePlatform::LoadLibrary(const std::string& path) {
  if (!libraries.count(Key(path))) return 0;
  platform::Handle h = nextHandle_++;
  loaded_[h] = Key(path);
  ++loadedLibraries;
  return h;
}

void FakePlatform::FreeLibrary(platform::Handle lib) {
  if (loaded_.erase(lib)) --loadedLibraries;
}

std::optional<bool> FakePlatform::CallVerifyScreenSavePwd(platform::Handle lib, platform::WindowHandle owner) {
  auto it = loaded_.find(lib);
  if (it == loaded_.end()) return std::nullopt;
  const auto& answer = libraries[it->second];
  if (answer) passwordAsked.push_back(owner);
  return answer;
}

void FakePlatform::AddStandardMixer(std::uint32_t volume, bool muted) {
  mixerControls.clear();
  platform::MixerControl other;
  other.kind = platform::MixerControl::Kind::Other;
  other.id = 1;
  other.values = {7};
  platform::MixerControl vol;
  vol.kind = platform::MixerControl::Kind::Volume;
  vol.id = 2;
  vol.values = {volume, volume};
  platform::MixerControl mute;
  mute.kind = platform::MixerControl::Kind::Mute;
  mute.id = 3;
  mute.uniform = true;
  mute.values = {muted ? 1u : 0u};
  mixerControls = {other, vol, mute};
}

std::uint32_t FakePlatform::MixerVolume() const {
  for (auto& c : mixerControls)
    if (c.kind == platform::MixerControl::Kind::Volume) return c.values.at(0);
  return 0;
}

bool FakePlatform::MixerMuted() const {
  for (auto& c : mixerControls)
    if (c.kind == platform::MixerControl::Kind::Mute) return c.values.at(0) != 0;
  return false;
}

std::vector<platform::MixerControl> FakePlatform::MasterLineControls() { return mixerControls; }

bool FakePlatform::SetMixerControl(std::uint32_t id, const std::vector<std::uint32_t>& values) {
  for (auto& c : mixerControls) {
    if (c.id != id) continue;
    c.values = values;
    std::string v;
    for (auto x : values) v += " " + std::to_string(x);
    log.push_back("mixer " + std::to_string(id) + v);
    return true;
  }
  return false;
}

}  // namespace testing_support
