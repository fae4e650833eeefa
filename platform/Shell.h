#pragma once
// The shell: default actions, link files, special folders, and programs started by command line.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Types.h"

namespace platform {

// What a link file (.lnk) holds.
struct ShellLink {
  std::string linkPath;  // the .lnk file written
  std::string target;
  std::string arguments;
  std::string workingFolder;
  std::string description;
  std::string iconPath;
  int iconIndex = 0;
  ShowCommand show = ShowCommand::Normal;
};

// AppData: the current user's roaming application data.
enum class SpecialFolder { Programs, Desktop, ProgramFiles, System, Windows, AppData };

class Shell {
 public:
  virtual ~Shell() = default;
  // The shell's default action ("open") on an address or file; no owner,
  // parameters or working folder. The result is the system's.
  virtual bool ShellOpen(const std::string& target, ShowCommand show) = 0;
  // Writes (creates or replaces) a link through the system's link object;
  // throws common::FileError with the step that failed.
  virtual void WriteShellLink(const ShellLink& link) = 0;
  // The current user's folder (Programs of the start menu, desktop) or the
  // machine's; "" when the system has none.
  virtual std::string SpecialFolderPath(SpecialFolder which) = 0;
  // Starts a command line (program and its arguments); 0 when it cannot start.
  virtual Handle StartProcess(const std::string& commandLine, ShowCommand show) = 0;
  virtual WaitResult WaitForProcess(Handle process, std::uint32_t milliseconds) = 0;
  // nullopt while the process runs.
  virtual std::optional<std::uint32_t> ProcessExitCode(Handle process) = 0;
  virtual void CloseProcess(Handle process) = 0;
};

}  // namespace platform
