/*
 * Tests the settings dialog TfrmConfig, which is built when shown from Data.dat, Settings.txt,
 * Config.bmp and the movie files in the folder that the INI's Path names. Each test starts with a
 * fresh in-memory platform, the INI in the Windows folder, and a standard mixer at volume 30000.
 * Data() writes Data.dat with default lines plus overrides by 1-based line number. Message boxes
 * are collected by the headless UI and read through Boxes(). Tests over many cases call SetUp and
 * TearDown per case.
 */
#include <gtest/gtest.h>

#include <map>

#include "saver/savConf.h"
#include "saver/savGlobal.h"
#include "saver/savInit.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessUi.h"
#include "ui/Application.h"

namespace {

using saver::TfrmConfig;
using testing_support::FakePlatform;

const std::string kFolder = "C:\\Savers\\Ocean\\";
const std::string kIni = "C:\\WINDOWS\\Ocean.ini";

std::string DataText(std::map<int, std::string> overrides) {
  std::vector<std::string> lines(50);
  lines[0] = "Ocean";
  lines[8] = "TRUE";
  lines[23] = "2";
  lines[27] = "FILE";
  lines[31] = "0";
  for (auto& [line, text] : overrides) lines[line - 1] = text;
  std::string t;
  for (auto& l : lines) t += l + "\r\n";
  return t;
}

// A 2x2 24-bit bitmap.
std::string SmallBitmap() {
  // The pixel data starts at offset 54, after the 14-byte file header and the 40-byte info header.
  std::string b = "BM";
  auto u32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&b](std::uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  // The values are the file size (54 + 16), a reserved zero, and the offset of the pixels.
  u32(54 + 16), u32(0), u32(54);
  // The info header gives its own size 40, width 2, height 2, one plane, 24 bits per pixel, no
  // compression and 16 bytes of image.
  u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(0), u32(0), u32(0), u32(0);
  // Each row is 2 pixels of 3 bytes, padded to 8, so the two rows take 16 bytes.
  b += std::string(16, '\x7f');
  return b;
}

class SettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = &testing_support::InstallHeadlessUi();
    ui::App().SetTitle("Ocean");
    saver::ResetPlaybackState();
    saver::ForegroundAtStart = 0;
    // Assigning a new FakePlatform clears all fake state when a case loop calls SetUp again, and
    // Install points the platform at it once more.
    fake = FakePlatform();
    platform::Install(&fake);
    fake.moduleFileName = "C:\\WINDOWS\\Ocean.scr";
    fake.PutFile(kIni, "[Data]\r\nPath=" + kFolder + "\r\n");
    fake.AddStandardMixer(30000, false);
  }
  void TearDown() override {
    ui::App().Reset();
    saver::ForegroundAtStart = 0;
  }
  void Data(std::map<int, std::string> overrides = {}) { fake.PutFile(kFolder + "Data.dat", DataText(overrides)); }
  void StoredVolume(const std::string& v) { fake.WriteProfileString("Ocean.ini", "Data", "Volume", v); }
  std::string Stored() { return fake.ReadProfileString("Ocean.ini", "Data", "Volume", "none"); }
  TfrmConfig& Start() {
    auto& f = ui::App().CreateForm<TfrmConfig>();
    // The dialog reads its files and lays itself out when shown, so every check after Start sees
    // the finished layout.
    f.Show();
    return f;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> t;
    for (auto& b : ui_->boxes) t.push_back(b.text);
    return t;
  }

  testing_support::HeadlessBackend* ui_ = nullptr;
  FakePlatform fake;
};

// A link label shows only when its "caption : address" text is longer than five characters,
// counted as characters, not bytes. A visible contacts panel adds 44 to the 286 height.
TEST_F(SettingsDialog, LinkCaptionsShowAboveFiveCharactersAndDecideTheHeight) {
  struct Case {
    std::string webCaption, webAddress, emailCaption, emailAddress;
    bool web, email;
    int height;
  };
  const Case cases[] = {
      {"", "", "", "", false, false, 286},             // " : " alone
      {"a", "b", "", "", false, false, 286},           // exactly five
      {"ab", "b", "", "", true, false, 330},           // six
      {"", "", "Mail", "me@x.org", false, true, 330},  // the e-mail row alone
      {"\xC3\xA9", "b", "", "", false, false, 286},    // five characters in six bytes
  };
  for (const Case& c : cases) {
    SetUp();
    Data({{4, c.webAddress}, {5, c.webCaption}, {6, c.emailAddress}, {7, c.emailCaption}});
    auto& f = Start();
    SCOPED_TRACE(c.webCaption + " : " + c.webAddress);
    EXPECT_EQ(f.lblWebAddress.Visible(), c.web);
    EXPECT_EQ(f.lblEmailAddress.Visible(), c.email);
    EXPECT_EQ(f.panContacts.Visible(), c.web || c.email);
    EXPECT_EQ(f.Height(), c.height);
    EXPECT_EQ(f.Width(), 327);
    EXPECT_EQ(f.lblWebAddress.Caption(), c.webCaption + " : " + c.webAddress);
    TearDown();
  }
}

TEST_F(SettingsDialog, SettingsTextGrowsTheDialogAndTheMemoTakesTheRest) {
  struct Case {
    bool contacts;
    const char* text;  // nullptr: no Settings.txt
    int height, memoHeight;
  };
  const Case cases[] = {
      {false, nullptr, 286, 0}, {true, nullptr, 330, 0},   {false, "", 286, 0},
      {false, "\r\n", 286, 0},  {false, "Hello\r\n", 433, 147}, {true, "\r\n\r\n", 433, 103},
  };
  for (const Case& c : cases) {
    SetUp();
    Data({{4, c.contacts ? "http://ocean.example" : ""}, {5, c.contacts ? "Web" : ""}});
    if (c.text) fake.PutFile(kFolder + "Settings.txt", c.text);
    auto& f = Start();
    SCOPED_TRACE(c.text ? c.text : "(none)");
    EXPECT_EQ(f.Height(), c.height);
    EXPECT_EQ(f.Memo1.Height(), c.memoHeight);
    // The bottom row sits at the bottom whatever the height.
    EXPECT_EQ(f.Panel2.Top() + f.Panel2.Height() + 1, c.height);
    TearDown();
  }
}

// With no Data.dat, the black area shows and there are no contacts, but Settings.txt is still
// loaded and the dialog grows to 433.
TEST_F(SettingsDialog, MissingDataFileShowsTheBlackAreaAndStillTheText) {
  fake.PutFile(kFolder + "Settings.txt", "Read me");
  auto& f = Start();
  EXPECT_TRUE(f.panNoMovie.Visible());
  EXPECT_FALSE(f.panContacts.Visible());
  EXPECT_EQ(f.Height(), 433);
  EXPECT_EQ(f.Memo1.Lines.Text(), "Read me");
}

TEST_F(SettingsDialog, SoundModeWithAndWithoutAMixer) {
  struct Case {
    std::string mode;
    int devices;
    bool sliderShown, sliderEnabled;
    std::uint32_t volumeWhileOpen;
  };
  const Case cases[] = {
      {"0", 1, false, true, 0},     {"1", 1, false, true, 30000}, {"2", 1, true, true, 12000},
      {"0", 0, false, false, 30000}, {"1", 0, false, false, 30000}, {"7", 0, true, false, 30000},
  };
  for (const Case& c : cases) {
    SetUp();
    fake.mixerDevices = c.devices;
    Data({{24, c.mode}});
    StoredVolume("12000");
    auto& f = Start();
    SCOPED_TRACE(c.mode + " devices " + std::to_string(c.devices));
    EXPECT_EQ(f.TrackBar1.Visible(), c.sliderShown);
    EXPECT_EQ(f.Label1.Visible(), c.sliderShown);
    EXPECT_EQ(f.TrackBar1.Enabled(), c.sliderEnabled);
    EXPECT_EQ(fake.MixerVolume(), c.volumeWhileOpen);
    f.Close();
    ui::App().DestroyForms();
    // Back to what it was when the dialog opened; the stored value untouched.
    EXPECT_EQ(fake.MixerVolume(), 30000u);
    EXPECT_EQ(Stored(), "12000");
    TearDown();
  }
}

TEST_F(SettingsDialog, StoredVolumeIsClampedToTheSliderAndTheMixerFollows) {
  // The stored volume is clamped to 0..65535. A value of -1, an empty value, or one that is not a
  // number gives 30000, the mixer's volume at start.
  const std::pair<std::string, int> cases[] = {
      {"70000", 65535}, {"-5", 0}, {"-1", 30000}, {"0", 0}, {"", 30000}, {"loud", 30000}, {"40000", 40000}};
  for (const auto& [text, position] : cases) {
    SetUp();
    Data();
    if (!text.empty()) StoredVolume(text);
    auto& f = Start();
    SCOPED_TRACE(text);
    EXPECT_EQ(f.TrackBar1.Position(), position);
    EXPECT_EQ(fake.MixerVolume(), static_cast<std::uint32_t>(position));
    TearDown();
  }
}

TEST_F(SettingsDialog, OkStoresTheSliderTheCloseBoxDoesNot) {
  for (bool ok : {true, false}) {
    SetUp();
    Data();
    StoredVolume("1000");
    auto& f = Start();
    // Dragging the slider sets the mixer at once, before anything is stored.
    ui_->Drag(f.TrackBar1, 50000);
    ui::App().ProcessMessages();
    EXPECT_EQ(fake.MixerVolume(), 50000u);
    if (ok)
      ui_->Click(f.btnOk);
    else
      f.Close();
    ui::App().ProcessMessages();
    // Both OK and the close box end the application. Only OK stores the slider, and either way the
    // mixer goes back to 30000 once the forms are destroyed.
    EXPECT_TRUE(ui::App().Terminated());
    ui::App().DestroyForms();
    EXPECT_EQ(Stored(), ok ? "50000" : "1000");
    EXPECT_EQ(fake.MixerVolume(), 30000u);
    TearDown();
  }
}

TEST_F(SettingsDialog, OkWithoutAMixerStoresNothingAndAFailedWriteKeepsTheDialogOpen) {
  fake.mixerDevices = 0;
  Data();
  auto& f = Start();
  // With no mixer, OK ends the dialog without writing a volume.
  f.btnOk.Click();
  EXPECT_EQ(Stored(), "none");
  EXPECT_TRUE(ui::App().Terminated());
  TearDown();

  SetUp();
  Data();
  fake.readOnlyFiles.insert(fake.Key(kIni));
  auto& g = Start();
  // A read-only INI turns the write into a message box ending in a full stop, and the dialog stays
  // open.
  g.btnOk.Click();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to write to Ocean.ini."});
  EXPECT_FALSE(ui::App().Terminated());
}

TEST_F(SettingsDialog, SettingsPictureChoosesWithItsFallBacks) {
  enum Shows { Picture, MovieFile, ConfigMovie, Source, Black, Nothing };
  struct Case {
    std::string choice;
    bool bmp, movie, configMovie;
    std::string source;
    Shows shows;
  };
  const Case cases[] = {
      {"1", true, true, true, "FILE", Picture},
      {"1", false, true, true, "FILE", MovieFile},
      {"1", false, false, true, "http://x.example/m.swf", Source},
      {"1", false, false, true, "FILE", Black},
      {"0", true, true, false, "FILE", MovieFile},
      {"0", true, false, false, "http://x.example/m.swf", Source},
      {"0", true, false, true, "FILE", Black},
      {"2", true, true, true, "FILE", ConfigMovie},
      {"2", true, true, false, "http://x.example/m.swf", Black},  // Movie.swf is not tried
      {"3", true, true, true, "FILE", Nothing},
      {" 1", true, true, true, "FILE", Nothing},
      {"", true, true, true, "FILE", Nothing},
  };
  for (const Case& c : cases) {
    SetUp();
    Data({{28, c.source}, {32, c.choice}});
    if (c.bmp) fake.PutFile(kFolder + "Config.bmp", SmallBitmap());
    if (c.movie) fake.PutFile(kFolder + "Movie.swf", "FWS");
    if (c.configMovie) fake.PutFile(kFolder + "Config.swf", "FWS");
    auto& f = Start();
    // &c - cases is the row's index in the table.
    SCOPED_TRACE("'" + c.choice + "' " + c.source + " case " + std::to_string(&c - cases));
    EXPECT_EQ(f.Image1.GetPicture().file, c.shows == Picture ? kFolder + "Config.bmp" : "");
    const bool movie = c.shows == MovieFile || c.shows == ConfigMovie || c.shows == Source;
    EXPECT_EQ(f.ShockwaveFlash1.Visible(), movie);
    EXPECT_EQ(f.panPicture.Visible(), !movie);
    EXPECT_EQ(f.panNoMovie.Visible(), c.shows == Black);
    const std::string expected = c.shows == MovieFile     ? kFolder + "Movie.swf"
                                 : c.shows == ConfigMovie ? kFolder + "Config.swf"
                                 : c.shows == Source      ? c.source
                                                          : "";
    EXPECT_EQ(f.ShockwaveFlash1.Movie(), expected);
    EXPECT_EQ(f.btnOk.Focused(), true);
    TearDown();
  }
}

TEST_F(SettingsDialog, MovieSourceOtherThanExactUpperCaseFileIsAnAddress) {
  // Only the exact "FILE" means the local file; "file" and "File" are played as addresses, unlike
  // the preview, which matches the word in any case.
  for (const std::string source : {"file", "File", "FILE"}) {
    SetUp();
    Data({{28, source}, {32, "0"}});
    auto& f = Start();
    SCOPED_TRACE(source);
    if (source == "FILE") {
      EXPECT_TRUE(f.panNoMovie.Visible());
      EXPECT_EQ(f.ShockwaveFlash1.Movie(), "");
    } else {
      EXPECT_EQ(f.ShockwaveFlash1.Movie(), source);
      EXPECT_TRUE(f.ShockwaveFlash1.Visible());
    }
    TearDown();
  }
}

TEST_F(SettingsDialog, BadNumberLineStopsTheSetUpAndKeepsWhatWasSet) {
  fake.PutFile(kFolder + "Settings.txt", "Text");
  Data({{4, "http://ocean.example"}, {5, "Web"}, {9, "False"}, {11, "1"}, {12, "2"}, {13, "3"}, {24, "many"}});
  auto& f = Start();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"'many' is not a valid integer value."});
  // The colour was set before the bad line; the captions and the text were not reached.
  EXPECT_EQ(f.ShockwaveFlash1.BackgroundColor(), 0x010203);
  EXPECT_FALSE(f.lblWebAddress.Visible());
  EXPECT_EQ(f.Height(), 286);
  EXPECT_TRUE(f.Memo1.Lines.empty());
  EXPECT_FALSE(ui::App().Terminated());
}

// An unreadable Config.bmp shows the bitmap error; the Movie.swf fallback is not reached, and the
// step that focuses OK is skipped.
TEST_F(SettingsDialog, UnreadableConfigBitmapShowsTheErrorAndSkipsTheFocus) {
  Data({{32, "1"}});
  fake.PutFile(kFolder + "Config.bmp", "not a bitmap at all, just some text");
  fake.PutFile(kFolder + "Movie.swf", "FWS");
  auto& f = Start();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Bitmap image is not valid."});
  EXPECT_FALSE(f.btnOk.Focused());
  EXPECT_FALSE(f.ShockwaveFlash1.Visible());
  EXPECT_FALSE(ui::App().Terminated());
}

TEST_F(SettingsDialog, RightPressReachesWindowsAsALeftPress) {
  Data();
  auto& f = Start();
  // A right press is dispatched as a left press with the same wParam and lParam, while the release
  // stays a right-button release; the last two dispatched messages are checked.
  ui_->Post({f.btnOk.Handle(), ui::msg::RButtonDown, 2, 0x00050005, 0, 0, 0});
  ui_->Post({f.btnOk.Handle(), ui::msg::RButtonUp, 0, 0x00050005, 0, 0, 0});
  ui::App().ProcessMessages();
  ASSERT_GE(ui_->dispatched.size(), 2u);
  const auto& down = ui_->dispatched[ui_->dispatched.size() - 2];
  EXPECT_EQ(down.message, ui::msg::LButtonDown);
  EXPECT_EQ(down.wParam, 2u);
  EXPECT_EQ(down.lParam, 0x00050005);
  EXPECT_EQ(ui_->dispatched.back().message, ui::msg::RButtonUp);
}

TEST_F(SettingsDialog, OwnerIsDisabledWhileOpenAndGetsTheForegroundBack) {
  // The window in the foreground at start becomes the dialog's owner and is disabled while the
  // dialog is open. Losing activation brings the dialog back to the front, and closing it enables
  // the owner again and gives it the foreground.
  const platform::WindowHandle owner = fake.AddWindow("#32770", "Display Properties");
  saver::ForegroundAtStart = owner;
  Data();
  auto& f = Start();
  EXPECT_EQ(f.ParentWindow(), owner);
  EXPECT_FALSE(fake.windows[owner].enabled);
  // Losing the activation pulls the dialog back in front.
  fake.foregroundCalls.clear();
  f.DoDeactivate();
  EXPECT_EQ(fake.foregroundCalls, std::vector<platform::WindowHandle>{f.Handle()});
  fake.foregroundCalls.clear();
  f.Close();
  EXPECT_TRUE(fake.windows[owner].enabled);
  EXPECT_EQ(fake.foregroundCalls, std::vector<platform::WindowHandle>{owner});
}

// Link labels show a hand cursor and an underline. A click opens the address maximized through the
// shell, with "mailto:" put before the e-mail address.
TEST_F(SettingsDialog, LinkLabelsOpenThroughTheShell) {
  Data({{4, "http://ocean.example"}, {5, "Web"}, {6, "me@ocean.example"}, {7, "Mail"}});
  auto& f = Start();
  EXPECT_EQ(f.lblWebAddress.MouseCursor, ui::Cursor::HandPoint);
  EXPECT_TRUE(f.lblWebAddress.GetFont().underline);
  f.lblWebAddress.Click();
  f.lblEmailAddress.Click();
  const int maximized = static_cast<int>(platform::ShowCommand::Maximized);
  EXPECT_EQ(fake.shellOpens, (std::vector<std::pair<std::string, int>>{
                                 {"http://ocean.example", maximized}, {"mailto:me@ocean.example", maximized}}));
}

TEST_F(SettingsDialog, ScaledScreenScalesTheCodeSetHeights) {
  // At 144 pixels per inch, 1.5 times 96, the sizes set in code are scaled: the width 327 becomes
  // 490.5, rounded to 491.
  ui_->pixelsPerInch = 144;
  Data({{4, "http://ocean.example"}, {5, "Web"}});
  fake.PutFile(kFolder + "Settings.txt", "Text");
  auto& f = Start();
  EXPECT_EQ(f.Height(), 650);  // 433 * 1.5, rounded
  EXPECT_EQ(f.Width(), 491);
  EXPECT_EQ(f.TrackBar1.Width(), 233);
}

}  // namespace
