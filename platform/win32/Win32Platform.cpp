/*
 * Implements the file, profile-file, named-mutex, wait and window services of Win32Platform with
 * the ANSI functions, so paths, names and text travel as bytes in the ANSI code page. Each method
 * makes one system call or a short sequence and keeps no state between calls. File reads and
 * writes throw common::FileError with the system error number; the other methods report failure as
 * false, 0, an empty string or WaitResult::Failed.
 */
#include "platform/win32/Win32Platform.h"

#include <vector>

#include "common/Errors.h"
#include "platform/win32/Win32Handles.h"

namespace platform::win32 {

namespace {
std::string IoError(const char* what, const std::string& path) {
  return std::string(what) + " '" + path + "' (error " + std::to_string(::GetLastError()) + ")";
}
}  // namespace

bool Win32Platform::FileExists(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Win32Platform::ReadFileBytes(const std::string& path) {
  ScopedHandle f(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) throw common::FileError(IoError("Cannot open file", path));
  LARGE_INTEGER size;
  // Sizes above 0x7FFFFFFF bytes throw; an empty file returns empty without a read.
  if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > 0x7FFFFFFF)
    throw common::FileError(IoError("Cannot read file", path));
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD done = 0;
  if (!bytes.empty() && (!::ReadFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
                         done != bytes.size()))
    throw common::FileError(IoError("Cannot read file", path));
  return bytes;
}

void Win32Platform::WriteFileBytes(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS replaces any existing file, and no sharing is granted while writing.
  ScopedHandle f(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) throw common::FileError(IoError("Cannot create file", path));
  DWORD done = 0;
  if (!bytes.empty() &&
      (!::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) || done != bytes.size()))
    throw common::FileError(IoError("Cannot write file", path));
}

bool Win32Platform::DeleteFile(const std::string& path) { return ::DeleteFileA(path.c_str()) != 0; }

std::string Win32Platform::ModuleFileName() {
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    // A result equal to the buffer size means the path was cut short, so the buffer doubles and
    // the call repeats; e.g. 260, then 520.
    DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n < buf.size()) return std::string(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
}

std::string Win32Platform::ReadProfileString(const std::string& file, const std::string& section,
                                             const std::string& key, const std::string& def) {
  // Values longer than the buffer come back cut short by the system; n counts characters without
  // the terminator, and def is returned when the key is missing.
  char buf[2048];
  DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf, sizeof buf, file.c_str());
  return std::string(buf, n);
}

bool Win32Platform::WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                                       const std::string& value) {
  return ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0;
}

MutexResult Win32Platform::CreateNamedMutex(const std::string& name, bool initialOwner) {
  HANDLE h = ::CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, name.c_str());
  MutexResult r;
  // Read straight after CreateMutexA so it reflects that call; for an existing name the system
  // ignores initialOwner and returns a handle to that mutex.
  r.alreadyExisted = ::GetLastError() == ERROR_ALREADY_EXISTS;
  r.handle = reinterpret_cast<Handle>(h);
  return r;
}

WaitResult Win32Platform::WaitFor(Handle h, std::uint32_t milliseconds) {
  switch (::WaitForSingleObject(reinterpret_cast<HANDLE>(h), milliseconds)) {
    case WAIT_OBJECT_0: return WaitResult::Signaled;
    // The previous owner ended without releasing; the caller now owns the mutex.
    case WAIT_ABANDONED: return WaitResult::Abandoned;
    case WAIT_TIMEOUT: return WaitResult::Timeout;
    // WAIT_FAILED and any other code map to Failed.
    default: return WaitResult::Failed;
  }
}

void Win32Platform::ReleaseMutex(Handle h) { ::ReleaseMutex(reinterpret_cast<HANDLE>(h)); }

void Win32Platform::CloseHandle(Handle h) {
  // 0 is ignored, so a failed creation can be closed without a check.
  if (h) ::CloseHandle(reinterpret_cast<HANDLE>(h));
}

WindowHandle Win32Platform::GetForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

bool Win32Platform::SetForegroundWindow(WindowHandle w) { return ::SetForegroundWindow(ToHwnd(w)) != 0; }

WindowHandle Win32Platform::FindWindow(const std::string& className, const std::optional<std::string>& title) {
  // An absent title passes null so only the class name is matched.
  return FromHwnd(::FindWindowA(className.c_str(), title ? title->c_str() : nullptr));
}

WindowHandle Win32Platform::GetOwner(WindowHandle w) { return FromHwnd(::GetWindow(ToHwnd(w), GW_OWNER)); }

bool Win32Platform::IsWindowVisible(WindowHandle w) { return ::IsWindowVisible(ToHwnd(w)) != 0; }

void Win32Platform::ShowWindow(WindowHandle w, ShowCommand cmd) { ::ShowWindow(ToHwnd(w), static_cast<int>(cmd)); }

int Win32Platform::GetSystemMetrics(int index) { return ::GetSystemMetrics(index); }

}  // namespace platform::win32
