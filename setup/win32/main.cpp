// Entry point of the setup program: installs the real platform and window
// backend, then picks the role by the program's own name.
#include <string>
#include <vector>

#include "platform/win32/Win32Services.h"
#include "setup/Roles.h"
#include "ui/Application.h"
#include "ui/win32/Win32Backend.h"

int main(int argc, char** argv) {
  platform::win32::Win32Services platformImpl;
  platform::Install(&platformImpl);
  ui::App().SetBackend(ui::win32::CreateBackend());
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = setup::SetupMain(platformImpl.SystemInfo().ModuleFileName(), args);
  ui::App().Reset();
  return code;
}
