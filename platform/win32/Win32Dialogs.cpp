// The system's folder picker (SHBrowseForFolderW).
#include "platform/win32/WinApi.h"

#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/Utf.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

// Shared with PickCallback through the dialog's lParam; it lives on PickFolder's stack for the
// whole modal run of the dialog.
struct PickState {
  std::wstring start;
  FolderPickOptions options;
  std::wstring current;  // the folder selected in the tree
  std::wstring created;  // a typed folder the picker made
};

bool MakeFolder(const std::wstring& path) {
  // Creates each parent in turn and ignores their failures, judging success only by the final
  // attribute check; e.g. C:\A\B tries C:, C:\A, then C:\A\B.
  for (size_t at = path.find(L'\\', 1); at != std::wstring::npos; at = path.find(L'\\', at + 1))
    ::CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  ::CreateDirectoryW(path.c_str(), nullptr);
  DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int CALLBACK PickCallback(HWND dialog, UINT message, LPARAM param, LPARAM data) {
  auto* state = reinterpret_cast<PickState*>(data);
  if (message == BFFM_INITIALIZED && !state->start.empty()) {
    ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(state->start.c_str()));
  } else if (message == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = {};
    // Tracks the selection; empty when the selected item has no file-system path, which makes a
    // relative typed name be refused.
    state->current = ::SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(param), path) ? path : L"";
  } else if (message == BFFM_VALIDATEFAILEDW) {
    // A typed name that names no folder, as typed: relative ones hang below the selection.
    std::wstring typed = reinterpret_cast<const wchar_t*>(param);
    // Typed names are only created when createTyped is set; otherwise they are refused.
    if (!state->options.createTyped || typed.empty()) return 1;  // keep the dialog open
    // Absolute means a drive form such as D:\x or a UNC form starting with two backslashes; a
    // relative name like new under C:\Data becomes C:\Data\new.
    bool absolute = (typed.size() > 1 && typed[1] == L':') || typed.rfind(L"\\\\", 0) == 0;
    if (!absolute) {
      if (state->current.empty()) return 1;
      typed = state->current + (state->current.back() == L'\\' ? L"" : L"\\") + typed;
    }
    if (state->options.confirmCreate) {
      std::wstring question = L"The folder \"" + typed + L"\" does not exist.\nDo you want to create it?";
      if (::MessageBoxW(dialog, question.c_str(), L"Confirm", MB_YESNO | MB_ICONQUESTION) != IDYES) return 1;
    }
    if (!MakeFolder(typed)) return 1;
    // PickFolder returns this path in place of the dialog's own result.
    state->created = typed;
    return 0;  // close the dialog with the made folder
  }
  return 0;
}

class Win32Dialogs : public platform::Dialogs {
 public:
  std::optional<std::string> PickFolder(WindowHandle owner, const std::string& title, const std::string& startFolder,
                                        const FolderPickOptions& options) override {
    // COM is set up for the new dialog style; it is undone only when this call succeeded, S_FALSE
    // included, so an earlier setup with another model is left alone.
    HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PickState state{Widen(startFolder), options, {}, {}};
    std::wstring wtitle = Widen(title);
    BROWSEINFOW bi{};
    bi.hwndOwner = ToHwnd(owner);
    bi.lpszTitle = wtitle.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    // BIF_VALIDATE sends names that name no folder to PickCallback as BFFM_VALIDATEFAILEDW.
    if (options.allowTyped) bi.ulFlags |= BIF_EDITBOX | BIF_VALIDATE;
    bi.lpfn = &PickCallback;
    bi.lParam = reinterpret_cast<LPARAM>(&state);
    PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&bi);
    std::optional<std::string> result;
    // A cancelled dialog gives no list, leaving the result empty unless a folder was made.
    if (pidl) {
      wchar_t path[MAX_PATH] = {};
      if (::SHGetPathFromIDListW(pidl, path)) result = NarrowZ(path);
      ::CoTaskMemFree(pidl);
    }
    // A typed folder that was made closes the dialog as a confirmation.
    if (!state.created.empty()) result = Narrow(state.created);
    if (SUCCEEDED(com)) ::CoUninitialize();
    return result;
  }
};

}  // namespace

std::unique_ptr<platform::Dialogs> MakeDialogs() { return std::make_unique<Win32Dialogs>(); }

}  // namespace platform::win32
