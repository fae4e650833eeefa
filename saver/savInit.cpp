/*
 * Holds the run mode and the two window handles taken from the command line, which
 * ParseCommandLine sets once at start-up.
 */
#include "saver/savInit.h"

#include "common/IntText.h"
#include "common/Text.h"

namespace saver {

int SaverMode = smSettings;
platform::WindowHandle ArgWindow = 0;
platform::WindowHandle ForegroundAtStart = 0;

namespace {
platform::WindowHandle ReadArgWindow(const std::vector<std::string>& args) {
  // A second argument that is not a number gives handle 0, which SaverMain treats as no window.
  auto v = common::TryStrToInt(args[1]);
  return v ? *v : 0;
}
}  // namespace

void ParseCommandLine(const std::vector<std::string>& args) {
  // Both handles are cleared first, so a mode that sets only one leaves the other at 0.
  ForegroundAtStart = 0;
  ArgWindow = 0;
  if (args.empty()) {
    SaverMode = smSettings;
    return;
  }
  // The first character is dropped whatever it is. "/C:1234" then starts with 'C' and opens
  // settings. "/P 1234" selects preview. "/A" without a second argument falls through to full
  // screen, like any unknown switch.
  std::string r = common::UpperAZ(args[0]);
  if (!r.empty()) r.erase(0, 1);  // the switch character, whatever it is

  if (!r.empty() && r[0] == 'C') {
    SaverMode = smSettingsOfForeground;
    ForegroundAtStart = platform::Get().Desktop().GetForegroundWindow();
  } else if (r == "A" && args.size() >= 2) {
    SaverMode = smChangePassword;
    ArgWindow = ReadArgWindow(args);
  } else if (r == "P" && args.size() >= 2) {
    SaverMode = smPreview;
    ArgWindow = ReadArgWindow(args);
  } else {
    SaverMode = smFullScreen;
    ForegroundAtStart = platform::Get().Desktop().GetForegroundWindow();
  }
}

}  // namespace saver
