/*
 * An in-memory platform for tests: constructing it registers it through platform::Install and
 * destroying it installs nullptr, so the fake must outlive every call made through platform.
 * Files, folders, registry keys, windows, mutexes, libraries, processes and mixer controls live in
 * maps; file paths are looked up by the key that Key builds and registry keys by the key that
 * RegKey builds, so spelling variants meet at one entry. Many operations append a short line to
 * log, which tests read back in order. Profile-file calls parse the stored bytes into IniLines,
 * edit the lines and store them again through PutFile. Fields such as holdDownloads, waitTimesOut,
 * mutexesHeldElsewhere and linkError let a test steer how later calls answer.
 */
#include "tests/support/FakePlatform.h"

#include <algorithm>
#include <string_view>

#include "common/Errors.h"
#include "common/Text.h"

namespace testing_support {

namespace {
// Where the profile-file functions put a section line and a key line.
struct IniLines {
  // One entry per line of the text, without its line break; a last line without a newline is kept,
  // but nothing is added after a final newline, so "a\n" gives one line.
  std::vector<std::string> lines;
  // Splits on '\n' and drops one '\r' before it, so CRLF and LF files parse alike: "[S]\r\nk=v"
  // gives "[S]" and "k=v".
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
  // Ends every line with "\r\n", the last one too, so any file written back uses CRLF and ends
  // with a line break; no lines give "".
  std::string Text() const {
    std::string t;
    for (auto& l : lines) t += l + "\r\n";
    return t;
  }
  // Strips only spaces and tabs at both ends; a blank line gives "". Example: "  key = v\t"
  // becomes "key = v".
  static std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
  }
  // The trimmed line must start with '[' and end with ']', and the name inside is trimmed too, so
  // "  [ Main ]" matches section "Main"; both sides go through UpperAZ before comparing.
  static bool IsSection(const std::string& l, const std::string& name) {
    std::string t = Trim(l);
    return t.size() >= 2 && t.front() == '[' && t.back() == ']' &&
           common::UpperAZ(Trim(t.substr(1, t.size() - 2))) == common::UpperAZ(name);
  }
  // Looser than IsSection: any trimmed line starting with '[' ends the current section, even
  // without a closing ']'.
  static bool IsAnySection(const std::string& l) {
    std::string t = Trim(l);
    return !t.empty() && t.front() == '[';
  }
  // Index of the key line inside the section, or -1; also where the section ends.
  int Find(const std::string& section, const std::string& key, int& sectionLine, int& sectionEnd) const {
    // Only the first section with the name is searched; a key matches on the trimmed text before
    // the first '=', and lines without '=' are passed over. When the key is found the function
    // returns at once and sectionEnd stays -1. Example: lines "[A]", "x=1", "[B]" with key "y"
    // give sectionLine 0, sectionEnd 2 and -1.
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
    // A section running to the end of the file ends at the line count, so callers can insert
    // there; a missing section leaves both at -1.
    if (sectionLine >= 0 && sectionEnd < 0) sectionEnd = static_cast<int>(lines.size());
    return -1;
  }
};
}  // namespace

// The special folders and the system folder are created before Install, so code under test finds
// them already existing.
FakePlatform::FakePlatform() {
  specialFolders = {{platform::SpecialFolder::Programs, "C:\\Users\\User\\Start Menu\\Programs"},
                    {platform::SpecialFolder::Desktop, "C:\\Users\\User\\Desktop"},
                    {platform::SpecialFolder::ProgramFiles, "C:\\Program Files"},
                    {platform::SpecialFolder::AppData, "C:\\Users\\User\\AppData\\Roaming"}};
  // PutFolder also adds each parent, so "C:\Users\User" exists after this too.
  for (auto& [id, path] : specialFolders) PutFolder(path);
  PutFolder(systemFolder);
  platform::Install(this);
}

FakePlatform::~FakePlatform() { platform::Install(nullptr); }

namespace {
// A drive path ("C:...") or a UNC path ("\\server...") is rooted; "\x" is not, and Key resolves it
// against the current drive.
bool IsRooted(const std::string& p) {
  return (p.size() >= 2 && p[1] == ':') || (p.size() >= 2 && p[0] == '\\' && p[1] == '\\');
}

// Windows-1252, the ANSI code page of the fake; the five holes become U+FFFD.
std::string FromWindows1252(std::string_view bytes) {
  // Bytes 0x80 to 0x9F are looked up in this table; every other byte is used as its own code
  // point.
  static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string utf16;
  for (unsigned char c : bytes) {
    char16_t u = c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
    // Each code point goes out low byte first, as Utf16LeToUtf8 expects, and every value fits one
    // UTF-16 unit.
    utf16 += static_cast<char>(u & 0xFF);
    utf16 += static_cast<char>(u >> 8);
  }
  return common::Utf16LeToUtf8(utf16);
}

// At most n code points of UTF-8 text.
std::string FirstChars(const std::string& s, std::size_t n) {
  // Counts one code point per lead byte and skips the continuation bytes after it, so a multi-byte
  // character is never cut: "é!" with n = 1 returns both bytes of "é". n = 0 returns "".
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return s.substr(0, i);
}
}  // namespace

// Slashes become backslashes, relative paths are joined to currentFolder, "." parts and empty
// parts vanish, ".." drops the part before it, and the result goes through UpperAZ. Example: with
// currentFolder "C:\Work", "sub/../a.txt" becomes "C:\Work\sub\..\a.txt" and resolves to the key
// of "C:\Work\a.txt".
std::string FakePlatform::Key(const std::string& path) const {
  std::string p = path;
  std::replace(p.begin(), p.end(), '/', '\\');
  if (!IsRooted(p)) {
    // With currentFolder "D:\a", "\x" becomes "D:\x".
    if (!p.empty() && p[0] == '\\')
      p = currentFolder.substr(0, 2) + p;  // the current drive's root
    else
      p = currentFolder + "\\" + p;
  }
  // Split into parts and resolve "." and "..".
  std::string prefix = p[1] == ':' ? p.substr(0, 2) : std::string("\\");
  // A drive path keeps "X:" as its prefix; a UNC path keeps one backslash and the loop starts
  // after it, so "\\srv\share" yields the parts "srv" and "share" and rebuilds as "\\srv\share".
  std::vector<std::string> parts;
  std::string cur;
  for (std::size_t i = prefix.size(); i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '\\') {
      // ".." at the root is dropped, so "C:\..\x" gives "C:\x".
      if (cur == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!cur.empty() && cur != ".") {
        parts.push_back(cur);
      }
      cur.clear();
    } else {
      cur += p[i];
    }
  }
  std::string k = prefix;
  for (auto& part : parts) k += "\\" + part;
  // A bare root keeps its backslash ("C:\"), giving the three-character form that HasFolder and
  // PutFolder treat as a drive root.
  if (parts.empty()) k += "\\";
  return common::UpperAZ(k);
}

// Drive roots always exist; any other folder needs an entry, except the Windows and system
// folders, which count even without one.
bool FakePlatform::HasFolder(const std::string& path) const {
  const std::string k = Key(path);
  if (k.size() == 3 && k[1] == ':') return true;  // drive roots
  return folders.count(k) || k == Key(windowsFolder) || k == Key(systemFolder);
}

// Takes a key, not a raw path. A cut at index 2 means the parent is a drive root, so its backslash
// is kept: "C:\A" checks "C:\". A key without a backslash gives false.
bool FakePlatform::ParentExists(const std::string& key) const {
  const auto cut = key.rfind('\\');
  return cut != std::string::npos && HasFolder(key.substr(0, cut == 2 ? 3 : cut));
}

// Starting the search at index 3 skips "C:\"; each ancestor below the root is added with its key
// as its stored path, then the folder itself with the path as given. emplace leaves an existing
// entry unchanged.
void FakePlatform::PutFolder(const std::string& path) {
  const std::string k = Key(path);
  for (std::size_t at = k.find('\\', 3); at != std::string::npos; at = k.find('\\', at + 1))
    if (!folders.count(k.substr(0, at))) folders[k.substr(0, at)] = k.substr(0, at);
  // A three-character key is a drive root, which HasFolder answers without an entry.
  if (k.size() > 3) folders.emplace(k, path);
}

// Makes any missing parent folders and ignores read-only flags, so tests can seed files with it. A
// new file gets only the Archive attribute; rewriting keeps the file's stored path spelling and
// attributes and replaces only the bytes.
void FakePlatform::PutFile(const std::string& path, const std::string& bytes) {
  const std::string k = Key(path);
  if (k.rfind('\\') > 2) PutFolder(k.substr(0, k.rfind('\\')));
  auto it = files.find(k);
  if (it == files.end())
    files[k] = File{path, bytes, platform::attr::Archive};
  else
    it->second.bytes = bytes;
}

// A bare name such as "app.ini" is looked up in the Windows folder; a name with a backslash, slash
// or colon is resolved as a path.
std::string FakePlatform::ProfilePath(const std::string& file) const {
  if (file.find_first_of("\\/:") != std::string::npos) return Key(file);
  return Key(windowsFolder + "\\" + file);
}

// A missing file, including a path that names a folder, throws common::FileError.
std::string FakePlatform::ReadFileBytes(const std::string& path) {
  auto it = files.find(Key(path));
  if (it == files.end()) throw common::FileError("Cannot open file '" + path + "'");
  return it->second.bytes;
}

// Decoding is left to common::TextFileToUtf8, with FromWindows1252 handed to it as the ANSI
// converter.
std::string FakePlatform::ReadText(const std::string& path) {
  return common::TextFileToUtf8(ReadFileBytes(path), &FromWindows1252);
}

// Throws for a key listed in readOnlyFiles, a missing parent folder or an existing file with the
// ReadOnly attribute. Unlike PutFile it does not make parent folders, so a caller must create them
// first.
void FakePlatform::WriteFileBytes(const std::string& path, const std::string& bytes) {
  const std::string k = Key(path);
  auto it = files.find(k);
  if (readOnlyFiles.count(k) || !ParentExists(k) ||
      (it != files.end() && (it->second.attributes & platform::attr::ReadOnly)))
    throw common::FileError("Cannot create file '" + path + "'");
  PutFile(path, bytes);
  log.push_back("write " + path);
}

// Fails when the source is missing, the target's folder is missing, the target is in readOnlyFiles
// or is a folder, or an existing target may not be overwritten or is read-only. The copy takes the
// source's bytes and attributes, an existing target keeps its path spelling, and a link record is
// copied with the file.
bool FakePlatform::CopyFile(const std::string& from, const std::string& to, bool overwrite) {
  auto src = files.find(Key(from));
  const std::string k = Key(to);
  auto dst = files.find(k);
  if (src == files.end() || !ParentExists(k) || readOnlyFiles.count(k) || folders.count(k)) return false;
  if (dst != files.end() && (!overwrite || (dst->second.attributes & platform::attr::ReadOnly))) return false;
  File copy = src->second;
  copy.path = dst != files.end() ? dst->second.path : to;
  files[k] = copy;
  if (links.count(src->first)) links[k] = links[src->first];
  log.push_back("copy " + from + " -> " + to);
  return true;
}

// Never replaces: an existing file or folder at the target fails. The entry takes the new path
// spelling and its link record moves with it.
bool FakePlatform::MoveFile(const std::string& from, const std::string& to) {
  const std::string s = Key(from), k = Key(to);
  auto src = files.find(s);
  if (src == files.end() || files.count(k) || folders.count(k) || !ParentExists(k)) return false;
  File moved = src->second;
  moved.path = to;
  files.erase(src);
  files[k] = moved;
  if (auto l = links.find(s); l != links.end()) {
    links[k] = l->second;
    links.erase(s);
  }
  log.push_back("move " + from + " -> " + to);
  return true;
}

// Only the ReadOnly attribute blocks deletion; readOnlyFiles is not checked here. Any link record
// at the path goes too.
bool FakePlatform::DeleteFile(const std::string& path) {
  const std::string k = Key(path);
  auto it = files.find(k);
  if (it == files.end() || (it->second.attributes & platform::attr::ReadOnly)) return false;
  files.erase(it);
  links.erase(k);
  log.push_back("delete " + path);
  return true;
}

// Returns true for a folder that already exists, logging "mkdir" only when it is new; a file at
// the target or at any ancestor path makes it fail.
bool FakePlatform::CreateFolder(const std::string& path) {
  const std::string k = Key(path);
  // A file in the way stops it, as it does on Windows.
  for (std::size_t at = k.find('\\', 3); at != std::string::npos; at = k.find('\\', at + 1))
    if (files.count(k.substr(0, at))) return false;
  if (files.count(k)) return false;
  if (!HasFolder(path)) {
    PutFolder(path);
    log.push_back("mkdir " + path);
  }
  return true;
}

// Only folders with an entry can be removed, so a drive root fails; the folder must hold no file
// and no subfolder at any depth.
bool FakePlatform::RemoveFolder(const std::string& path) {
  const std::string k = Key(path);
  if (!folders.count(k)) return false;
  const std::string inside = k + "\\";
  for (auto& [fk, f] : files)
    if (fk.rfind(inside, 0) == 0) return false;
  for (auto& [dk, d] : folders)
    if (dk.rfind(inside, 0) == 0) return false;
  // Compared by key, so a different spelling of the current folder is refused too.
  if (k == Key(currentFolder)) return false;  // in use
  folders.erase(k);
  log.push_back("rmdir " + path);
  return true;
}

// Lists only files directly in the folder, not those deeper down, with the name spelled as it was
// stored.
std::vector<std::string> FakePlatform::ListFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::string inside = Key(folder);
  // A root key already ends with a backslash, so none is added.
  if (inside.back() != '\\') inside += '\\';
  for (auto& [k, f] : files) {
    if (k.rfind(inside, 0) != 0 || k.find('\\', inside.size()) != std::string::npos) continue;
    // Cutting after the last backslash, slash or colon leaves only the name, whatever separators
    // the stored path used.
    std::string name = f.path.substr(f.path.find_last_of("\\/:") + 1);
    names.push_back(name);
  }
  return names;
}

// A file reports its stored attributes, any existing folder (drive roots included) reports just
// Directory, and anything else gives nullopt.
std::optional<std::uint32_t> FakePlatform::FileAttributes(const std::string& path) {
  auto it = files.find(Key(path));
  if (it != files.end()) return it->second.attributes;
  if (HasFolder(path)) return platform::attr::Directory;
  return std::nullopt;
}

bool FakePlatform::SetFileAttributes(const std::string& path, std::uint32_t attributes) {
  auto it = files.find(Key(path));
  if (it == files.end()) return false;
  // The Directory bit is masked off so a file never looks like a folder; the log shows the value
  // as requested.
  it->second.attributes = attributes & ~platform::attr::Directory;
  log.push_back("attributes " + path + " " + std::to_string(attributes));
  return true;
}

// A missing path gives ""; otherwise the short form a test put in shortPaths, or the path
// unchanged.
std::string FakePlatform::ShortPath(const std::string& path) {
  const std::string k = Key(path);
  if (!files.count(k) && !HasFolder(path)) return {};
  auto it = shortPaths.find(k);
  return it != shortPaths.end() ? it->second : path;
}

// A version comes back only for a file that exists and has an entry in fileVersions.
std::optional<platform::FileVersion> FakePlatform::GetFileVersion(const std::string& path) {
  if (!HasFile(path)) return std::nullopt;
  auto it = fileVersions.find(Key(path));
  if (it == fileVersions.end()) return std::nullopt;
  return it->second;
}

// Keeps the spelling given but strips trailing separators beyond a root: "C:\Temp\" becomes
// "C:\Temp" while "C:\" stays. Key later joins relative paths to this value.
bool FakePlatform::SetCurrentFolder(const std::string& path) {
  if (!HasFolder(path)) return false;
  currentFolder = path;
  while (currentFolder.size() > 3 && (currentFolder.back() == '\\' || currentFolder.back() == '/'))
    currentFolder.pop_back();
  log.push_back("cd " + currentFolder);
  return true;
}

std::string FakePlatform::ReadProfileString(const std::string& file, const std::string& section,
                                            const std::string& key, const std::string& def, std::size_t maxChars) {
  // maxChars counts room for a terminator, so at most maxChars - 1 code points come back: maxChars
  // 4 and value "hello" give "hel"; maxChars 0 gives "". The default is cut the same way.
  const std::size_t limit = maxChars ? maxChars - 1 : 0;
  auto it = files.find(ProfilePath(file));
  if (it == files.end()) return FirstChars(def, limit);
  IniLines ini(it->second.bytes);
  int sl, se;
  int at = ini.Find(section, key, sl, se);
  if (at < 0) return FirstChars(def, limit);
  const std::string& l = ini.lines[at];
  // The value is everything after the first '=', trimmed, so "a=b=c" returns "b=c".
  return FirstChars(IniLines::Trim(l.substr(l.find('=') + 1)), limit);
}

bool FakePlatform::WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                                      const std::string& value) {
  // Fails on the same conditions as WriteFileBytes but returns false instead of throwing; a
  // missing file starts empty and is created.
  const std::string path = ProfilePath(file);
  auto existing = files.find(path);
  if (readOnlyFiles.count(path) || !ParentExists(path) ||
      (existing != files.end() && (existing->second.attributes & platform::attr::ReadOnly)))
    return false;
  IniLines ini(existing != files.end() ? existing->second.bytes : std::string());
  int sl, se;
  int at = ini.Find(section, key, sl, se);
  std::string line = key + "=" + value;
  if (at >= 0) {
    // The key keeps its spelling in the file; only the value changes.
    const std::string& old = ini.lines[at];
    ini.lines[at] = IniLines::Trim(old.substr(0, old.find('='))) + "=" + value;
  } else if (sl >= 0) {
    // A new key goes to the end of its section, before trailing blank lines.
    int pos = se;
    while (pos - 1 > sl && IniLines::Trim(ini.lines[pos - 1]).empty()) --pos;
    // Example: lines "[A]", "x=1", "", "" with a new key give sectionLine 0 and sectionEnd 4; pos
    // steps back over both blank lines to 2, so the key lands right after "x=1".
    ini.lines.insert(ini.lines.begin() + pos, line);
  } else {
    // A missing section is appended at the end of the file with the key under it.
    ini.lines.push_back("[" + section + "]");
    ini.lines.push_back(line);
  }
  // An existing file keeps its stored path spelling and attributes; a new one is stored with the
  // resolved key as its path.
  PutFile(existing != files.end() ? existing->second.path : path, ini.Text());
  log.push_back("profile " + file + " [" + section + "] " + line);
  return true;
}

// Drops every section with the name, header and all, up to the next header; lines before the first
// header are always kept. A missing file counts as success.
bool FakePlatform::EraseProfileSection(const std::string& file, const std::string& section) {
  const std::string path = ProfilePath(file);
  auto it = files.find(path);
  if (readOnlyFiles.count(path)) return false;
  if (it == files.end()) return true;
  IniLines ini(it->second.bytes);
  std::vector<std::string> kept;
  bool inSection = false;
  for (auto& l : ini.lines) {
    if (IniLines::IsAnySection(l)) inSection = IniLines::IsSection(l, section);
    if (!inSection) kept.push_back(l);
  }
  ini.lines = kept;
  it->second.bytes = ini.Text();
  log.push_back("profile " + file + " erase [" + section + "]");
  return true;
}

// The name counts as existing when a test lists it in mutexesHeldElsewhere or an open handle here
// already has it. Each call gets a fresh handle from nextHandle_, the counter LoadLibrary and
// StartProcess also draw from.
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

// An unknown or closed handle fails. Otherwise, unless waitTimesOut is set or the name is held
// elsewhere, the wait succeeds at once and adds one level of ownership, so two waits need two
// releases.
platform::WaitResult FakePlatform::WaitFor(platform::Handle h, std::uint32_t milliseconds) {
  auto it = handles.find(h);
  if (it == handles.end() || !it->second.open) return platform::WaitResult::Failed;
  log.push_back("wait " + std::to_string(milliseconds));
  if (waitTimesOut || mutexesHeldElsewhere.count(it->second.name)) return platform::WaitResult::Timeout;
  it->second.ownedByUs = true;
  it->second.recursion++;
  return platform::WaitResult::Signaled;
}

// With no ownership left the call is ignored and not logged; ownership ends when the count reaches
// zero.
void FakePlatform::ReleaseMutex(platform::Handle h) {
  auto it = handles.find(h);
  if (it == handles.end() || it->second.recursion == 0) return;
  log.push_back("release " + it->second.name);
  if (--it->second.recursion == 0) it->second.ownedByUs = false;
}

// The entry stays in handles, marked closed, so OpenHandleCount can show handles left open and
// WaitFor refuses the closed one.
void FakePlatform::CloseHandle(platform::Handle h) {
  auto it = handles.find(h);
  if (it == handles.end()) return;
  it->second.open = false;
  log.push_back("close " + it->second.name);
}

int FakePlatform::OpenHandleCount() const {
  return static_cast<int>(std::count_if(handles.begin(), handles.end(), [](auto& p) { return p.second.open; }));
}

// Each new window gets nextWindow_ plus two as its handle and starts visible.
platform::WindowHandle FakePlatform::AddWindow(const std::string& cls, const std::string& title,
                                               platform::WindowHandle owner) {
  platform::WindowHandle w = nextWindow_ += 2;
  windows[w] = Window{cls, title, owner, true, -1};
  return w;
}

// Every call is recorded in foregroundCalls and the log; an unknown window returns false and
// leaves foreground as it was.
bool FakePlatform::SetForegroundWindow(platform::WindowHandle w) {
  foregroundCalls.push_back(w);
  log.push_back("foreground " + std::to_string(w));
  if (!windows.count(w)) return false;
  foreground = w;
  return true;
}

// Returns the first window whose class matches through UpperAZ and, when a title is given, whose
// title matches exactly; 0 when none does.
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

// Every command except Hide leaves the window visible; an unknown window is only logged.
void FakePlatform::ShowWindow(platform::WindowHandle w, platform::ShowCommand cmd) {
  log.push_back("show " + std::to_string(w) + " " + std::to_string(static_cast<int>(cmd)));
  auto it = windows.find(w);
  if (it == windows.end()) return;
  it->second.lastShow = static_cast<int>(cmd);
  it->second.visible = cmd != platform::ShowCommand::Hide;
}

// Only the screen width and height are modeled; any other index gives 0.
int FakePlatform::GetSystemMetrics(int index) {
  if (index == platform::sm::CxScreen) return screenWidth;
  if (index == platform::sm::CyScreen) return screenHeight;
  return 0;
}

}  // namespace testing_support

namespace testing_support {

// Contents come from the urls map; an unknown URL throws FileError.
std::string FakePlatform::DownloadUrl(const std::string& url) {
  auto it = urls.find(url);
  if (it == urls.end()) throw common::FileError("Cannot download '" + url + "'");
  return it->second;
}

namespace {
// Finished once the platform releases the downloads held when it started.
class HeldDownload : public platform::Download {
 public:
  // Keeps a reference to the fake's released_ counter and its value at start: started at 3,
  // Finished turns true once released_ reaches 4. Take reads the urls map at that moment, not at
  // start.
  HeldDownload(FakePlatform& p, std::string url, const int& released, int mark)
      : p_(p), url_(std::move(url)), released_(released), mark_(mark) {}
  bool Finished() override { return released_ > mark_; }
  std::string Take() override { return p_.DownloadUrl(url_); }

 private:
  FakePlatform& p_;
  std::string url_;
  // A reference, so the download must not outlive the FakePlatform.
  const int& released_;
  int mark_;
};
}  // namespace

// Every start is counted; without holdDownloads the base class handles it.
std::unique_ptr<platform::Download> FakePlatform::StartDownload(const std::string& url) {
  ++downloadsStarted;
  if (!holdDownloads) return platform::Files::StartDownload(url);
  return std::make_unique<HeldDownload>(*this, url, released_, released_);
}

// Returns the window just before w in zOrder, or 0 when w is first or not listed.
platform::WindowHandle FakePlatform::GetPreviousWindow(platform::WindowHandle w) {
  auto it = std::find(zOrder.begin(), zOrder.end(), w);
  if (it == zOrder.end() || it == zOrder.begin()) return 0;
  return *(it - 1);
}

// Only logged; no window's stored rect changes.
void FakePlatform::SetWindowPos(platform::WindowHandle w, platform::WindowHandle insertAfter, int x, int y, int cx,
                                int cy, unsigned flags) {
  log.push_back("setwindowpos " + std::to_string(w) + " after " + std::to_string(insertAfter) + " " +
                std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," + std::to_string(cy) +
                " flags " + std::to_string(flags));
}

// A counter as on Windows: each show adds one, each hide subtracts one, and the new count is
// returned.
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

// An index past the end of modes returns false, which ends a caller's enumeration.
bool FakePlatform::EnumDisplayMode(std::uint32_t index, platform::DisplayMode& mode) {
  if (index >= modes.size()) return false;
  mode = modes[index];
  return true;
}

// A mode is accepted when a listed mode has the same width and height; bitsPerPel is not compared,
// and the requested depth is what gets stored.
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

// Leading backslashes are dropped and the rest goes through UpperAZ after "HKCU\" or "HKLM\";
// every root other than CurrentUser maps to HKLM.
std::string FakePlatform::RegKey(platform::RegRoot root, const std::string& key) {
  const std::size_t skip = key.find_first_not_of('\\');
  return (root == platform::RegRoot::CurrentUser ? "HKCU\\" : "HKLM\\") +
         common::UpperAZ(skip == std::string::npos ? std::string() : key.substr(skip));
}

void FakePlatform::PutRegDword(platform::RegRoot root, const std::string& key, const std::string& name,
                               std::uint32_t v) {
  std::string bytes(4, '\0');
  // Little-endian: 0x01020304 is stored as bytes 04 03 02 01. The key is created here without its
  // parents.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  registry[RegKey(root, key)][common::UpperAZ(name)] = platform::RegValue{platform::RegType::Dword, bytes};
}

bool FakePlatform::RegKeyExists(platform::RegRoot root, const std::string& key) {
  return registry.count(RegKey(root, key)) != 0;
}

// nullopt when the key or the value is missing; names are looked up through UpperAZ, as
// PutRegDword and RegWrite store them.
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

// Only paths registered in libraries load; each load gets a new handle and adds to
// loadedLibraries, so loading one library twice counts twice.
platform::Handle FakePlatform::LoadLibrary(const std::string& path) {
  if (!libraries.count(Key(path))) return 0;
  platform::Handle h = nextHandle_++;
  loaded_[h] = Key(path);
  ++loadedLibraries;
  return h;
}

// An unknown or already freed handle leaves the count alone.
void FakePlatform::FreeLibrary(platform::Handle lib) {
  if (loaded_.erase(lib)) --loadedLibraries;
}

// A handle not loaded gives nullopt; otherwise the answer registered in libraries for that
// library's key.
std::optional<bool> FakePlatform::CallVerifyScreenSavePwd(platform::Handle lib, platform::WindowHandle owner) {
  auto it = loaded_.find(lib);
  if (it == loaded_.end()) return std::nullopt;
  const auto& answer = libraries[it->second];
  if (answer) passwordAsked.push_back(owner);
  return answer;
}

// Replaces all controls with three: an Other control, a two-channel Volume set to volume on both
// channels, and one uniform Mute; SetMixerControl finds them by the ids 1, 2 and 3.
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

// The first channel of the first Volume control, or 0 when there is none.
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

// Replaces every value of the matching control without checking the count, logged as "mixer ID V1
// V2"; an unknown id returns false.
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

bool FakePlatform::RegCreateKey(platform::RegRoot root, const std::string& key) {
  // Scanning from index 5 skips "HKCU\" or "HKLM\", so creating "HKCU\A\B" also makes "HKCU\A".
  const std::string k = RegKey(root, key);
  // Missing parents come with it.
  for (std::size_t at = k.find('\\', 5); at != std::string::npos; at = k.find('\\', at + 1)) registry[k.substr(0, at)];
  // Only the requested key is logged, and only when new; creating an existing key still returns
  // true.
  if (!registry.count(k)) log.push_back("regkey " + k);
  registry[k];
  return true;
}

// A missing key fails, so RegCreateKey must come first; the log shows the raw data bytes.
bool FakePlatform::RegWrite(platform::RegRoot root, const std::string& key, const std::string& name,
                            const platform::RegValue& value) {
  auto it = registry.find(RegKey(root, key));
  if (it == registry.end()) return false;
  it->second[common::UpperAZ(name)] = value;
  log.push_back("regwrite " + it->first + " " + name + "=" + value.data);
  return true;
}

// false when the key or the value is missing.
bool FakePlatform::RegDeleteValue(platform::RegRoot root, const std::string& key, const std::string& name) {
  auto it = registry.find(RegKey(root, key));
  if (it == registry.end() || !it->second.erase(common::UpperAZ(name))) return false;
  log.push_back("regdelete " + it->first + " " + name);
  return true;
}

// A key with subkeys is refused, so keys must be deleted from the deepest up.
bool FakePlatform::RegDeleteKey(platform::RegRoot root, const std::string& key) {
  const std::string k = RegKey(root, key);
  if (!registry.count(k)) return false;
  for (auto& [other, values] : registry)
    if (other.rfind(k + "\\", 0) == 0) return false;  // has subkeys
  registry.erase(k);
  log.push_back("regdeletekey " + k);
  return true;
}

// A non-empty linkError makes every link write throw it. Otherwise the link becomes a file whose
// bytes are "link " plus the target, and the full record is kept in links for LinkAt.
void FakePlatform::WriteShellLink(const platform::ShellLink& link) {
  if (!linkError.empty()) throw common::FileError(linkError);
  const std::string k = Key(link.linkPath);
  if (!ParentExists(k) || folders.count(k)) throw common::FileError("Write error.");
  PutFile(link.linkPath, "link " + link.target);
  links[k] = link;
  log.push_back("link " + link.linkPath + " -> " + link.target);
}

// The pointer is into links and is valid only until that entry changes.
const platform::ShellLink* FakePlatform::LinkAt(const std::string& path) const {
  auto it = links.find(Key(path));
  return it == links.end() ? nullptr : &it->second;
}

// System and Windows come from their own fields; other folders come from specialFolders, "" when
// not set.
std::string FakePlatform::SpecialFolderPath(platform::SpecialFolder which) {
  if (which == platform::SpecialFolder::System) return systemFolder;
  if (which == platform::SpecialFolder::Windows) return windowsFolder;
  auto it = specialFolders.find(which);
  return it == specialFolders.end() ? std::string() : it->second;
}

// Every attempt is logged; a command in unstartable gives handle 0 and is not added to started.
platform::Handle FakePlatform::StartProcess(const std::string& commandLine, platform::ShowCommand show) {
  log.push_back("start " + commandLine + " show " + std::to_string(static_cast<int>(show)));
  if (unstartable.count(commandLine)) return 0;
  started.push_back(commandLine);
  platform::Handle h = nextHandle_++;
  processes_[h] = commandLine;
  return h;
}

platform::WaitResult FakePlatform::WaitForProcess(platform::Handle process, std::uint32_t milliseconds) {
  if (!processes_.count(process)) return platform::WaitResult::Failed;
  log.push_back("wait process " + std::to_string(milliseconds));
  return platform::WaitResult::Signaled;  // programs of the fake end at once
}

// The exit code is looked up by the exact command line in exitCodes, 0 when absent; an unknown or
// closed handle gives nullopt.
std::optional<std::uint32_t> FakePlatform::ProcessExitCode(platform::Handle process) {
  auto it = processes_.find(process);
  if (it == processes_.end()) return std::nullopt;
  auto code = exitCodes.find(it->second);
  return code == exitCodes.end() ? 0u : code->second;
}

// After this, waits and exit-code calls on the handle fail.
void FakePlatform::CloseProcess(platform::Handle process) { processes_.erase(process); }

// Does not wait; adds to sleptMilliseconds so tests can check the total delay.
void FakePlatform::Sleep(std::uint32_t milliseconds) {
  sleptMilliseconds += milliseconds;
  log.push_back("sleep " + std::to_string(milliseconds));
}

bool FakePlatform::SetScreenSaveActive(bool active) {
  screenSaveActive = active;
  log.push_back(std::string("screensaveactive ") + (active ? "1" : "0") + " broadcast");
  return true;
}

std::optional<platform::Rect> FakePlatform::GetWindowRect(platform::WindowHandle w) {
  auto it = windows.find(w);
  if (it == windows.end()) return std::nullopt;
  return it->second.rect;
}

void FakePlatform::EnableWindow(platform::WindowHandle w, bool enable) {
  log.push_back(std::string(enable ? "enable " : "disable ") + std::to_string(w));
  auto it = windows.find(w);
  if (it != windows.end()) it->second.enabled = enable;
}

// Every post is recorded; the result is true only for kDesktopWindow or a known window.
bool FakePlatform::PostWindowMessage(platform::WindowHandle w, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam) {
  posted.push_back(Posted{w, message, wParam, lParam});
  log.push_back("post " + std::to_string(w) + " " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                std::to_string(lParam));
  return w == kDesktopWindow || windows.count(w) != 0;
}

// Succeeds only for a loaded library listed in passwordChangers, recording the key and owner.
bool FakePlatform::CallPwdChangePassword(platform::Handle lib, const std::string& registryKey,
                                         platform::WindowHandle owner) {
  auto it = loaded_.find(lib);
  if (it == loaded_.end() || !passwordChangers.count(it->second)) return false;
  passwordChanges.emplace_back(registryKey, owner);
  return true;
}

std::optional<std::string> FakePlatform::PickFolder(platform::WindowHandle, const std::string&,
                                                   const std::string& startFolder,
                                                   const platform::FolderPickOptions& options) {
  // Answers with pickedFolder from the test. A pick that does not exist is returned only when
  // options allow both a typed and a created folder, and is created first.
  pickerStarts.push_back(startFolder);
  log.push_back("pick folder from " + startFolder);
  if (!pickedFolder) return std::nullopt;
  if (!HasFolder(*pickedFolder)) {
    if (!options.allowTyped || !options.createTyped) return std::nullopt;
    CreateFolder(*pickedFolder);
  }
  return pickedFolder;
}

}  // namespace testing_support
