// Entry point of the saver program: installs the real platform and window
// backend, then runs the start-up routine.
#include <string>
#include <vector>

#include "platform/win32/Win32Services.h"
#include "saver/savInit.h"
#include "saver/savMain.h"
#include "ui/Application.h"
#include "ui/win32/Win32Backend.h"
#include "ui/win32/Win32Drawing.h"

int main(int argc, char** argv) {
  platform::win32::Win32Services platformImpl;
  platform::Install(&platformImpl);
  ui::App().SetBackend(ui::win32::CreateBackend());
  auto drawing = ui::win32::CreateDrawing();
  ui::SetDrawing(drawing.get());
  std::vector<std::string> args(argv + 1, argv + argc);
  saver::ParseCommandLine(args);
  int code = saver::SaverMain();
  ui::App().Reset();
  ui::SetDrawing(nullptr);
  return code;
}
