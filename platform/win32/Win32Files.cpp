// Files and folders through the wide functions.
#include "platform/win32/WinApi.h"

#include <urlmon.h>

#include <exception>
#include <memory>
#include <vector>

#include "common/Errors.h"
#include "common/Text.h"
#include "platform/win32/Utf.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

// Builds the message from the system's last error, so it must run straight after the failing call,
// before anything else can change that error.
std::string IoError(const char* what, const std::string& path) {
  return std::string(what) + " '" + path + "' (error " + std::to_string(::GetLastError()) + ")";
}

// A plain function for TextFileToUtf8's converter parameter, taking bytes in the ANSI code page.
std::string AnsiText(std::string_view bytes) { return AnsiToUtf8(bytes); }

class Win32Files : public platform::Files {
 public:
  bool FileExists(const std::string& path) override {
    DWORD a = ::GetFileAttributesW(Widen(path).c_str());
    // False for folders and for any path whose attributes cannot be read, such as a missing one.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool FolderExists(const std::string& path) override {
    DWORD a = ::GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::string ReadFileBytes(const std::string& path) override {
    // Read sharing only, so a file another process has open for writing cannot be opened here.
    ScopedHandle f(::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.valid()) throw common::FileError(IoError("Cannot open file", path));
    LARGE_INTEGER size;
    // Sizes above 0x7FFFFFFF bytes throw, so a single ReadFile call reads the whole file.
    if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > 0x7FFFFFFF)
      throw common::FileError(IoError("Cannot read file", path));
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD done = 0;
    // An empty file skips the read and returns empty; a short read throws rather than returning
    // part of the file.
    if (!bytes.empty() && (!::ReadFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
                           done != bytes.size()))
      throw common::FileError(IoError("Cannot read file", path));
    return bytes;
  }

  std::string ReadText(const std::string& path) override {
    return common::TextFileToUtf8(ReadFileBytes(path), &AnsiText);
  }

  void WriteFileBytes(const std::string& path, const std::string& bytes) override {
    // CREATE_ALWAYS replaces any existing file, emptying it, and no sharing is granted while it is
    // written.
    ScopedHandle f(::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
    if (!f.valid()) throw common::FileError(IoError("Cannot create file", path));
    DWORD done = 0;
    if (!bytes.empty() && (!::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
                           done != bytes.size()))
      throw common::FileError(IoError("Cannot write file", path));
  }

  bool CopyFile(const std::string& from, const std::string& to, bool overwrite) override {
    // The system's flag means fail if the target exists, the inverse of overwrite.
    return ::CopyFileW(Widen(from).c_str(), Widen(to).c_str(), overwrite ? FALSE : TRUE) != 0;
  }

  bool MoveFile(const std::string& from, const std::string& to) override {
    return ::MoveFileW(Widen(from).c_str(), Widen(to).c_str()) != 0;
  }

  bool DeleteFile(const std::string& path) override { return ::DeleteFileW(Widen(path).c_str()) != 0; }

  bool CreateFolder(const std::string& path) override {
    std::wstring w = Widen(path);
    // Forward slashes become backslashes and trailing backslashes are dropped down to three
    // characters, keeping a root like C:\; e.g. C:/a/b/ becomes C:\a\b and tries C:, C:\a, then
    // C:\a\b.
    for (auto& c : w)
      if (c == L'/') c = L'\\';
    while (w.size() > 3 && w.back() == L'\\') w.pop_back();
    // Each parent in turn; drives, shares and existing folders simply fail.
    for (size_t at = w.find(L'\\', 1); at != std::wstring::npos; at = w.find(L'\\', at + 1))
      ::CreateDirectoryW(w.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryW(w.c_str(), nullptr);
    // The answer is whether the folder exists afterwards, so one that already existed gives true.
    return FolderExists(Narrow(w));
  }

  bool RemoveFolder(const std::string& path) override { return ::RemoveDirectoryW(Widen(path).c_str()) != 0; }

  std::vector<std::string> ListFiles(const std::string& folder) override {
    std::vector<std::string> names;
    std::wstring pattern = Widen(folder);
    // An empty folder gives the pattern *, listing the current folder.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L"*";
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      // Only plain files are kept, as bare names without the folder; a missing folder gives an
      // empty list.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(NarrowZ(fd.cFileName));
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return names;
  }

  std::optional<std::uint32_t> FileAttributes(const std::string& path) override {
    DWORD a = ::GetFileAttributesW(Widen(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return a;
  }

  bool SetFileAttributes(const std::string& path, std::uint32_t attributes) override {
    return ::SetFileAttributesW(Widen(path).c_str(), attributes) != 0;
  }

  std::string ShortPath(const std::string& path) override {
    std::wstring w = Widen(path);
    // The first call returns the size needed, terminator included; the second returns the length
    // without it.
    DWORD n = ::GetShortPathNameW(w.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::vector<wchar_t> buf(n + 1);
    n = ::GetShortPathNameW(w.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    // A result as large as the buffer means the buffer was too small, and that gives empty like
    // any failure.
    if (n == 0 || n >= buf.size()) return {};
    return Narrow(buf.data(), n);
  }

  std::optional<FileVersion> GetFileVersion(const std::string& path) override {
    std::wstring w = Widen(path);
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(w.c_str(), &ignored);
    // 0 when the file has no version resource or cannot be read.
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> info(size);
    if (!::GetFileVersionInfoW(w.c_str(), 0, size, info.data())) return std::nullopt;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (!::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) || !fixed ||
        len < sizeof(VS_FIXEDFILEINFO))
      return std::nullopt;
    FileVersion v;
    // Each 32-bit half holds two 16-bit parts, high word first; e.g. dwFileVersionMS 0x00050001
    // gives major 5, minor 1.
    v.major = HIWORD(fixed->dwFileVersionMS);
    v.minor = LOWORD(fixed->dwFileVersionMS);
    v.release = HIWORD(fixed->dwFileVersionLS);
    v.build = LOWORD(fixed->dwFileVersionLS);
    return v;
  }

  std::string CurrentFolder() override {
    DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> buf(n + 1);
    n = ::GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
    // Same two-call sizing as ShortPath; a result that no longer fits the buffer gives empty.
    return n < buf.size() ? Narrow(buf.data(), n) : std::string();
  }

  bool SetCurrentFolder(const std::string& path) override {
    return ::SetCurrentDirectoryW(Widen(path).c_str()) != 0;
  }

  std::string DownloadUrl(const std::string& url) override {
    wchar_t file[MAX_PATH] = {};
    // The system fetches into its cache file, whose path is then read whole, so the result is the
    // fetched bytes.
    if (FAILED(::URLDownloadToCacheFileW(nullptr, Widen(url).c_str(), file, MAX_PATH, 0, nullptr)))
      throw common::FileError("Cannot download '" + url + "'");
    return ReadFileBytes(NarrowZ(file));
  }

  std::unique_ptr<Download> StartDownload(const std::string& url) override;
};

// What the worker thread and the caller share; whichever lets go last frees it.
struct DownloadState {
  std::string url;
  Files* files = nullptr;
  std::string bytes;
  std::string error;
  // Set to 1 only after bytes or error has been written, and read with interlocked calls.
  volatile LONG finished = 0;
  // One reference for the worker thread and one for ThreadDownload; each calls Release exactly
  // once.
  volatile LONG owners = 2;
  void Release() {
    if (::InterlockedDecrement(&owners) == 0) delete this;
  }
};

DWORD WINAPI DownloadThread(void* arg) {
  auto* st = static_cast<DownloadState*>(arg);
  // The system's fetch wants COM on its thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  try {
    st->bytes = st->files->DownloadUrl(st->url);
  } catch (const std::exception& e) {
    st->error = e.what();
    // An exception with no text still leaves a non-empty error, which is how Take tells failure
    // from success.
    if (st->error.empty()) st->error = "Cannot download '" + st->url + "'";
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  ::InterlockedExchange(&st->finished, 1);
  st->Release();
  return 0;
}

class ThreadDownload : public Download {
 public:
  explicit ThreadDownload(DownloadState* st) : st_(st) {}
  // Dropping the download before the thread ends is allowed; the thread then frees the state.
  ~ThreadDownload() override { st_->Release(); }
  // Compare-exchange of 0 with 0 never changes the value and serves as an atomic read.
  bool Finished() override { return ::InterlockedCompareExchange(&st_->finished, 0, 0) != 0; }
  // Call only after Finished is true; the bytes are moved out, so they can be taken only once.
  std::string Take() override {
    if (!st_->error.empty()) throw common::FileError(st_->error);
    return std::move(st_->bytes);
  }

 private:
  DownloadState* st_;
};

std::unique_ptr<Download> Win32Files::StartDownload(const std::string& url) {
  auto* st = new DownloadState;
  st->url = url;
  st->files = this;
  // The handle is closed at once; the thread runs on and is reached only through the shared state.
  HANDLE thread = ::CreateThread(nullptr, 0, DownloadThread, st, 0, nullptr);
  if (!thread) {
    // No thread started, so neither owner exists and the state is freed directly.
    delete st;
    return Files::StartDownload(url);  // no thread to be had: fetch here
  }
  ::CloseHandle(thread);
  return std::make_unique<ThreadDownload>(st);
}

}  // namespace

std::unique_ptr<platform::Files> MakeFiles() { return std::make_unique<Win32Files>(); }

}  // namespace platform::win32
