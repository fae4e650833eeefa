#include <cstring>

#include "platform/Platform.h"
#include "saver/savGlobal.h"
#include "saver/savInit.h"
#include "saver/savMain.h"
#include "saver/savRun.h"

namespace saver {

namespace {
constexpr int kWin95Family = 1;

// True when "ScreenSaveUsePassword" is a non-zero 32-bit integer value.
bool PasswordInUse() {
  auto& p = platform::Get();
  const std::string key = "Control Panel\\desktop";
  if (!p.Registry().RegKeyExists(platform::RegRoot::CurrentUser, key)) return false;
  auto v = p.Registry().RegRead(platform::RegRoot::CurrentUser, key, "ScreenSaveUsePassword");
  if (!v || v->type != platform::RegType::Dword || v->data.size() != 4) return false;
  std::uint32_t value = 0;
  std::memcpy(&value, v->data.data(), 4);
  return value != 0;
}
// A library of the system folder, named by its full path so that no other
// folder on the search path can supply it.
std::string SystemLibraryPath(const std::string& name) {
  std::string path = platform::Get().SystemInfo().SystemFolder();
  if (path.size() > 260) path.resize(260);
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}
}  // namespace

bool TfrmFullScreen::CheckPassword() {
  if (CanEnd) return true;
  auto& p = platform::Get();
  if (p.SystemInfo().PlatformId() != kWin95Family) return true;
  if (!PasswordInUse()) return true;

  ShowCursorExact();
  platform::Handle lib = p.Libraries().LoadLibrary(SystemLibraryPath("PASSWORD.CPL"));
  if (!lib) {
    if (HideCursor) HideCursorExact();
    return true;
  }
  std::optional<bool> answer = p.Libraries().CallVerifyScreenSavePwd(lib, Handle());
  p.Libraries().FreeLibrary(lib);
  // A library without the function lets the saver end; the cursor stays shown.
  if (!answer) return true;
  if (HideCursor) HideCursorExact();
  return *answer;
}

// The system asks for and stores the new password itself; its answer is not ours to act on.
void RunChangePassword() {
  auto& libs = platform::Get().Libraries();
  platform::Handle lib = libs.LoadLibrary(SystemLibraryPath("MPR.DLL"));
  if (!lib) return;
  libs.CallPwdChangePassword(lib, "SCRSAVE", ArgWindow);
  libs.FreeLibrary(lib);
}

}  // namespace saver
