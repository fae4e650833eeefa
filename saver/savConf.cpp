/*
 * Builds and runs the settings dialog. The constructor creates the nested panels and controls at
 * their designed sizes, and Layout stacks them into rows: the picture area, the optional links
 * row, a text memo filling the rest, and the volume row at the bottom. FormCreate centres the
 * form, counts the mixer devices and remembers the master volume. FormShow reads the package
 * folder from the saver INI and the package's settings data, which decide the links, the sound
 * mode and the client height. FormActivate restores the stored volume and picks the picture or
 * movie, Ok writes the volume, and FormDestroy puts the remembered volume back.
 */
#include "saver/savConf.h"

#include <algorithm>

#include "common/DataFile.h"
#include "common/SideFiles.h"
#include "platform/Platform.h"
#include "saver/savGlobal.h"
#include "saver/savInit.h"
#include "saver/savVolume.h"

namespace saver {

namespace {
// Designed client sizes before scaling. 286 is the back panel's 246 plus the 38-high bottom row
// and a 1-pixel bevel at top and bottom. 330 adds the 44-high links row. At 433 with links shown,
// the memo gets 394 - 291 = 103 pixels.
constexpr int kClientWidth = 327;
constexpr int kHeightPictureOnly = 286;
constexpr int kHeightWithContacts = 330;
constexpr int kHeightWithText = 433;
constexpr int kBackPanelHeight = 246;
constexpr int kContactsHeight = 44;
constexpr int kBottomHeight = 38;
constexpr int kPanelBevel = 1;  // Panel1's raised edge
constexpr const char* kFileSource = "FILE";

// Characters, not bytes: the captions come from the package as UTF-8.
std::size_t CharCount(const std::string& s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each multi-byte
  // character counts once; for example, the two bytes of "é" count as 1.
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

ui::Font LinkFont() {
  ui::Font f;
  f.name = "Arial";
  f.size = 9;
  f.height = 12;
  f.color = ui::clNavy;
  f.bold = true;
  f.underline = true;
  return f;
}

// Both links span the links panel and start hidden; FormShow shows each one only when its caption
// is long enough.
void SetupLink(ui::Label& l, const char* name, int top) {
  l.Name = name;
  l.SetBounds(2, top, 322, 15);
  l.SetAlignment(ui::Alignment::Center);
  l.SetFont(LinkFont());
  l.MouseCursor = ui::Cursor::HandPoint;
  l.SetVisible(false);
}
}  // namespace

// Members are built in declaration order, each with its parent already constructed; the form
// starts at the picture-only height.
TfrmConfig::TfrmConfig()
    : ui::Form("TfrmConfig"),
      Panel1(this),
      BackPanel(&Panel1),
      ShockwaveFlash1(&BackPanel),
      panPicture(&BackPanel),
      Image1(&panPicture),
      panNoMovie(&BackPanel),
      panContacts(&Panel1),
      lblEmailAddress(&panContacts),
      lblWebAddress(&panContacts),
      Panel2(&Panel1),
      Label1(&Panel2),
      TrackBar1(&Panel2),
      btnOk(&Panel2),
      Memo1(&Panel1) {
  SetCaption("Settings...");
  SetBorderStyle(ui::BorderStyle::Dialog);
  SetColor(ui::clSilver);
  SetClientSize(kClientWidth, kHeightPictureOnly);

  Panel1.Name = "Panel1";
  BackPanel.Name = "BackPanel";
  ShockwaveFlash1.Name = "ShockwaveFlash1";
  // The movie, picture panel and no-movie panel share the same 320x240 spot in BackPanel; only the
  // picture panel starts visible.
  ShockwaveFlash1.SetBounds(3, 3, 320, 240);
  ShockwaveFlash1.SetVisible(false);
  ShockwaveFlash1.SetQuality2("High");
  ShockwaveFlash1.SetScaleMode(0);
  panPicture.Name = "panPicture";
  panPicture.SetBounds(3, 3, 320, 240);
  Image1.Name = "Image1";
  Image1.SetBounds(0, 0, 320, 240);
  Image1.SetStretch(true);
  panNoMovie.Name = "panNoMovie";
  panNoMovie.SetBounds(3, 3, 320, 240);
  panNoMovie.SetColor(ui::clBlack);
  panNoMovie.SetVisible(false);
  panContacts.Name = "panContacts";
  SetupLink(lblEmailAddress, "lblEmailAddress", 4);
  SetupLink(lblWebAddress, "lblWebAddress", 22);
  Panel2.Name = "Panel2";
  Label1.Name = "Label1";
  Label1.SetBounds(8, 12, 70, 13);
  Label1.SetCaption("Sound Volume");
  TrackBar1.Name = "TrackBar1";
  TrackBar1.SetBounds(80, 6, 155, 25);
  // The full 16-bit volume range, with a tick every 6553 steps, about ten ticks across.
  TrackBar1.SetRange(0, 65535);
  TrackBar1.SetFrequency(6553);
  TrackBar1.SetThumbLength(20);
  TrackBar1.SetPosition(0);
  TrackBar1.TabStop = true;
  btnOk.Name = "btnOk";
  btnOk.SetBounds(245, 6, 75, 25);
  btnOk.SetCaption("&Ok");
  Memo1.Name = "Memo1";
  Memo1.ReadOnly = true;
  Memo1.VerticalScrollBar = true;
  // Gives every row its bounds before any event handler runs.
  Layout();

  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnActivate = [this] { FormActivate(); };
  OnDeactivate = [this] { FormDeactivate(); };
  OnClose = [this](ui::CloseAction& a) { FormClose(a); };
  OnDestroy = [this] { FormDestroy(); };
  TrackBar1.OnChange = [this] { TrackBar1Change(); };
  btnOk.OnClick = [this] { btnOkClick(); };
  lblWebAddress.OnClick = [this] { lblWebAddressClick(); };
  lblEmailAddress.OnClick = [this] { lblEmailAddressClick(); };
}

// Rows fill from the top (back panel, then the links panel if visible) and from the bottom
// (Panel2), and the memo takes what lies between. Without scaling, at 286 with links hidden, top =
// 1 + 246 = 247 and bottom = 285 - 38 = 247, so the memo is 0 high.
void TfrmConfig::Layout() {
  const int h = Scale(clientHeight_);
  const int w = Scale(kClientWidth);
  const int edge = Scale(kPanelBevel);
  Panel1.SetBounds(0, 0, w, h);
  const int innerW = w - 2 * edge;
  int top = edge;
  int bottom = h - edge;
  BackPanel.SetBounds(edge, top, innerW, Scale(kBackPanelHeight));
  top += Scale(kBackPanelHeight);
  if (panContacts.Visible()) {
    panContacts.SetBounds(edge, top, innerW, Scale(kContactsHeight));
    top += Scale(kContactsHeight);
  }
  Panel2.SetBounds(edge, bottom - Scale(kBottomHeight), innerW, Scale(kBottomHeight));
  bottom -= Scale(kBottomHeight);
  // The max keeps the memo height from going negative when the fixed rows need more than the
  // client height.
  Memo1.SetBounds(edge, top, innerW, std::max(0, bottom - top));
}

void TfrmConfig::SetDesignedClientHeight(int h) {
  // Stored unscaled so that later Layout and FormCreate calls scale it again from the designed
  // value.
  clientHeight_ = h;
  SetClientSize(Scale(kClientWidth), Scale(h));
  Layout();
}

void TfrmConfig::FormCreate() {
  auto& p = platform::Get();
  // Centred on the screen at its designed size.
  const int w = Scale(kClientWidth), h = Scale(clientHeight_);
  // Integer halves of the spare screen space on each axis.
  SetBounds((p.Desktop().GetSystemMetrics(platform::sm::CxScreen) - w) / 2,
            (p.Desktop().GetSystemMetrics(platform::sm::CyScreen) - h) / 2, w, h);
  Layout();
  // The device count decides, through HasMixer, whether the slider and every volume change in this
  // dialog are active.
  mixerDevices_ = p.Mixer().MixerDeviceCount();
  if (mixerDevices_ < 1) {
    TrackBar1.SetEnabled(false);
  } else {
    TrackBar1.SetEnabled(true);
    // This global is what FormDestroy puts back, so slider moves last only while the dialog is
    // open.
    SavedVolume = GetMasterVolume();
  }
  CreateParams();
}

// Made before the window exists: the Display Properties window that asked
// for the settings owns the dialog and stays disabled while it is open.
void TfrmConfig::CreateParams() {
  // With no foreground window recorded at start-up (for example, no arguments), the dialog has no
  // owner and disables nothing.
  if (ForegroundAtStart == 0) return;
  SetParentWindow(ForegroundAtStart);
  platform::Get().Desktop().EnableWindow(ForegroundAtStart, false);
}

bool TfrmConfig::PackageFileExists(const char* name) const {
  return platform::Get().Files().FileExists(folder_ + name);
}

void TfrmConfig::FormShow() {
  auto& p = platform::Get();
  iniName_ = SaverIniName();
  // folder_ is prefixed directly to package file names in every later lookup.
  folder_ = ReadSaverIni(iniName_).Path;

  std::optional<common::SettingsDialogData> data = common::LoadSettingsDialog(p.Files(), folder_);
  // Without settings data, the no-movie panel is shown and the link captions stay " : ", too short
  // to show.
  if (!data) {
    panNoMovie.SetVisible(true);
  } else {
    const common::SettingsDialogData& d = *data;
    webAddress_ = d.WebAddress;
    webCaption_ = d.WebCaption;
    emailAddress_ = d.EmailAddress;
    emailCaption_ = d.EmailCaption;
    if (d.BackgroundColor) ShockwaveFlash1.SetBackgroundColor(static_cast<std::int32_t>(*d.BackgroundColor));
    if (d.SoundMode) {
      // Sound mode 0 hides the slider and mutes the master volume; mode 1 hides it and mirrors the
      // current volume; other values leave the slider in use. A hidden slider also skips the INI
      // restore in FormActivate.
      if (*d.SoundMode == 0) {
        Label1.SetVisible(false);
        TrackBar1.SetVisible(false);
        TrackBar1.SetPosition(0);
        if (HasMixer()) SetMasterVolume(0);
      } else if (*d.SoundMode == 1) {
        Label1.SetVisible(false);
        TrackBar1.SetVisible(false);
        TrackBar1.SetPosition(GetMasterVolume());
      }
    }
    // "FILE" means the package's own movie, so only a different source is kept; movieSource_ keeps
    // its "FILE" default otherwise.
    if (d.MovieSource && *d.MovieSource != kFileSource) movieSource_ = *d.MovieSource;
    if (d.SettingsPicture) settingsPicture_ = *d.SettingsPicture;
    // What was read so far stays applied; the rest of the dialog's set-up is skipped.
    if (d.error) d.error->Throw();
  }

  lblWebAddress.SetCaption(webCaption_ + " : " + webAddress_);
  lblEmailAddress.SetCaption(emailCaption_ + " : " + emailAddress_);
  // Shown only above 5 characters. The separator alone is 3, so "a : b" (5) stays hidden while "a
  // : bc" (6) shows.
  lblWebAddress.SetVisible(CharCount(lblWebAddress.Caption()) > 5);
  lblEmailAddress.SetVisible(CharCount(lblEmailAddress.Caption()) > 5);
  // Hiding the links panel before Layout lets the memo take its 44 pixels.
  if (lblWebAddress.Visible() || lblEmailAddress.Visible())
    SetDesignedClientHeight(kHeightWithContacts);
  else {
    panContacts.SetVisible(false);
    Layout();
  }

  if (PackageFileExists(common::kSettingsTextFile)) {
    Memo1.Lines.SetText(p.Files().ReadText(folder_ + common::kSettingsTextFile));
    // Counts as text when there are several lines or one non-empty line; the 433 height then
    // applies whether or not links are shown.
    if (Memo1.Lines.size() > 1 || (Memo1.Lines.size() == 1 && !Memo1.Lines[0].empty()))
      SetDesignedClientHeight(kHeightWithText);
  }
}

void TfrmConfig::ShowMovie(const std::string& location) {
  // The picture panel is declared after the movie control and so stacks above it; it must be
  // hidden for the movie to show.
  panPicture.SetVisible(false);
  ShockwaveFlash1.SetVisible(true);
  ShockwaveFlash1.SetMovie(location);
  ShockwaveFlash1.Play();
}

void TfrmConfig::FormActivate() {
  // Installs the application-wide hook that AppMessage serves; FormDestroy removes it. Everything
  // here repeats on each activation.
  ui::App().OnMessage = [this](ui::Message& m, bool& handled) { AppMessage(m, handled); };
  iniName_ = SaverIniName();

  if (HasMixer() && TrackBar1.Visible()) {
    const int stored = ReadSaverIni(iniName_).Volume;
    const int before = TrackBar1.Position();
    // A stored -1 stands for no saved volume; the slider then shows the current master volume.
    TrackBar1.SetPosition(stored == -1 ? GetMasterVolume() : stored);
    // The slider starts at 0, so a stored 0 (or a negative one) moves nothing;
    // the master volume must still follow what the slider shows.
    if (stored != -1 && TrackBar1.Position() == before) TrackBar1Change();
  }

  const std::string movieFile = folder_ + common::kMovieFile;
  // True only when FormShow stored a source other than "FILE".
  const bool ownSource = movieSource_ != kFileSource;
  // "1" tries the config bitmap, then the package movie, then the named source; "0" skips the
  // bitmap; "2" uses only the config movie. Any other value changes nothing here.
  if (settingsPicture_ == "1") {
    if (PackageFileExists(common::kConfigBitmapFile)) {
      panNoMovie.SetVisible(false);
      Image1.LoadFromFile(folder_ + common::kConfigBitmapFile);
    } else if (PackageFileExists(common::kMovieFile)) {
      ShowMovie(movieFile);
    } else if (ownSource) {
      ShowMovie(movieSource_);
    } else {
      panNoMovie.SetVisible(true);
    }
  } else if (settingsPicture_ == "0") {
    if (PackageFileExists(common::kMovieFile))
      ShowMovie(movieFile);
    else if (ownSource)
      ShowMovie(movieSource_);
    else
      panNoMovie.SetVisible(true);
  } else if (settingsPicture_ == "2") {
    if (PackageFileExists(common::kConfigMovieFile))
      ShowMovie(folder_ + common::kConfigMovieFile);
    else
      panNoMovie.SetVisible(true);
  }

  btnOk.SetFocus();
}

// A right press reaches the window under the pointer as a left press.
void TfrmConfig::AppMessage(ui::Message& msg, bool&) {
  // The handled flag is left untouched, so the altered message still goes on to its window.
  if (msg.message == ui::msg::RButtonDown) msg.message = ui::msg::LButtonDown;
}

void TfrmConfig::TrackBar1Change() {
  // Moving the slider changes the master volume at once.
  if (HasMixer()) SetMasterVolume(TrackBar1.Position());
}

void TfrmConfig::btnOkClick() {
  // WriteSaverVolume throws when the INI write fails, and Close is then not reached.
  if (HasMixer()) WriteSaverVolume(SaverIniName(), TrackBar1.Position());
  Close();
}

// The dialog keeps itself in front until it closes.
void TfrmConfig::FormDeactivate() {
  if (closing_) return;
  platform::Get().Desktop().SetForegroundWindow(Handle());
}

void TfrmConfig::FormClose(ui::CloseAction&) {
  // Handing the foreground back to the owner must not pull the dialog in front again.
  closing_ = true;
  if (ForegroundAtStart == 0) return;
  auto& d = platform::Get().Desktop();
  // Undoes CreateParams: re-enables the owner before handing it the foreground.
  d.EnableWindow(ForegroundAtStart, true);
  d.SetForegroundWindow(ForegroundAtStart);
}

void TfrmConfig::FormDestroy() {
  // Removes the hook FormActivate installed, then restores the volume remembered in FormCreate.
  if (ui::App().OnMessage) ui::App().OnMessage = nullptr;
  if (HasMixer()) SetMasterVolume(SavedVolume);
}

void TfrmConfig::lblWebAddressClick() {
  platform::Get().Shell().ShellOpen(webAddress_, platform::ShowCommand::Maximized);
}

void TfrmConfig::lblEmailAddressClick() {
  // The "mailto:" prefix makes the shell hand the address to the mail handler.
  platform::Get().Shell().ShellOpen("mailto:" + emailAddress_, platform::ShowCommand::Maximized);
}

}  // namespace saver
