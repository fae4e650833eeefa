#pragma once
// The full-screen window: loads the project, covers the screen with the
// movie, watches the input and ends the saver.
#include <string>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/MovieControl.h"

namespace saver {

class TfrmFullScreen : public ui::Form {
 public:
  TfrmFullScreen();

  ui::Panel backPanel;
  ui::MovieControl ShockwaveFlash1;
  ui::Panel panPressF12;
  ui::Memo Memo1;
  ui::Timer CloseTimer;
  ui::Timer Timer1;
  ui::Timer Timer2;

  bool CanEnd = false;
  bool EndedByF12 = false;

  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormCloseQuery(bool& canClose);
  void FormClose(ui::CloseAction& action);
  void FormDestroy();
  void ShockwaveFlash1FSCommand(const std::string& command, const std::string& args);
  void CloseTimerTimer();
  void Timer1Timer();
  void Timer2Timer();

  void LoadSettings();
  void StartMovie();
  void UnloadMovie();
  void ResumeMovie();
  void WatchInput(ui::Message& msg, bool& handled);
  bool PointerMoved(int x, int y);
  bool AskToEnd();
  bool CheckPassword();

  bool ClosePending() const { return CloseTimer.Enabled(); }
  bool BannerWanted() const { return showBanner_; }

 private:
  void StartClose();
  // An attempt to end: the path stops, the movie goes, the password is asked.
  void AttemptEnd();
  // The same while further input is held back; the path timer may keep running.
  void AttemptEndHoldingInput(bool stopPath);
  void Pump() { ui::App().ProcessMessages(); }
  void ShowTaskbar(bool show);
  bool showBanner_ = false;
};

// Switches the display for a full-screen program, keeping the colour depth.
void SetDisplayMode(int width, int height);

}  // namespace saver
