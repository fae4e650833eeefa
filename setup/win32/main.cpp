// Entry point of the setup program. The install wizard and the uninstaller
// are not part of this build yet, so the program ends without doing anything.
#include "platform/win32/Win32Services.h"
#include "ui/Application.h"
#include "ui/win32/Win32Backend.h"

int main() {
  platform::win32::Win32Services platformImpl;
  platform::Install(&platformImpl);
  ui::App().SetBackend(ui::win32::CreateBackend());
  ui::App().Reset();
  return 0;
}
