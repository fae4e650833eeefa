// Profile (INI) files through the wide functions.
//
// The system writes a profile file in the ANSI code page unless the file
// starts with a UTF-16LE mark, so a value beyond that code page (an install
// folder such as "C:\Ünïcødé 名前\") would come back as question marks. A
// file that does not exist yet is therefore created as UTF-16LE (just the
// mark) before the first write; the system then keeps writing it that way.
// An existing ANSI file is converted only when a write would otherwise lose
// characters, and never the system's own System.ini and Win.ini.
#include "platform/win32/WinApi.h"

#include <vector>

#include "common/Text.h"
#include "platform/win32/Utf.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

const char kUtf16Mark[] = "\xFF\xFE";

// The file the system will use: a bare name lives in the Windows folder.
std::wstring ProfileFile(const std::wstring& file) {
  if (file.find_first_of(L"\\/:") != std::wstring::npos) return file;
  wchar_t dir[MAX_PATH] = {};
  UINT n = ::GetWindowsDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return file;
  std::wstring path(dir, n);
  if (path.back() != L'\\') path += L'\\';
  return path + file;
}

bool IsSystemProfile(const std::wstring& path) {
  std::wstring name = path.substr(path.find_last_of(L"\\/:") + 1);
  std::string upper = common::UpperAZ(Narrow(name));
  return upper == "SYSTEM.INI" || upper == "WIN.INI";
}

bool WriteWhole(const std::wstring& path, const std::string& bytes, DWORD disposition) {
  ScopedHandle f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) return false;
  DWORD done = 0;
  return ::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
}

std::string ReadWhole(const std::wstring& path, bool& ok) {
  ok = false;
  ScopedHandle f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) return {};
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > 64 * 1024 * 1024) return {};
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD done = 0;
  if (!bytes.empty() && !::ReadFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) return {};
  bytes.resize(done);
  ok = true;
  return bytes;
}

// Makes sure the file can take the text: new files start as UTF-16LE, an
// existing ANSI file of ours becomes UTF-16LE when the text needs it.
void PrepareForText(const std::wstring& path, const std::wstring& text) {
  DWORD a = ::GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    WriteWhole(path, std::string(kUtf16Mark, 2), CREATE_NEW);
    return;
  }
  if (FitsAnsi(text) || IsSystemProfile(path)) return;
  bool ok = false;
  std::string bytes = ReadWhole(path, ok);
  if (!ok || bytes.rfind(kUtf16Mark, 0) == 0) return;
  int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  std::string out(kUtf16Mark, 2);
  out.append(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
  WriteWhole(path, out, TRUNCATE_EXISTING);
}

class Win32Profile : public platform::Profile {
 public:
  using platform::Profile::ReadProfileString;

  std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& def, std::size_t maxChars) override {
    std::vector<wchar_t> buf(maxChars ? maxChars : 1);
    DWORD n = ::GetPrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), Widen(def).c_str(), buf.data(),
                                         static_cast<DWORD>(buf.size()), Widen(file).c_str());
    return Narrow(buf.data(), n);
  }

  bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& value) override {
    const std::wstring wfile = Widen(file), wsection = Widen(section), wkey = Widen(key), wvalue = Widen(value);
    PrepareForText(ProfileFile(wfile), wsection + wkey + wvalue);
    return ::WritePrivateProfileStringW(wsection.c_str(), wkey.c_str(), wvalue.c_str(), wfile.c_str()) != 0;
  }

  bool EraseProfileSection(const std::string& file, const std::string& section) override {
    return ::WritePrivateProfileStringW(Widen(section).c_str(), nullptr, nullptr, Widen(file).c_str()) != 0;
  }
};

}  // namespace

std::unique_ptr<platform::Profile> MakeProfile() { return std::make_unique<Win32Profile>(); }

}  // namespace platform::win32
