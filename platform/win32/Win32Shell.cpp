// Shell actions, link files through the system's link object, special
// folders and started programs, all through the wide functions.
#include "platform/win32/WinApi.h"

#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "common/Errors.h"
#include "platform/win32/Utf.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

// COM for this thread, for as long as the call needs it.
class ComScope {
 public:
  // A repeated initialisation on the same thread also succeeds and still needs its matching
  // CoUninitialize; a failure such as a different apartment mode skips it.
  ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

// Owns one interface pointer and Releases it on destruction; out() hands its address to creation
// calls.
template <typename T>
class ComPtr {
 public:
  ~ComPtr() {
    if (p_) p_->Release();
  }
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// An unknown value falls back to the Windows folder.
int CsidlOf(SpecialFolder f) {
  switch (f) {
    case SpecialFolder::Programs: return CSIDL_PROGRAMS;
    case SpecialFolder::Desktop: return CSIDL_DESKTOPDIRECTORY;
    case SpecialFolder::ProgramFiles: return CSIDL_PROGRAM_FILES;
    case SpecialFolder::System: return CSIDL_SYSTEM;
    case SpecialFolder::Windows: return CSIDL_WINDOWS;
    case SpecialFolder::AppData: return CSIDL_APPDATA;
  }
  return CSIDL_WINDOWS;
}

class Win32Shell : public platform::Shell {
 public:
  bool ShellOpen(const std::string& target, ShowCommand show) override {
    auto r = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, nullptr, Widen(target).c_str(), nullptr, nullptr, static_cast<int>(show)));
    // The system returns a value above 32 on success and an error code of 32 or less on failure.
    return r > 32;
  }

  void WriteShellLink(const ShellLink& link) override {
    // Declared first so COM is uninitialised only after both interface pointers below are
    // released.
    ComScope com;
    ComPtr<IShellLinkW> sl;
    // Failing to create the link object throws FileError; the setter results below are not
    // checked, only the Save.
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(sl.out()))) ||
        !sl)
      throw common::FileError("\"CoCreateInstance\" failed.");
    sl->SetPath(Widen(link.target).c_str());
    sl->SetArguments(Widen(link.arguments).c_str());
    sl->SetWorkingDirectory(Widen(link.workingFolder).c_str());
    sl->SetDescription(Widen(link.description).c_str());
    sl->SetIconLocation(Widen(link.iconPath).c_str(), link.iconIndex);
    sl->SetShowCmd(static_cast<int>(link.show));
    ComPtr<IPersistFile> pf;
    if (FAILED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(pf.out()))) || !pf)
      throw common::FileError("\"PersistFile QueryInterface\" failed.");
    // The link file is written only here; any failure reports as FileError.
    if (FAILED(pf->Save(Widen(link.linkPath).c_str(), TRUE))) throw common::FileError("Write error.");
  }

  std::string SpecialFolderPath(SpecialFolder which) override {
    wchar_t buf[MAX_PATH] = {};
    // A failed lookup yields an empty string.
    if (FAILED(::SHGetFolderPathW(nullptr, CsidlOf(which), nullptr, SHGFP_TYPE_CURRENT, buf))) return {};
    return NarrowZ(buf);
  }

  Handle StartProcess(const std::string& commandLine, ShowCommand show) override {
    std::wstring w = Widen(commandLine);
    std::vector<wchar_t> cmd(w.begin(), w.end());
    cmd.push_back(L'\0');  // the system may write into the command line
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi{};
    // Returns 0 on failure. Only the process handle is kept, so the thread handle is closed at
    // once; the caller must CloseProcess the result.
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0;
    ::CloseHandle(pi.hThread);
    return reinterpret_cast<Handle>(pi.hProcess);
  }

  WaitResult WaitForProcess(Handle process, std::uint32_t milliseconds) override {
    // Abandoned does not apply to a process, so every other result becomes Failed.
    switch (::WaitForSingleObject(reinterpret_cast<HANDLE>(process), milliseconds)) {
      case WAIT_OBJECT_0: return WaitResult::Signaled;
      case WAIT_TIMEOUT: return WaitResult::Timeout;
      default: return WaitResult::Failed;
    }
  }

  std::optional<std::uint32_t> ProcessExitCode(Handle process) override {
    HANDLE h = reinterpret_cast<HANDLE>(process);
    // Asked of the process itself: an exit code of 259 looks like "still active".
    if (::WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    // Reached only once the process has ended.
    if (!::GetExitCodeProcess(h, &code)) return std::nullopt;
    return code;
  }

  void CloseProcess(Handle process) override {
    // Accepts the 0 that StartProcess returns on failure.
    if (process) ::CloseHandle(reinterpret_cast<HANDLE>(process));
  }
};

}  // namespace

std::unique_ptr<platform::Shell> MakeShell() { return std::make_unique<Win32Shell>(); }

}  // namespace platform::win32
