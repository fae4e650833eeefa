/*
 * A small borderless progress window that removes what the install log names. FormCreate centres
 * it and takes the current folder as the log folder, closing if no log is there. FormActivate asks
 * once; a Yes enables Timer, whose single tick (TimerTimer) does all the removal and then enables
 * Timer1, which closes the window on its next tick. The removal walks the log sections FILES,
 * SHORTCUTS, DESKTOP, REGISTRY and DIRECTORIES, numbers 1 to kLogLastNumber, moving the gauge
 * through 2, 4, 6, 8 and 10.
 */
#include "setup/Uninstall.h"

#include <algorithm>

#include "common/SideFiles.h"
#include "common/Text.h"
#include "platform/Platform.h"
#include "setup/InstallLog.h"
#include "ui/Application.h"

namespace setup {

namespace {

constexpr const char* kRunKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

platform::Files& Files() { return platform::Get().Files(); }
platform::Profile& Profile() { return platform::Get().Profile(); }
void Pump() { ui::App().ProcessMessages(); }

// Adds one backslash unless one is already there: "C:\Saver" becomes "C:\Saver\", "C:\Saver\"
// stays, and an empty folder becomes "\".
std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// A logged file as a full path: bare and relative names are in the log folder.
std::string Resolve(const std::string& logFolder, const std::string& value) {
  // A drive colon anywhere or a leading backslash marks a full path. With log folder "C:\P",
  // "a.scr" becomes "C:\P\a.scr" and "C:\W\a.scr" is kept as it is.
  const bool full = value.find(':') != std::string::npos || (!value.empty() && value[0] == '\\');
  return full ? value : WithBackslash(logFolder) + value;
}

}  // namespace

TfrmUninstall::TfrmUninstall()
    : ui::Form("TfrmUninstall"),
      Bevel1(this),
      gProgress(&Bevel1),
      FileListBox1(this),
      Timer(this),
      Timer1(this) {
  SetBorderStyle(ui::BorderStyle::None);
  SetBounds(0, 0, 309, 33);
  SetCaption("Uninstall");
  SetColor(ui::clSilver);
  Bevel1.Name = "Bevel1";
  Bevel1.SetBounds(0, 0, 309, 33);
  Bevel1.SetColor(ui::clSilver);
  Bevel1.SetBevel(ui::Bevel::Frame);
  gProgress.Name = "gProgress";
  gProgress.SetBounds(4, 4, 300, 24);
  // Range 0 to 10 fits TimerTimer's steps of 2, 4, 6, 8 and 10.
  gProgress.SetRange(0, 10);
  gProgress.SetProgress(0);
  gProgress.ForeColor = ui::clNavy;
  gProgress.ShowText = true;
  FileListBox1.Name = "FileListBox1";
  FileListBox1.SetVisible(false);
  // The second argument (a mask) is ignored; the whole folder is listed.
  FileListBox1.ListFiles = [](const std::string& folder, const std::string&) { return Files().ListFiles(folder); };
  Timer.Name = "Timer";
  // Both timers start disabled; only FormActivate or TimerTimer enables them, so the removal runs
  // after the question's dialog has returned.
  Timer.SetInterval(100);
  Timer.SetEnabled(false);
  Timer1.Name = "Timer1";
  Timer1.SetInterval(100);
  Timer1.SetEnabled(false);

  OnCreate = [this] { FormCreate(); };
  OnActivate = [this] { FormActivate(); };
  Timer.OnTimer = [this] { TimerTimer(); };
  Timer1.OnTimer = [this] { Timer1Timer(); };
}

std::string TfrmUninstall::LogFile() const { return WithBackslash(LogFolder) + kLogFile; }

void TfrmUninstall::FormCreate() {
  auto& d = platform::Get().Desktop();
  SetBounds(d.GetSystemMetrics(platform::sm::CxScreen) / 2 - Width() / 2,
            d.GetSystemMetrics(platform::sm::CyScreen) / 2 - Height() / 2, Width(), Height());
  // LogFile depends on this, so the log is looked for in the folder current when the window is
  // created.
  LogFolder = Files().CurrentFolder();
  if (!Files().FileExists(LogFile())) {
    ui::ShowMessage(kNoLogText);
    Close();
  }
}

void TfrmUninstall::FormActivate() {
  // Activation comes again after every message box: ask once only, or a
  // second Yes would start the removal again.
  if (asked_) return;
  asked_ = true;
  // Without a log there is no question; Timer1 closes the window on its next tick.
  if (!Files().FileExists(LogFile())) {
    Timer1.SetEnabled(true);
    return;
  }
  if (ui::MessageDlg(kUninstallQuestion, ui::MsgDlgType::Confirmation, ui::mb::YesNo) == ui::mb::IdYes)
    Timer.SetEnabled(true);
  else
    Close();
}

// Pumping after each step lets the gauge repaint during the long timer tick.
void TfrmUninstall::Progress(int n) {
  gProgress.SetProgress(n);
  Pump();
}

// Each FILES entry is collected as a full path for RemoveOwnFolderFiles, but is deleted by its raw
// value, so a relative name is resolved against the process's current folder.
void TfrmUninstall::RemoveFiles(std::vector<std::string>& logged) {
  auto& f = Files();
  const std::string log = LogFile();
  for (int n = 1; n <= kLogLastNumber; ++n) {
    const std::string value = ReadLogValue(Profile(), log, "FILES", "FILE", n);
    if (value != kLogAbsent) {
      logged.push_back(Resolve(LogFolder, value));
      // The tray program may still be running and so cannot be deleted. After one second the file
      // is checked again; if it is still there, the user is told, and one more delete follows once
      // the box is dismissed.
      if (common::UpperAZ(common::FileNameOf(value)) == "TASKTRAY.EXE") {
        f.DeleteFile(value);
        platform::Get().Sync().Sleep(1000);
        if (f.FileExists(value)) ui::App().MessageBox(kTrayInUseText, "Information", ui::mb::Ok | ui::mb::IconInformation);
        f.DeleteFile(value);
      } else {
        f.DeleteFile(value);
      }
    }
    Pump();
  }
}

void TfrmUninstall::RemoveOwnFolderFiles(const std::vector<std::string>& logged) {
  // Only what the log names and the log itself: a folder chosen by the user
  // may hold files of their own.
  std::vector<std::string> own;
  // Both sides go through common::UpperAZ, so the match ignores the case that function folds.
  for (const auto& p : logged) own.push_back(common::UpperAZ(p));
  own.push_back(common::UpperAZ(LogFile()));
  FileListBox1.SetDirectory(ProgramFolder);
  const std::vector<std::string> names = FileListBox1.Items();
  for (const std::string& name : names) {
    // ProgramFolder ends in a backslash, so joining it with a bare name gives a path.
    const std::string path = ProgramFolder + name;
    if (std::find(own.begin(), own.end(), common::UpperAZ(path)) != own.end()) Files().DeleteFile(path);
  }
}

void TfrmUninstall::TimerTimer() {
  auto& p = platform::Get();
  const std::string program = p.SystemInfo().ModuleFileName();
  // The file name is cut from the module path: "C:\Saver\Uninstall.exe" gives "C:\Saver\".
  ProgramFolder = WithBackslash(program.substr(0, program.size() - common::FileNameOf(program).size()));
  // Disabled first, so the Pump calls below cannot deliver a second tick and start the removal
  // again.
  Timer.SetEnabled(false);
  Show();
  BringToFront();
  Invalidate();
  Pump();
  const std::string log = LogFile();
  Progress(2);
  std::vector<std::string> logged;
  RemoveFiles(logged);
  Progress(4);
  for (int n = 1; n <= kLogLastNumber; ++n) {
    // SHORTCUTS values are full link paths and are deleted as they are; DESKTOP values are bare
    // link names, joined to the desktop folder.
    const std::string value = ReadLogValue(Profile(), log, "SHORTCUTS", "SHORTCUT", n);
    if (value != kLogAbsent) Files().DeleteFile(value);
    Pump();
  }
  const std::string desktop = p.Shell().SpecialFolderPath(platform::SpecialFolder::Desktop);
  for (int n = 1; n <= kLogLastNumber; ++n) {
    const std::string value = ReadLogValue(Profile(), log, "DESKTOP", "SHORTCUT", n);
    if (value != kLogAbsent) Files().DeleteFile(desktop + "\\" + value);
    Pump();
  }
  Progress(6);
  for (int n = 1; n <= kLogLastNumber; ++n) {
    const std::string value = ReadLogValue(Profile(), log, "REGISTRY", "KEY", n);
    if (value == kLogAbsent) continue;
    // The value is deleted only when the Run key could be opened or created. Absent entries here
    // and in the next loop skip the Pump.
    if (p.Registry().RegCreateKey(platform::RegRoot::CurrentUser, kRunKey))
      p.Registry().RegDeleteValue(platform::RegRoot::CurrentUser, kRunKey, value);
    Pump();
  }
  Progress(8);
  for (int n = 1; n <= kLogLastNumber; ++n) {
    const std::string value = ReadLogValue(Profile(), log, "DIRECTORIES", "DIRECTORY", n);
    if (value == kLogAbsent) continue;
    // Directories come last, after the files and links inside them are gone.
    Files().RemoveFolder(value);
    Pump();
  }
  Progress(10);
  // The running program's own file is not in this list and stays.
  RemoveOwnFolderFiles(logged);
  Pump();
  Timer1.SetEnabled(true);
}

// Fires only after TimerTimer or FormActivate enables Timer1.
void TfrmUninstall::Timer1Timer() { Close(); }

}  // namespace setup
