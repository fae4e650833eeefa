/*
 * Tests the uninstaller in a fake install folder that holds program files, shortcuts, a Run
 * registry value, a shared profile setting and an UNINSTALL.INI log. The log lists what to remove,
 * by section and numbered key. The fixture's Run sets the reply to the uninstall question, starts
 * setup::SetupMain from the uninstaller's own path, takes the main form, fires Timer, processes
 * messages and then fires Timer1. That reproduces the order in which the form's two stages run.
 * The tests check what is removed and what is kept, the order of the steps and their progress
 * values, how gaps in the key numbering are read, the cases with no log or a "No" reply, a tray
 * program that is in use, and the form's layout.
 */
#include <gtest/gtest.h>

#include "setup/Roles.h"
#include "setup/Uninstall.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessUi.h"
#include "ui/Application.h"

namespace {

using testing_support::FakePlatform;
using S = std::vector<std::string>;

// An install folder as the install left it, and the uninstaller started from it.
class Uninstaller : public ::testing::Test {
 protected:
  FakePlatform fake;
  testing_support::HeadlessBackend* ui = nullptr;
  // The install folder, which is also where the uninstaller runs from, so its log lives there too.
  const std::string dest = "C:\\Savers\\Aquarium";
  const std::string logPath = dest + "\\UNINSTALL.INI";
  const std::string group = "C:\\Users\\User\\Start Menu\\Programs\\Aquarium screen saver";
  const std::string desktopLink = "C:\\Users\\User\\Desktop\\Aquarium screen saver.lnk";
  const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

  void SetUp() override {
    ui = &testing_support::InstallHeadlessUi();
    // The module path and current folder both point into dest, which is where the form gets its
    // LogFolder.
    fake.moduleFileName = dest + "\\Uninstall.exe";
    fake.currentFolder = dest;
    fake.PutFile(dest + "\\Uninstall.exe", "setup program");
    for (const char* n : {"Saver.exe", "Movie.swf", "TaskTray.exe", "Data.dat"}) fake.PutFile(dest + "\\" + n, n);
    fake.PutFile("C:\\WINDOWS\\Aquarium.scr", "saver");
    fake.PutFile(group + "\\Uninstall.lnk", "link");
    fake.PutFile(group + "\\Aquarium screen saver.lnk", "link");
    fake.PutFile(desktopLink, "link");
    fake.RegCreateKey(platform::RegRoot::CurrentUser, run);
    fake.RegWrite(platform::RegRoot::CurrentUser, run, "Aquarium screen saver", platform::RegString("\"x\""));
    fake.RegWrite(platform::RegRoot::CurrentUser, run, "Other", platform::RegString("other"));
    // A setting other programs also read; the INIFILE section names this file and section, yet the
    // first test expects the value to survive.
    fake.WriteProfileString("GlintrexSaver.ini", "AquaSection", "DataPath", dest);
    // FILE1 is a full path outside dest. The other FILE values are bare names that the first test
    // expects to be removed from dest.
    Log("FILES", "FILE1", "C:\\WINDOWS\\Aquarium.scr");
    Log("FILES", "FILE3", "Saver.exe");
    Log("FILES", "FILE4", "Movie.swf");
    Log("FILES", "FILE5", "TaskTray.exe");
    Log("FILES", "FILE6", "Data.dat");
    Log("SHORTCUTS", "SHORTCUT2", group + "\\Aquarium screen saver.lnk");
    Log("SHORTCUTS", "SHORTCUT3", group + "\\Uninstall.lnk");
    // The DESKTOP value is only a file name, and the first test expects the link of that name in
    // the user's desktop folder to be removed.
    Log("DESKTOP", "SHORTCUT4", "Aquarium screen saver.lnk");
    Log("REGISTRY", "KEY1", "Aquarium screen saver");
    // dest is listed but stays because Uninstall.exe is still in it. The group folder is removed
    // once its links are gone.
    Log("DIRECTORIES", "DIRECTORY1", dest);
    Log("DIRECTORIES", "DIRECTORY2", group);
    Log("INIFILE", "CFGFILE", "GlintrexSaver.ini");
    Log("INIFILE", "SECTION", "AquaSection");
  }
  void TearDown() override { ui::App().Reset(); }
  void Log(const std::string& section, const std::string& key, const std::string& value) {
    fake.WriteProfileString(logPath, section, key, value);
  }
  // Starts the uninstaller, answers the question, and runs both timers.
  setup::TfrmUninstall* Run(int answer = ui::mb::IdYes) {
    // Only the uninstall question gets the chosen reply; every other box is answered with IdOk.
    ui->answerBox = [answer](const auto& b) {
      return b.text == setup::kUninstallQuestion ? answer : ui::mb::IdOk;
    };
    EXPECT_EQ(setup::SetupMain(dest + "\\Uninstall.exe", S{}), 0);
    auto* f = dynamic_cast<setup::TfrmUninstall*>(ui::App().MainForm());
    // Null when the main form is not the uninstall form; the no-log case below allows for this.
    if (!f) return nullptr;
    // Each timer fires only if the form enabled it, as a real timer would. ProcessMessages between
    // the two lets the work queued by the first stage run before the second.
    if (f->Timer.Enabled()) f->Timer.fire();
    ui->ProcessMessages();
    if (f->Timer1.Enabled()) f->Timer1.fire();
    return f;
  }
  // Texts of the message boxes in the order they were shown.
  S Boxes() const {
    S t;
    for (const auto& b : ui->boxes) t.push_back(b.text);
    return t;
  }
};

TEST_F(Uninstaller, RemovesWhatTheLogNamesAndKeepsWhatItMust) {
  // Letter.doc is never named in the log. Locked.txt is named, but its read-only flag must make
  // the uninstaller leave it in place.
  fake.PutFile(dest + "\\Letter.doc", "the user's own");
  fake.PutFile(dest + "\\Locked.txt", "read-only");
  Log("FILES", "FILE17", "Locked.txt");
  fake.files[fake.Key(dest + "\\Locked.txt")].attributes |= platform::attr::ReadOnly;
  auto* f = Run();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ui::App().Title(), "Glintrex Saver Un-Install");
  // The question is the only box shown: there are no error boxes for the read-only file or for the
  // folder that stays.
  EXPECT_EQ(Boxes(), S{setup::kUninstallQuestion});
  EXPECT_TRUE(ui::App().Terminated());
  for (const std::string& gone : S{"C:\\WINDOWS\\Aquarium.scr", dest + "\\Saver.exe", dest + "\\Movie.swf",
                                  dest + "\\TaskTray.exe", dest + "\\Data.dat", group + "\\Uninstall.lnk",
                                  group + "\\Aquarium screen saver.lnk", desktopLink, logPath})
    EXPECT_FALSE(fake.HasFile(gone)) << gone;
  EXPECT_FALSE(fake.HasFolder(group));
  EXPECT_FALSE(fake.RegRead(platform::RegRoot::CurrentUser, run, "Aquarium screen saver"));
  // What stays: the running program and so its folder, the other Run value,
  // the shared settings section, a read-only file and a file the log never named.
  EXPECT_TRUE(fake.HasFile(dest + "\\Uninstall.exe"));
  EXPECT_TRUE(fake.HasFolder(dest));
  EXPECT_TRUE(fake.RegRead(platform::RegRoot::CurrentUser, run, "Other"));
  EXPECT_EQ(fake.ReadProfileString("GlintrexSaver.ini", "AquaSection", "DataPath", ""), dest);
  EXPECT_TRUE(fake.HasFile(dest + "\\Locked.txt"));
  EXPECT_TRUE(fake.HasFile(dest + "\\Letter.doc"));
}

TEST_F(Uninstaller, StepsRunInOrderWithTheirProgress) {
  // Adds a progress line to the fake's own log each time the gauge's Range changes, so progress
  // lands between the platform calls it came before or after.
  ui->onChange = [&](ui::Control& c, ui::Prop p) {
    if (p == ui::Prop::Range && c.Name == "gProgress")
      fake.log.push_back("progress " + std::to_string(static_cast<ui::Gauge&>(c).PercentDone()));
  };
  // Clears what the fixture's setup wrote, so only the uninstall's calls are counted.
  fake.log.clear();
  Run();
  S seen;
  // Profile reads are skipped, and a run of entries of the same kind collapses to one. Progress
  // entries keep their full text so the percent can be compared.
  for (const auto& l : fake.log) {
    std::string kind = l.substr(0, l.find(' '));
    if (kind == "profile") continue;
    if (seen.empty() || seen.back() != kind) seen.push_back(kind);
    if (kind == "progress") seen.back() = l;
  }
  // The tray program's file waits a second before it is tried again.
  EXPECT_EQ(seen, (S{"progress 20", "delete", "sleep", "delete", "progress 40", "delete", "progress 60", "regdelete", "progress 80",
                     "rmdir", "progress 100", "delete"}));
}

TEST_F(Uninstaller, LogNumbersWithGapsNoneValuesAndBeyondTheLast) {
  // Starts a fresh log without the fixture's entries, so only the keys below are there.
  fake.DeleteFile(logPath);
  for (const char* n : {"A.txt", "B.txt", "C.txt", "D.txt", "NONE"}) fake.PutFile(dest + "\\" + n, n);
  Log("FILES", "FILE1", "A.txt");
  Log("FILES", "FILE3", "B.txt");
  Log("FILES", "FILE40", "C.txt");
  Log("FILES", "FILE2", "NONE");
  // FILE2's value is NONE, and the file named NONE stays. FILE1, FILE3 and FILE40 are removed
  // despite the gaps, while FILE1000 is never looked up, so no log line mentions it.
  Log("FILES", "FILE1000", "D.txt");
  Log("DIRECTORIES", "DIRECTORY1", dest);
  fake.log.clear();
  Run();
  EXPECT_FALSE(fake.HasFile(dest + "\\A.txt"));
  EXPECT_FALSE(fake.HasFile(dest + "\\B.txt"));
  EXPECT_FALSE(fake.HasFile(dest + "\\C.txt"));
  EXPECT_TRUE(fake.HasFile(dest + "\\D.txt"));
  EXPECT_TRUE(fake.HasFile(dest + "\\NONE"));
  for (const auto& l : fake.log) EXPECT_EQ(l.find("FILE1000"), std::string::npos) << l;
  // This log has no DESKTOP section, so the desktop link stays.
  EXPECT_TRUE(fake.HasFile(desktopLink));
}

TEST_F(Uninstaller, WithoutLogOrAnsweredNoNothingIsRemoved) {
  struct Case {
    bool log;
    int answer;
    S boxes;
  };
  // Either a "No" reply to the question, or no log at all, which shows only the no-log text. In
  // both cases the application ends, only profile calls are logged and Saver.exe stays.
  for (const Case& c : {Case{true, ui::mb::IdNo, S{setup::kUninstallQuestion}},
                        Case{false, ui::mb::IdYes, S{setup::kNoLogText}}}) {
    // Each case starts with a new application and a new backend, so boxes and forms from the first
    // case do not count in the second.
    ui::App().Reset();
    ui = &testing_support::InstallHeadlessUi();
    if (!c.log) fake.files.erase(fake.Key(logPath));
    fake.log.clear();
    auto* f = Run(c.answer);
    if (f) ui->ProcessMessages();
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_TRUE(ui::App().Terminated());
    for (const auto& l : fake.log) EXPECT_TRUE(l.rfind("profile", 0) == 0) << l;
    EXPECT_TRUE(fake.HasFile(dest + "\\Saver.exe"));
  }
}

TEST_F(Uninstaller, TrayProgramInUseIsReportedAndTriedAgain) {
  struct Case {
    std::string logged;
    bool endedByUser;
  };
  // The second case logs a full path elsewhere with different letter case. It must still be
  // treated as the tray program and reported while in use.
  for (const Case& c : {Case{"TaskTray.exe", true}, Case{"C:\\Elsewhere\\tasktray.EXE", false}}) {
    ui::App().Reset();
    ui = &testing_support::InstallHeadlessUi();
    // Replaces the fixture's log with an empty one, so FILE5 is its only entry.
    fake.PutFile(logPath, "");
    Log("FILES", "FILE5", c.logged);
    fake.PutFile(c.logged == "TaskTray.exe" ? dest + "\\TaskTray.exe" : c.logged, "running");
    const std::string key = fake.Key(c.logged);
    fake.files[key].attributes |= platform::attr::ReadOnly;  // held open by the running program
    ui->answerBox = [&](const auto& b) {
      // The user ends the tray program while the message is up.
      if (c.endedByUser && b.text == setup::kTrayInUseText) fake.files[key].attributes = platform::attr::Archive;
      return b.text == setup::kUninstallQuestion ? ui::mb::IdYes : ui::mb::IdOk;
    };
    setup::SetupMain(dest + "\\Uninstall.exe", S{});
    auto& f = static_cast<setup::TfrmUninstall&>(*ui::App().MainForm());
    // Only the first stage runs here, so the checks see the state just before Timer1.
    f.Timer.fire();
    EXPECT_EQ(Boxes(), (S{setup::kUninstallQuestion, setup::kTrayInUseText}));
    EXPECT_EQ(ui->boxes[1].caption, "Information");
    EXPECT_EQ(fake.HasFile(c.logged), !c.endedByUser);
    // The box took the activation away and gave it back: no second question.
    f.FormActivate();
    EXPECT_EQ(ui->boxes.size(), 2u);
    EXPECT_TRUE(f.Timer1.Enabled());
    EXPECT_FALSE(f.Timer.Enabled());
  }
}

TEST_F(Uninstaller, WindowIsABorderlessCentredGauge) {
  ui->answerBox = [](const auto&) { return ui::mb::IdNo; };
  // Made directly without SetupMain, so neither timer has run. Any box is answered No.
  auto& f = ui::App().CreateForm<setup::TfrmUninstall>();
  EXPECT_EQ(f.GetBorderStyle(), ui::BorderStyle::None);
  EXPECT_EQ(f.Width(), 309);
  // Centred on a 1024-wide screen: 512 - 154 = 358, with integer division of 309 by 2.
  EXPECT_EQ(f.Left(), 1024 / 2 - 309 / 2);
  EXPECT_EQ(f.gProgress.Max(), 10);
  EXPECT_EQ(f.gProgress.Width(), 300);
  EXPECT_EQ(f.LogFolder, dest);
  EXPECT_FALSE(f.Timer.Enabled());
  EXPECT_FALSE(f.Timer1.Enabled());
}

}  // namespace
