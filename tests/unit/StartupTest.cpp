/*
 * Checks how the saver reads its command line and what its main routine then does, using a fake
 * platform and a headless UI in place of the real system. The CommandLine suite passes each
 * argument list to saver::ParseCommandLine and compares the globals SaverMode, ArgWindow and
 * ForegroundAtStart with the expected row. The MainRoutine fixture makes a tray window the
 * foreground, parses the arguments, runs saver::SaverMain, and then reads what the fake recorded:
 * mutex, wait, release and close calls, foreground changes and message boxes. Each test resets the
 * application afterwards so that no forms or UI state carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "saver/savInit.h"
#include "saver/savMain.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessUi.h"
#include "ui/Application.h"

namespace {

using testing_support::FakePlatform;

// One table row: the arguments, the mode they must select, the window handle parsed from them, and
// whether the foreground window at start must be recorded.
struct ArgCase {
  std::vector<std::string> args;
  int mode;
  platform::WindowHandle argWindow;
  bool recordsForeground;
};

class CommandLine : public ::testing::TestWithParam<ArgCase> {};

TEST_P(CommandLine, ChoosesModeAndHandles) {
  FakePlatform fake;
  // Gives ForegroundAtStart a known window to match against when a case records it.
  fake.foreground = fake.AddWindow("Progman", "Program Manager");
  const auto& c = GetParam();
  saver::ParseCommandLine(c.args);
  EXPECT_EQ(saver::SaverMode, c.mode);
  EXPECT_EQ(saver::ArgWindow, c.argWindow);
  // Rows that record nothing expect 0 here.
  EXPECT_EQ(saver::ForegroundAtStart, c.recordsForeground ? fake.foreground : 0);
}

using S = std::vector<std::string>;
// The table shows these rules. Case and a '-' or '/' prefix do not matter. Any argument starting
// with c, even "/c:4711" or "xconfig", selects settings of the foreground window. "/p" and "/a"
// give preview and password change only when a separate window argument follows, so "/p:1234",
// "/a" and "/pp 4711" fall back to full screen. A '$' prefix reads the handle as hex, so "$1267"
// gives 0x1267. A handle that does not parse, such as "abc", becomes 0. Arguments after the second
// are ignored, and an empty list gives plain settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(ArgCase{{}, saver::smSettings, 0, false},
                      ArgCase{S{"/c"}, saver::smSettingsOfForeground, 0, true},
                      ArgCase{S{"/C"}, saver::smSettingsOfForeground, 0, true},
                      ArgCase{S{"-c"}, saver::smSettingsOfForeground, 0, true},
                      ArgCase{S{"/c:4711"}, saver::smSettingsOfForeground, 0, true},
                      ArgCase{S{"xconfig"}, saver::smSettingsOfForeground, 0, true},
                      ArgCase{S{"/s"}, saver::smFullScreen, 0, true},
                      ArgCase{S{"/S"}, saver::smFullScreen, 0, true},
                      ArgCase{S{"-s"}, saver::smFullScreen, 0, true},
                      ArgCase{S{"/foo"}, saver::smFullScreen, 0, true},
                      ArgCase{S{"/p"}, saver::smFullScreen, 0, true},
                      ArgCase{S{"/p:1234"}, saver::smFullScreen, 0, true},
                      ArgCase{S{"/p", "4711"}, saver::smPreview, 4711, false},
                      ArgCase{S{"/P", "$1267"}, saver::smPreview, 0x1267, false},
                      ArgCase{S{"/p", "abc"}, saver::smPreview, 0, false},
                      ArgCase{S{"/a", "4711"}, saver::smChangePassword, 4711, false},
                      ArgCase{S{"/a:4711"}, saver::smFullScreen, 0, true},
                      ArgCase{S{"/a"}, saver::smFullScreen, 0, true},
                      ArgCase{S{""}, saver::smFullScreen, 0, true},
                      ArgCase{S{"/p", "4711", "extra", "more"}, saver::smPreview, 4711, false},
                      ArgCase{S{"/s", "junk"}, saver::smFullScreen, 0, true},
                      ArgCase{S{"/pp", "4711"}, saver::smFullScreen, 0, true}));

class MainRoutine : public ::testing::Test {
 protected:
  // The headless UI goes in before any windows are made. The tray window becomes the foreground
  // that the full-screen tests expect to be handed back.
  void SetUp() override {
    ui_ = &testing_support::InstallHeadlessUi();
    start = fake.AddWindow("Shell_TrayWnd", "");
    fake.foreground = start;
  }
  // Without this reset, forms and the main-window state from one test would be visible to the
  // next.
  void TearDown() override { ui::App().Reset(); }

  // ParseCommandLine has to come first because SaverMain takes no arguments and runs on the mode
  // the parse stored.
  int Run(const std::vector<std::string>& args) {
    saver::ParseCommandLine(args);
    return saver::SaverMain();
  }
  // Matches a whole log line, not a part of one.
  bool Logged(const std::string& line) const {
    return std::find(fake.log.begin(), fake.log.end(), line) != fake.log.end();
  }

  FakePlatform fake;
  platform::WindowHandle start = 0;
  testing_support::HeadlessBackend* ui_ = nullptr;
};

TEST_F(MainRoutine, FullScreenTakesMutexRunsGuardAndRestores) {
  std::vector<bool> createdAndClosed;
  // The expected order shows the mutex created as owned, then opened a second time as the guard,
  // waited on for 10000, released and closed, in that order.
  EXPECT_EQ(Run({"/s"}), 0);
  // Owned mutex kept, guard handle waited on, released once and closed.
  std::vector<std::string> expected = {"mutex SSaverSaverMutex owned", "mutex SSaverSaverMutex exists",
                                       "wait 10000", "release SSaverSaverMutex", "close SSaverSaverMutex"};
  // rfind(prefix, 0) == 0 is a starts-with test. It keeps only the synchronisation entries, so
  // other logging does not break the comparison.
  std::vector<std::string> sync;
  for (auto& l : fake.log)
    if (l.rfind("mutex", 0) == 0 || l.rfind("wait", 0) == 0 || l.rfind("release", 0) == 0 ||
        l.rfind("close", 0) == 0)
      sync.push_back(l);
  EXPECT_EQ(sync, expected);
  // The second handle is closed, which leaves only the owned mutex open.
  EXPECT_EQ(fake.OpenHandleCount(), 1);  // the owned one lives until the process ends
  EXPECT_EQ(fake.foregroundCalls, std::vector<platform::WindowHandle>{start});
  // After the run the main window is shown with Restore.
  EXPECT_EQ(ui::App().AppWindowShow(), platform::ShowCommand::Restore);
}

TEST_F(MainRoutine, SecondFullScreenEndsQuietlyButRestoresForeground) {
  // With the mutex already held, the second instance must not wait, make forms or show boxes, yet
  // it still returns the foreground.
  fake.mutexesHeldElsewhere.insert("SSaverSaverMutex");
  EXPECT_EQ(Run({"/s"}), 0);
  EXPECT_FALSE(Logged("wait 10000"));
  EXPECT_TRUE(ui::App().Forms().empty());
  EXPECT_EQ(fake.foregroundCalls, std::vector<platform::WindowHandle>{start});
  EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(MainRoutine, GuardWithOwnedD97WindowBringsOwnerForwardAndEnds) {
  auto owner = fake.AddWindow("OwnerClass", "Owner");
  // An owned TD97 window titled D97 makes the saver bring its owner forward first, then return the
  // foreground to the tray window.
  fake.AddWindow("TD97", "D97", owner);
  EXPECT_EQ(Run({"/s"}), 0);
  EXPECT_EQ(fake.foregroundCalls, (std::vector<platform::WindowHandle>{owner, start}));
}

TEST_F(MainRoutine, GuardIgnoresD97WithoutOwnerOrWithOtherTitle) {
  // A D97 window with no owner, or an owned TD97 window with another title, does not end the
  // guard, so the release still happens.
  fake.AddWindow("TD97", "D97");
  fake.AddWindow("TD97", "Other", fake.AddWindow("OwnerClass", "Owner"));
  EXPECT_EQ(Run({"/s"}), 0);
  EXPECT_TRUE(Logged("release SSaverSaverMutex"));
}

TEST_F(MainRoutine, GuardTimeoutEndsWithoutWindow) {
  // When the wait times out there is no release, but the foreground is still handed back.
  fake.waitTimesOut = true;
  EXPECT_EQ(Run({"/s"}), 0);
  EXPECT_FALSE(Logged("release SSaverSaverMutex"));
  EXPECT_EQ(fake.foregroundCalls, std::vector<platform::WindowHandle>{start});
}

TEST_F(MainRoutine, PreviewAndPasswordWithoutWindowDoNothing) {
  // "abc" and "0" both leave the handle at 0. The log is cleared on each pass so the second case
  // is judged only on its own calls, and it must log nothing at all.
  for (auto args : {S{"/p", "abc"}, S{"/a", "0"}}) {
    fake.log.clear();
    EXPECT_EQ(Run(args), 0);
    EXPECT_TRUE(fake.log.empty()) << args[0];
    EXPECT_TRUE(fake.foregroundCalls.empty());
  }
}

TEST_F(MainRoutine, PreviewTakesTheMutexAndYieldsToARunningSaver) {
  EXPECT_EQ(Run({"/p", "4711"}), 0);
  EXPECT_TRUE(Logged("mutex SSaverSaverMutex owned"));
  fake.log.clear();
  // Once another process holds the mutex, preview still asks to own it and the fake reports that
  // it already exists.
  fake.mutexesHeldElsewhere.insert("SSaverSaverMutex");
  EXPECT_EQ(Run({"/p", "4711"}), 0);
  EXPECT_TRUE(Logged("mutex SSaverSaverMutex owned exists"));
}

TEST_F(MainRoutine, SettingsTakeNoMutex) {
  // The mutex is held elsewhere, yet settings neither try to own it nor change the foreground.
  fake.mutexesHeldElsewhere.insert("SSaverSaverMutex");
  EXPECT_EQ(Run({"/c"}), 0);
  EXPECT_FALSE(Logged("mutex SSaverSaverMutex owned"));
  EXPECT_TRUE(fake.foregroundCalls.empty());
}

}  // namespace
