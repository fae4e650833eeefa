#pragma once
// Command line of the saver: the run mode and the two window handles that
// start-up records for the whole life of the process.
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace saver {

enum Mode : int {
  smSettings = 1,
  smSettingsOfForeground = 2,
  smFullScreen = 3,
  smPreview = 4,
  smChangePassword = 5,
};

extern int SaverMode;
extern platform::WindowHandle ArgWindow;
extern platform::WindowHandle ForegroundAtStart;

// Parses the arguments after the program name; runs before anything else.
void ParseCommandLine(const std::vector<std::string>& args);

}  // namespace saver
