#pragma once
// The install wizard: welcome, folder and finish pages, and the install step
// with the player-control check that the folder page runs.
#include <string>

#include "setup/Package.h"
#include "ui/Form.h"
#include "ui/StdCtrls.h"

namespace setup {

inline constexpr const char* kPageWelcome = "P1";
inline constexpr const char* kPageFolder = "P4";
inline constexpr const char* kPageFinish = "P5";

class TfrmInstall : public ui::Form {
 public:
  TfrmInstall();

  ui::Image shape1;
  ui::Image imgInstall;
  ui::Image imgDefault;
  ui::Panel Shape2;
  ui::Label lbl_caption;
  ui::Notebook Notebook;
  ui::Label lblInfo1, lblInfo2;
  ui::Label Label7, Label16;
  ui::Panel panel1;
  ui::Label edt_filename;
  ui::Button btn_filename;
  ui::Label lblSuccess1, lblSuccess2;
  ui::Panel Bevel1;
  ui::Button btn_cancel, btn_back, btn_next;
  ui::FileList FileListBox1;
  ui::Timer TimerClose;

  void FormCreate();
  void FormShow();
  void FormActivate();
  void btn_nextClick();
  void btn_backClick();
  void btn_cancelClick();
  void btn_filenameClick();
  void TimerCloseTimer();
  void FormCloseQuery(bool& canClose);
  void FormClose(ui::CloseAction& action);

  // The install step; false when it failed (the window is then closed).
  bool InstallStep();
  // The player control: put in place and registered when missing or older.
  void FlashCheck();
  // The finish step: makes the saver current, the tray program, the extra
  // files and the after action; then closes the window.
  void FinishStep();

  // Wizard state.
  std::string WindowsFolder;
  std::string SetupFolder;  // with a trailing backslash
  std::string ProjectName, ProjectSection;
  WizardTexts Texts;
  std::string ProgramFilesFolder;
  AfterSettings After;
  bool InstallOk = false;
  std::string InstallFolder() const { return edt_filename.Caption(); }

 private:
  void Centre();
  void HideAway();
  void ShowPicture(const std::string& file);
  std::string ReadProgramFiles();
  bool RunStep(bool (TfrmInstall::*step)());
  bool InstallSteps();
  void CopyAndRegister(const std::string& target);
  void WriteIni(const std::string& file, const std::string& section, const std::string& key,
                const std::string& value);
  void MakeStartMenuGroup(const std::string& group);
  void SetLinkIcon(platform::ShellLink& link, const std::string& target);
  void FinishSteps();
  void SwitchScreenSaverOn();
  void InstallExtras();
  void RunAfterAction();
  bool stepRunning_ = false;
  bool finishing_ = false;
  bool closePending_ = false;
  bool focusSet_ = false;
};

}  // namespace setup
