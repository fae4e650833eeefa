#include <gtest/gtest.h>

#include <algorithm>

#include "common/DataFile.h"
#include "common/Digest.h"
#include "saver/savGlobal.h"
#include "saver/savRun.h"
#include "saver/savVolume.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/HeadlessUi.h"
#include "ui/Application.h"

namespace {

using testing_support::FakePlatform;
using saver::TfrmFullScreen;
namespace m = ui::msg;

const std::string kFolder = "C:\\Savers\\Ocean\\";
const std::string kMovieBytes = std::string("FWS\x06", 4) + std::string(400, 'm');

// A package as the authoring tool writes it, with line overrides.
std::string DataText(std::map<int, std::string> overrides, bool withDigest = true) {
  std::vector<std::string> lines(50);
  lines[0] = "Ocean";
  lines[1] = "OceanSection";
  lines[8] = "TRUE";
  for (int i : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) lines[i] = "0";
  lines[20] = "False";
  lines[22] = "3";
  lines[23] = "2";
  lines[24] = "False";
  lines[27] = "FILE";
  lines[28] = "1";
  lines[29] = "1";
  lines[30] = "30";
  lines[32] = "2";
  lines[33] = "-1";
  if (withDigest) lines[48] = common::DigestText(common::MovieDigestOfBytes(kMovieBytes));
  for (auto& [line, text] : overrides) lines[line - 1] = text;
  std::string t;
  for (auto& l : lines) t += l + "\r\n";
  return t;
}

class FullScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = &testing_support::InstallHeadlessUi();
    ui::App().SetTitle("Ocean");
    saver::ResetPlaybackState();
    // Cases in a loop start from a fresh machine too.
    fake = FakePlatform();
    platform::Install(&fake);
    fake.moduleFileName = "C:\\WINDOWS\\Ocean.scr";
    fake.PutFile("C:\\WINDOWS\\Ocean.ini", "[Data]\r\nPath=" + kFolder + "\r\n");
    fake.PutFile(kFolder + "Movie.swf", kMovieBytes);
    fake.AddStandardMixer(30000, false);
    tray = fake.AddWindow("Shell_TrayWnd", "");
    fake.modes = {mode(640, 480), mode(800, 600), mode(1024, 768)};
  }
  void TearDown() override { ui::App().Reset(); }

  static platform::DisplayMode mode(std::uint32_t w, std::uint32_t h) {
    platform::DisplayMode d;
    d.width = w;
    d.height = h;
    d.bitsPerPel = 32;
    return d;
  }
  void Data(std::map<int, std::string> overrides = {}) { fake.PutFile(kFolder + "Data.dat", DataText(overrides)); }
  TfrmFullScreen& Start() {
    auto& f = ui::App().CreateForm<TfrmFullScreen>();
    f.Show();
    return f;
  }
  void Send(std::uint32_t message, std::uintptr_t w = 0, int x = 0, int y = 0) {
    ui_->Post({1, message, w, 0, 0, x, y});
    ui::App().ProcessMessages();
  }
  // Runs the close timer as the loop would, and the destruction after it.
  void Finish(TfrmFullScreen& f) {
    if (f.CloseTimer.Enabled()) f.CloseTimer.fire();
    ui::App().DestroyForms();
  }
  bool Ending(TfrmFullScreen& f) { return f.CanEnd && f.CloseTimer.Enabled(); }
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(fake.log.begin(), fake.log.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  void UsePassword(std::optional<bool> answer) {
    fake.platformId = 1;
    fake.PutRegDword(platform::RegRoot::CurrentUser, "Control Panel\\desktop", "ScreenSaveUsePassword", 1);
    fake.libraries[fake.Key(fake.systemFolder + "\\PASSWORD.CPL")] = answer;
  }

  FakePlatform fake;
  platform::WindowHandle tray = 0;
  testing_support::HeadlessBackend* ui_ = nullptr;
};

TEST_F(FullScreen, PlaysCoveringTheScreenAndPutsEverythingBack) {
  Data({{3, "Press F12 for our site"}, {15, "255"}, {16, "0"}, {17, "0"}, {18, "0"}, {19, "255"}, {20, "0"},
        {25, "True"}, {39, "http://example.com/"}});
  auto& f = Start();
  EXPECT_EQ(f.Bounds(), (ui::Rect{0, 0, 1024, 768}));
  EXPECT_EQ(f.ShockwaveFlash1.Bounds(), (ui::Rect{0, 0, 1024, 768}));
  EXPECT_EQ(f.ShockwaveFlash1.Movie(), kFolder + "Movie.swf");
  EXPECT_TRUE(f.panPressF12.Visible());
  EXPECT_EQ(f.panPressF12.Caption(), "Press F12 for our site");
  EXPECT_EQ(f.panPressF12.Bounds(), (ui::Rect{0, 0, 1024, 25}));
  EXPECT_EQ(f.panPressF12.GetColor(), 0x0000FF);          // red, Windows order
  EXPECT_EQ(f.panPressF12.GetFont().color, 0x00FF00);     // green
  EXPECT_FALSE(fake.windows[tray].visible);
  EXPECT_TRUE(fake.screenSaverRunning);
  EXPECT_EQ(fake.cursorCount, -1);
  EXPECT_FALSE(saver::InputBusy);
  EXPECT_EQ(f.GetFormStyle(), ui::FormStyle::StayOnTop);
  EXPECT_EQ(f.Caption(), "Full Screen - Screen Saver Window ");

  Send(m::KeyDown, ui::vk::Escape);
  EXPECT_TRUE(Ending(f));
  EXPECT_EQ(f.ShockwaveFlash1.Movie(), "C:\\");
  Finish(f);
  EXPECT_TRUE(fake.windows[tray].visible);
  EXPECT_FALSE(fake.screenSaverRunning);
  EXPECT_EQ(fake.cursorCount, 0);
  EXPECT_TRUE(fake.shellOpens.empty());  // Esc opens nothing
}

struct RuleCase {
  const char* name;
  bool interactive, path, stepDone, busy;
  std::uint32_t message;
  std::uintptr_t key;
  bool ends;
};

class Rules : public FullScreen, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(Rules, DecideWhetherInputEndsTheSaver) {
  const auto& c = GetParam();
  Data({{21, c.interactive ? "True" : "False"}, {29, "0"}});
  if (c.path) fake.PutFile(kFolder + "Path.Dat", "10:10:2\r\n20:20:2\r\n30:30:2\r\n");
  auto& f = Start();
  saver::PathStepDone = c.stepDone;
  saver::InputBusy = c.busy;
  saver::LastMouseX = 100;
  saver::LastMouseY = 100;
  Send(c.message, c.key, 300, 300);
  EXPECT_EQ(Ending(f), c.ends) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Rules,
    ::testing::Values(
        RuleCase{"esc", false, false, true, false, m::KeyDown, ui::vk::Escape, true},
        RuleCase{"esc interactive busy path-undone", true, true, false, true, m::KeyDown, ui::vk::Escape, true},
        RuleCase{"move", false, false, true, false, m::MouseMove, 0, true},
        RuleCase{"move interactive", true, false, true, false, m::MouseMove, 0, false},
        RuleCase{"move busy", false, false, true, true, m::MouseMove, 0, false},
        RuleCase{"f12 interactive", true, false, true, false, m::KeyDown, ui::vk::F12, true},
        RuleCase{"f12 busy", false, false, true, true, m::KeyDown, ui::vk::F12, false},
        RuleCase{"left press", false, false, true, false, m::LButtonDown, 0, true},
        RuleCase{"right press", false, false, true, false, m::RButtonDown, 0, true},
        RuleCase{"middle press", false, false, true, false, m::MButtonDown, 0, true},
        RuleCase{"right press interactive", true, false, true, false, m::RButtonDown, 0, false},
        RuleCase{"key", false, false, true, false, m::KeyDown, 'A', true},
        RuleCase{"key interactive", true, false, true, false, m::KeyDown, 'A', false},
        RuleCase{"key busy", false, false, true, true, m::KeyDown, 'A', false},
        RuleCase{"system key", false, false, true, false, m::SysKeyDown, 'A', false},
        RuleCase{"key release", false, false, true, false, m::KeyUp, 'A', false},
        RuleCase{"button release", false, false, true, false, m::LButtonUp, 0, false},
        RuleCase{"wheel", false, false, true, false, m::MouseWheel, 0, false},
        RuleCase{"path step undone: key", false, true, false, false, m::KeyDown, 'A', false},
        RuleCase{"path step undone: f12", false, true, false, false, m::KeyDown, ui::vk::F12, false},
        RuleCase{"path: move stops path", false, true, true, false, m::MouseMove, 0, false},
        RuleCase{"path: click stops path", false, true, true, false, m::LButtonDown, 0, false},
        RuleCase{"path: key still ends", false, true, true, false, m::KeyDown, 'A', true}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The movie's shared objects go to the user's application data, in a folder
// named by the movie's digest.
TEST_F(FullScreen, SharedObjectsAreKeptPerUserAndMovie) {
  swf::test::Actions a;
  a.Push({"so", "best", 1, "SharedObject"}).Op(swf::test::op::GetVariable).Push({"getLocal"});
  a.Op(swf::test::op::CallMethod).Op(swf::test::op::SetVariable);
  a.Push({"so"}).Op(swf::test::op::GetVariable).Push({"data"}).Op(swf::test::op::GetMember);
  a.Push({"score", 7}).Op(swf::test::op::SetMember);
  a.Push({0, "so"}).Op(swf::test::op::GetVariable).Push({"flush"}).Op(swf::test::op::CallMethod);
  swf::test::MovieWriter w(8, 100, 100);
  w.DoAction(a.Stop()).ShowFrame();
  const std::vector<std::uint8_t> b = w.Bytes();
  const std::string movie(b.begin(), b.end());
  fake.PutFile(kFolder + "Movie.swf", movie);
  const std::uint32_t digest = common::MovieDigestOfBytes(movie);
  Data({{49, common::DigestText(digest)}});
  auto& f = Start();
  f.ShockwaveFlash1.Tick();
  EXPECT_TRUE(fake.HasFile("C:\\Users\\User\\AppData\\Roaming\\Glintrex Saver\\SharedObjects\\" +
                           std::to_string(digest) + "\\best.sol"));
  Send(m::KeyDown, ui::vk::Escape);
  Finish(f);
}

TEST_F(FullScreen, RightPressReachesTheMovieAsLeftPress) {
  Data({{21, "True"}});
  Start();
  ui_->dispatched.clear();
  Send(m::RButtonDown);
  std::vector<std::uint32_t> dispatched;
  for (const auto& msg : ui_->dispatched) dispatched.push_back(msg.message);
  EXPECT_EQ(dispatched, std::vector<std::uint32_t>{m::LButtonDown});
}

TEST_F(FullScreen, PointerMovedNeedsMoreThanFivePixelsAndAKnownPosition) {
  Data();
  auto& f = Start();
  EXPECT_FALSE(f.PointerMoved(500, 500));  // first move only records
  EXPECT_FALSE(f.PointerMoved(505, 495));
  EXPECT_TRUE(f.PointerMoved(511, 495));
  EXPECT_TRUE(f.PointerMoved(0, 300));  // moving onto x = 0 counts, and records 0
  saver::LastMouseX = 0;
  EXPECT_FALSE(f.PointerMoved(0, 700));
  EXPECT_FALSE(f.PointerMoved(40, 100));  // leaving the edge only records
  EXPECT_TRUE(f.PointerMoved(40, 106));
}

TEST_F(FullScreen, FirstMoveNeverEnds) {
  Data();
  auto& f = Start();
  Send(m::MouseMove, 0, 400, 400);
  EXPECT_FALSE(Ending(f));
  Send(m::MouseMove, 0, 403, 397);
  EXPECT_FALSE(Ending(f));
  Send(m::MouseMove, 0, 410, 397);
  EXPECT_TRUE(Ending(f));
}

TEST_F(FullScreen, RefusedPasswordResumesThenF12AddressOpensAfterAllowedEnd) {
  Data({{39, "http://example.com/f12"}, {25, "True"}});
  UsePassword(false);
  auto& f = Start();
  Send(m::KeyDown, ui::vk::F12);
  EXPECT_FALSE(Ending(f));
  EXPECT_EQ(fake.passwordAsked.size(), 1u);  // one key press asks once
  EXPECT_EQ(f.ShockwaveFlash1.Movie(), kFolder + "Movie.swf");
  EXPECT_TRUE(f.Timer1.Enabled());
  EXPECT_FALSE(saver::InputBusy);
  EXPECT_EQ(fake.cursorCount, -1);  // hidden again after the dialog
  EXPECT_EQ(fake.loadedLibraries, 0);

  fake.libraries.begin()->second = true;
  Send(m::KeyDown, ui::vk::Escape);
  EXPECT_TRUE(Ending(f));
  Finish(f);
  ASSERT_EQ(fake.shellOpens.size(), 1u);
  EXPECT_EQ(fake.shellOpens[0].first, "http://example.com/f12");
  EXPECT_EQ(fake.shellOpens[0].second, static_cast<int>(platform::ShowCommand::Maximized));
}

TEST_F(FullScreen, MovieFromItsLocationComesBackAfterARefusedEnding) {
  fake.DeleteFile(kFolder + "Movie.swf");
  fake.PutFile(kFolder + "Data.dat", DataText({{28, "http://movies.example/ocean.swf"}}, false));
  UsePassword(false);
  auto& f = Start();
  EXPECT_EQ(f.ShockwaveFlash1.Movie(), "http://movies.example/ocean.swf");
  Send(m::KeyDown, 'A');
  EXPECT_FALSE(Ending(f));
  EXPECT_EQ(f.ShockwaveFlash1.Movie(), "http://movies.example/ocean.swf");
  EXPECT_FALSE(f.Timer1.Enabled());
}

TEST_F(FullScreen, NoMovieAndSourceFileLeavesTheScreenBlack) {
  fake.DeleteFile(kFolder + "Movie.swf");
  fake.PutFile(kFolder + "Data.dat", DataText({}, false));
  auto& f = Start();
  EXPECT_FALSE(f.ShockwaveFlash1.Visible());
  EXPECT_EQ(f.ShockwaveFlash1.Movie(), "");
  EXPECT_FALSE(f.ClosePending());
}

TEST_F(FullScreen, CheckPasswordAllowsOnEveryFailure) {
  Data();
  auto& f = Start();
  struct Case {
    const char* name;
    std::function<void()> setup;
    bool allowed;
    int asked;
  } cases[] = {
      {"nt family", [&] { UsePassword(false); fake.platformId = 2; }, true, 0},
      {"no key", [&] { UsePassword(false); fake.registry.clear(); }, true, 0},
      {"zero", [&] { UsePassword(false); fake.PutRegDword(platform::RegRoot::CurrentUser, "Control Panel\\desktop", "ScreenSaveUsePassword", 0); }, true, 0},
      {"text value", [&] { UsePassword(false); fake.registry.begin()->second.begin()->second = {platform::RegType::String, "1"}; }, true, 0},
      {"binary value", [&] { UsePassword(false); fake.registry.begin()->second.begin()->second = {platform::RegType::Binary, std::string("\1\0\0\0", 4)}; }, true, 0},
      {"no library", [&] { UsePassword(false); fake.libraries.clear(); }, true, 0},
      {"no function", [&] { UsePassword(std::nullopt); }, true, 0},
      {"refused", [&] { UsePassword(false); }, false, 1},
      {"accepted", [&] { UsePassword(true); }, true, 1},
  };
  for (auto& c : cases) {
    fake.registry.clear();
    fake.libraries.clear();
    fake.passwordAsked.clear();
    fake.platformId = 2;
    c.setup();
    EXPECT_EQ(f.CheckPassword(), c.allowed) << c.name;
    EXPECT_EQ(static_cast<int>(fake.passwordAsked.size()), c.asked) << c.name;
    EXPECT_EQ(fake.loadedLibraries, 0) << c.name;
  }
  UsePassword(false);
  f.CanEnd = true;
  EXPECT_TRUE(f.CheckPassword());  // an ending under way asks nothing
}

TEST_F(FullScreen, MovieCommands) {
  struct Case {
    std::string command, args;
    bool password, ends;
    std::string opened;
  } cases[] = {
      {"CLOSE", "true", false, true, ""},      {"close", "TRUE", false, true, ""},
      {"CLOSE", "false", false, false, ""},    {"CLOSE", "true", true, false, ""},
      {"WEBLINK", "http://a.example/", false, true, "http://a.example/"},
      {"WebLink", "http://a.example/", true, false, ""},
      {"OTHER", "true", false, false, ""},
  };
  for (auto& c : cases) {
    SetUp();
    Data();
    if (c.password) UsePassword(false);
    auto& f = Start();
    f.ShockwaveFlash1FSCommand(c.command, c.args);
    EXPECT_EQ(Ending(f), c.ends) << c.command << " " << c.args;
    if (c.password) {
      // Refused: the movie plays again and a later ending opens nothing.
      EXPECT_EQ(f.ShockwaveFlash1.Movie(), kFolder + "Movie.swf");
      fake.libraries.begin()->second = true;
      Send(m::KeyDown, ui::vk::Escape);
    }
    Finish(f);
    if (c.opened.empty())
      EXPECT_TRUE(fake.shellOpens.empty()) << c.command;
    else
      EXPECT_EQ(fake.shellOpens, (std::vector<std::pair<std::string, int>>{{c.opened, 3}})) << c.command;
    TearDown();
  }
}

TEST_F(FullScreen, WebLinkOpensOnlyWebAddresses) {
  const struct {
    std::string address;
    bool opens;
  } cases[] = {
      {"http://a.example/", true},
      {"HTTPS://a.example/page?q=1#top", true},
      {"Http://a.example", true},
      {"mailto:someone@a.example", true},
      {"MailTo:someone@a.example?subject=Hello there", true},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"calc.exe", false},
      {"..\\..\\Windows\\notepad.exe", false},
      {"\\\\server\\share\\run.exe", false},
      {"javascript:alert(1)", false},
      {"www.a.example", false},
      {"ftp://a.example/", false},
      {"", false},
      {"http:", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"http:\\\\a.example\\", false},
      {"http://\\\\server\\share", false},
      {"mailto:", false},
      {" http://a.example/", false},
      {"http://a.example/\" --new-window file:///C:/", false},
      {"http://a.example/\r\nC:\\run.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    SetUp();
    Data();
    auto& f = Start();
    f.ShockwaveFlash1FSCommand("WEBLINK", c.address);
    EXPECT_EQ(Ending(f), c.opens);
    if (!c.opens) {
      // Refused: the movie plays on untouched, and a later ending opens nothing.
      EXPECT_EQ(f.ShockwaveFlash1.Movie(), kFolder + "Movie.swf");
      Send(m::KeyDown, ui::vk::Escape);
    }
    Finish(f);
    if (c.opens)
      EXPECT_EQ(fake.shellOpens, (std::vector<std::pair<std::string, int>>{{c.address, 3}}));
    else
      EXPECT_TRUE(fake.shellOpens.empty());
    TearDown();
  }
  // The F12 address is the package author's, opened as written.
  SetUp();
  Data({{39, "Readme.txt"}});
  auto& f = Start();
  Send(m::KeyDown, ui::vk::F12);
  Finish(f);
  EXPECT_EQ(fake.shellOpens, (std::vector<std::pair<std::string, int>>{{"Readme.txt", 3}}));
}

class Path : public FullScreen {
 protected:
  void Tick(TfrmFullScreen& f, int n = 1) {
    for (int i = 0; i < n; ++i) f.Timer2.fire();
  }
};

TEST_F(Path, PointsHoldTheirTicksAndClickWhereTheLastPointWas) {
  Data({{29, "0"}});
  fake.PutFile(kFolder + "Path.Dat", "10:10:20\r\nCLICK\r\n90:90:40\r\n");
  auto& f = Start();
  ASSERT_TRUE(f.Timer2.Enabled());
  Tick(f);
  EXPECT_EQ(fake.cursorX, 102);  // [10.24 * 10]
  EXPECT_EQ(fake.cursorY, 77);   // [7.68 * 10]
  Tick(f, 18);
  EXPECT_EQ(saver::PathStep, 0);
  Tick(f);  // the 20th tick ends the line
  EXPECT_EQ(saver::PathStep, 1);
  fake.log.clear();
  Tick(f);  // CLICK: move, press, release at the last point
  EXPECT_EQ(fake.log, (std::vector<std::string>{"mouse move 6554,6551", "mouse down 6554,6551",
                                                "mouse up 6554,6551"}));
  EXPECT_FALSE(saver::PathStepDone);
  Tick(f);
  EXPECT_EQ(fake.cursorX, 922);
  EXPECT_EQ(fake.cursorY, 691);
  Tick(f, 39);
  EXPECT_EQ(saver::PathStep, 3);
  EXPECT_TRUE(f.Timer2.Enabled());
  Tick(f);  // past the end, not repeating: wait for the restart delay
  EXPECT_FALSE(f.Timer2.Enabled());
  EXPECT_TRUE(f.Timer1.Enabled());
  EXPECT_FALSE(saver::PathRunning);
  f.Timer1.fire();
  EXPECT_TRUE(f.Timer2.Enabled());
  EXPECT_EQ(saver::PathStep, 0);
  EXPECT_EQ(f.ShockwaveFlash1.Movie(), kFolder + "Movie.swf");
}

TEST_F(Path, CentreOfTheScreenAndRepeatedClicks) {
  Data({{29, "0"}, {30, "0"}});
  fake.PutFile(kFolder + "Path.Dat", "50:50:1\r\nclick\r\nCLICK\r\n");
  auto& f = Start();
  Tick(f);
  EXPECT_EQ(fake.cursorX, 512);
  EXPECT_EQ(fake.cursorY, 384);
  fake.log.clear();
  Tick(f, 2);
  EXPECT_EQ(Count("mouse down 32768,32771"), 2);
  Tick(f);  // repeats from the first line
  EXPECT_EQ(saver::PathStep, 0);
  EXPECT_TRUE(f.Timer2.Enabled());
}

TEST_F(Path, AbsoluteCoordinatesAndBadLines) {
  Data({{29, "0"}});
  fake.PutFile(kFolder + "Path.Dat", "oops\r\n100:100:1\r\n1:2:3:4\r\nCLICK\r\n");
  auto& f = Start();
  Tick(f);  // a line that cannot be played is skipped without a message
  EXPECT_EQ(saver::PathStep, 1);
  Tick(f, 3);
  // [1024/100 * [65535/1024 * 100]] lands one past the last coordinate, as computed.
  EXPECT_EQ(Count("mouse up 65536,65533"), 1);
  EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(Path, UserActivityStopsThePathAndRestartsTheWait) {
  Data({{29, "0"}, {31, "5"}});
  fake.PutFile(kFolder + "Path.Dat", "10:10:20\r\n20:20:20\r\n30:30:20\r\n");
  auto& f = Start();
  Send(m::MouseMove, 0, 700, 700);  // before the first tick: ignored
  EXPECT_TRUE(f.Timer2.Enabled());
  Tick(f);
  Send(m::MouseMove, 0, 700, 700);
  EXPECT_FALSE(f.Timer2.Enabled());
  EXPECT_TRUE(f.Timer1.Enabled());
  EXPECT_EQ(f.Timer1.Interval(), 5000u);
  EXPECT_FALSE(Ending(f));
  f.Timer1.fire();  // the quiet spell is over: movie reloaded, path again
  EXPECT_TRUE(saver::PathRunning);
  EXPECT_TRUE(f.Timer2.Enabled());
  EXPECT_EQ(saver::PathStep, 0);
}

TEST_F(Path, TwoLinesAreNoPathAndWaitingPathStartsAfterTheDelay) {
  Data({{29, "0"}});
  fake.PutFile(kFolder + "Path.Dat", "10:10:20\r\n20:20:20\r\n");
  auto& f = Start();
  EXPECT_FALSE(saver::PathPresent);
  EXPECT_FALSE(f.Timer2.Enabled());
  EXPECT_FALSE(f.Timer1.Enabled());
  ui_ = &testing_support::InstallHeadlessUi();
  saver::ResetPlaybackState();
  Data({{29, "1"}});
  fake.PutFile(kFolder + "Path.Dat", "10:10:20\r\n20:20:20\r\n30:30:1\r\n");
  auto& g = Start();
  EXPECT_FALSE(g.Timer2.Enabled());
  EXPECT_TRUE(g.Timer1.Enabled());
}

TEST_F(FullScreen, DisplayModeChoice) {
  struct Case {
    std::string line;
    int screenW, screenH;
    std::string switched;
  } cases[] = {{"1", 1024, 768, "800x600"}, {"1", 800, 600, ""}, {"0", 1024, 768, "640x480"},
               {"-1", 1024, 768, ""},       {"3", 1024, 768, ""}, {"", 1024, 768, ""}};
  for (auto& c : cases) {
    SetUp();
    fake.screenWidth = c.screenW;
    fake.screenHeight = c.screenH;
    Data({{34, c.line}});
    auto& f = Start();
    std::vector<std::string> changes;
    for (auto& l : fake.log)
      if (l.rfind("display", 0) == 0) changes.push_back(l);
    if (c.switched.empty()) {
      EXPECT_TRUE(changes.empty()) << c.line;
    } else {
      EXPECT_EQ(changes, std::vector<std::string>{"display " + c.switched + "x32"}) << c.line;
      EXPECT_EQ(f.Bounds().width, fake.screenWidth);
      EXPECT_EQ(saver::ScreenWidth, fake.screenWidth);
    }
    Send(m::KeyDown, ui::vk::Escape);
    Finish(f);
    EXPECT_EQ(fake.screenWidth, c.screenW) << c.line;
    EXPECT_EQ(fake.screenHeight, c.screenH) << c.line;
    TearDown();
  }
}

TEST_F(FullScreen, VolumeTable) {
  struct Case {
    std::string soundMode, storedVolume;
    bool muted;
    std::uint32_t duringPlay;
    bool touched;
  } cases[] = {{"0", "", false, 0, true},          {"1", "40000", true, 30000, false},
               {"2", "", false, 30000, true},      {"2", "-1", false, 30000, true},
               {"2", "0", false, 0, true},         {"7", "50000", true, 50000, true}};
  for (auto& c : cases) {
    SetUp();
    fake.AddStandardMixer(30000, c.muted);
    if (!c.storedVolume.empty())
      fake.PutFile("C:\\WINDOWS\\Ocean.ini", "[Data]\r\nPath=" + kFolder + "\r\nVolume=" + c.storedVolume + "\r\n");
    Data({{24, c.soundMode}});
    auto& f = Start();
    EXPECT_EQ(fake.MixerVolume(), c.duringPlay) << c.soundMode << "/" << c.storedVolume;
    EXPECT_EQ(fake.MixerMuted(), c.touched ? false : c.muted) << c.soundMode;
    Send(m::KeyDown, ui::vk::Escape);
    Finish(f);
    EXPECT_EQ(fake.MixerVolume(), 30000u);
    EXPECT_EQ(fake.MixerMuted(), c.touched ? false : c.muted) << c.soundMode;
    EXPECT_EQ(Count("mixer") == 0, !c.touched) << c.soundMode;
    TearDown();
  }
}

TEST_F(FullScreen, MasterVolumeWalk) {
  fake.mixerDevices = 0;
  EXPECT_EQ(saver::GetMasterVolume(), 0);
  saver::SetMasterVolume(5);
  EXPECT_EQ(Count("mixer"), 0);
  fake.mixerDevices = 1;
  fake.AddStandardMixer(1234, true);
  fake.mixerControls[1].disabled = true;
  EXPECT_EQ(saver::GetMasterVolume(), -1);
  fake.mixerControls[1].disabled = false;
  fake.mixerControls[1].uniform = true;
  fake.mixerControls[1].values = {4321};
  EXPECT_EQ(saver::GetMasterVolume(), 4321);
  saver::SetMasterVolume(65535);
  EXPECT_EQ(fake.mixerControls[1].values, std::vector<std::uint32_t>{65535});
  EXPECT_FALSE(fake.MixerMuted());
}

TEST_F(FullScreen, BadNumberShowsOneErrorAndStillPlays) {
  Data({{14, "abc"}, {24, "0"}, {34, "1"}});
  auto& f = Start();
  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_EQ(ui_->boxes[0].text, "'abc' is not a valid integer value.");
  EXPECT_FALSE(fake.screenSaverRunning);
  EXPECT_EQ(Count("display"), 0);
  EXPECT_EQ(Count("mixer"), 0);  // line 24 was never reached
  EXPECT_EQ(saver::ScreenWidth, 0);
  EXPECT_FALSE(f.ClosePending());
  EXPECT_EQ(f.ShockwaveFlash1.Movie(), kFolder + "Movie.swf");
  EXPECT_FALSE(saver::InputBusy);
}

TEST_F(FullScreen, MissingDataOrDigestMismatchClosesAtOnceTouchingNothing) {
  for (int variant = 0; variant < 2; ++variant) {
    SetUp();
    if (variant == 1) fake.PutFile(kFolder + "Data.dat", DataText({{49, "12345"}}));
    auto& f = Start();
    EXPECT_TRUE(Ending(f)) << variant;
    EXPECT_EQ(f.Left(), -1000);
    EXPECT_FALSE(fake.screenSaverRunning);
    EXPECT_TRUE(fake.windows[tray].visible);
    EXPECT_EQ(Count("display"), 0);
    EXPECT_EQ(f.ShockwaveFlash1.Movie(), "");
    EXPECT_TRUE(ui_->boxes.empty());
    Finish(f);
    EXPECT_TRUE(ui::App().Terminated());
    TearDown();
  }
}

TEST_F(FullScreen, AltF4AndLogOffAreRefusedWhilePlaying) {
  Data();
  auto& f = Start();
  EXPECT_FALSE(f.CloseQuery());
  f.Close();
  EXPECT_FALSE(ui::App().Terminated());
  Send(m::KeyDown, ui::vk::Escape);
  EXPECT_TRUE(f.CloseQuery());
}

}  // namespace
