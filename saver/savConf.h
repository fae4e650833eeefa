#pragma once
// The settings dialog: the project's picture or movie, the author's links,
// the project's text and the volume the full-screen saver will use.
#include <string>

#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/MovieControl.h"
#include "ui/StdCtrls.h"

namespace saver {

class TfrmConfig : public ui::Form {
 public:
  TfrmConfig();

  // Declared in creation order, which is also the stacking order.
  ui::Panel Panel1;
  ui::Panel BackPanel;
  ui::MovieControl ShockwaveFlash1;
  ui::Panel panPicture;
  ui::Image Image1;
  ui::Panel panNoMovie;
  ui::Panel panContacts;
  ui::Label lblEmailAddress;
  ui::Label lblWebAddress;
  ui::Panel Panel2;
  ui::Label Label1;
  ui::TrackBar TrackBar1;
  ui::Button btnOk;
  ui::Memo Memo1;

  void FormCreate();
  void CreateParams();
  void FormShow();
  void FormActivate();
  void FormDeactivate();
  void FormClose(ui::CloseAction& action);
  void FormDestroy();
  void AppMessage(ui::Message& msg, bool& handled);
  void TrackBar1Change();
  void btnOkClick();
  void lblWebAddressClick();
  void lblEmailAddressClick();

  // Client height as designed (286, 330 or 433), before any screen scaling.
  int DesignedClientHeight() const { return clientHeight_; }
  bool HasMixer() const { return mixerDevices_ > 0; }
  const std::string& PackageFolder() const { return folder_; }
  const std::string& MovieSourceText() const { return movieSource_; }
  const std::string& SettingsPictureText() const { return settingsPicture_; }

 private:
  void SetDesignedClientHeight(int h);
  // Places the aligned rows for the current height and visible rows.
  void Layout();
  void ShowMovie(const std::string& location);
  bool PackageFileExists(const char* name) const;

  int clientHeight_ = 286;
  int mixerDevices_ = 0;
  bool closing_ = false;
  std::string folder_, iniName_;
  std::string webAddress_, webCaption_, emailAddress_, emailCaption_;
  std::string settingsPicture_;
  std::string movieSource_ = "FILE";
};

}  // namespace saver
