#pragma once
// The uninstall window: asks once, then removes what the install log in the
// current folder names, showing its progress, and closes by itself.
#include <string>
#include <vector>

#include "ui/Form.h"
#include "ui/StdCtrls.h"

namespace setup {

inline constexpr const char* kUninstallQuestion =
    "Are you sure you want to completely remove the selected application and all of its components?";
inline constexpr const char* kNoLogText =
    "Unable to locate the installation log file. Uninstallation will not continue.";
inline constexpr const char* kTrayInUseText =
    "Unable to remove task tray program.\rPlease make sure that the task tray program\ris not currently running on "
    "your system.";

class TfrmUninstall : public ui::Form {
 public:
  TfrmUninstall();

  ui::Panel Bevel1;
  ui::Gauge gProgress;
  ui::FileList FileListBox1;
  ui::Timer Timer;
  ui::Timer Timer1;

  void FormCreate();
  void FormActivate();
  // The removal, in one tick.
  void TimerTimer();
  void Timer1Timer();

  std::string LogFolder;      // the current folder at creation
  std::string ProgramFolder;  // with a trailing backslash

 private:
  std::string LogFile() const;
  void Progress(int n);
  void RemoveFiles(std::vector<std::string>& logged);
  void RemoveOwnFolderFiles(const std::vector<std::string>& logged);
  bool asked_ = false;
};

}  // namespace setup
