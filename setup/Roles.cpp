/*
 * Picks the role from the program's own file name, compared in upper case, then opens the matching
 * window and runs the message loop. INSTALL.EXE installs only when its first argument equals
 * kLaunchArgument. Any other name, or a missing argument, shows the refusal box and returns 0
 * without running the loop.
 */
#include "setup/Roles.h"

#include "common/SideFiles.h"
#include "common/Text.h"
#include "setup/Uninstall.h"
#include "setup/main.h"
#include "ui/Application.h"

namespace setup {

Role ChooseRole(const std::string& programPath, const std::vector<std::string>& args) {
  const std::string name = common::UpperAZ(common::FileNameOf(programPath));
  if (name == "INSTALL.EXE") return !args.empty() && args[0] == kLaunchArgument ? Role::Install : Role::Refused;
  if (name == "UNINSTALL.EXE") return Role::Uninstall;
  return Role::Refused;
}

int SetupMain(const std::string& programPath, const std::vector<std::string>& args) {
  switch (ChooseRole(programPath, args)) {
    case Role::Install: {
      ui::App().SetTitle(kInstallTitle);
      ui::App().CreateForm<TfrmInstall>();
      break;
    }
    case Role::Uninstall:
      ui::App().SetTitle(kUninstallTitle);
      ui::App().CreateForm<TfrmUninstall>();
      break;
    case Role::Refused:
      ui::App().MessageBox(kRefusalText, "Information", ui::mb::Ok | ui::mb::IconInformation);
      return 0;
  }
  ui::App().Run();
  return 0;
}

}  // namespace setup
