#include "setup/Roles.h"

#include "common/SideFiles.h"
#include "common/Text.h"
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
      // The uninstall window arrives with its own change; until then the
      // role is recognised and ends without touching anything.
      ui::App().SetTitle(kUninstallTitle);
      return 0;
    case Role::Refused:
      ui::App().MessageBox(kRefusalText, "Information", ui::mb::Ok | ui::mb::IconInformation);
      return 0;
  }
  ui::App().Run();
  return 0;
}

}  // namespace setup
