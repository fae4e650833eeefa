#include "saver/savMain.h"

#include "saver/savConf.h"
#include "saver/savInit.h"
#include "saver/savRun.h"
#include "ui/Application.h"

namespace saver {

bool StartupGuardSaysEnd(platform::Handle& guardHandle) {
  auto& p = platform::Get();
  guardHandle = p.Sync().CreateNamedMutex(kSaverMutexName, false).handle;
  if (!guardHandle) return true;
  // We own the mutex already, so this normally succeeds at once.
  if (p.Sync().WaitFor(guardHandle, 10000) == platform::WaitResult::Timeout) return true;
  platform::WindowHandle d97 = p.Desktop().FindWindow("TD97", "D97");
  if (d97) {
    platform::WindowHandle owner = p.Desktop().GetOwner(d97);
    if (owner) {
      p.Desktop().SetForegroundWindow(owner);
      return true;
    }
  }
  return false;
}

namespace {

void RunFullScreen() {
  auto& p = platform::Get();
  auto mutex = p.Sync().CreateNamedMutex(kSaverMutexName, true);
  // The mutex stays owned until the process ends, even on the paths below.
  if (mutex.alreadyExisted) return;

  platform::Handle guard = 0;
  if (StartupGuardSaysEnd(guard)) {
    if (guard) p.Sync().CloseHandle(guard);
    return;
  }
  auto& form = ui::App().CreateForm<TfrmFullScreen>();
  form.Handle();
  p.Sync().ReleaseMutex(guard);
  p.Sync().CloseHandle(guard);
  ui::App().Run();
}

void RunSettings() {
  ui::App().CreateForm<TfrmConfig>().Show();
  ui::App().Run();
}

}  // namespace

int SaverMain() {
  auto& app = ui::App();
  app.ShowAppWindow(platform::ShowCommand::Hide);

  switch (SaverMode) {
    case smFullScreen:
      RunFullScreen();
      break;
    case smSettings:
    case smSettingsOfForeground:
      RunSettings();
      break;
    case smPreview:
      if (ArgWindow != 0) {
        auto mutex = platform::Get().Sync().CreateNamedMutex(kSaverMutexName, true);
        // An error the preview meets ends it, after the error box.
        if (!mutex.alreadyExisted) app.Guard(RunPreview);
      }
      break;
    case smChangePassword:
      if (ArgWindow != 0) RunChangePassword();
      break;
  }

  app.DestroyForms();
  if (SaverMode == smFullScreen && ForegroundAtStart != 0)
    platform::Get().Desktop().SetForegroundWindow(ForegroundAtStart);
  // Restoring activates the application window. A preview or password
  // change never showed it, and taking the activation would steal the
  // keyboard from a full-screen saver that is running meanwhile.
  if (SaverMode != smPreview && SaverMode != smChangePassword) app.ShowAppWindow(platform::ShowCommand::Restore);
  return 0;
}

}  // namespace saver
