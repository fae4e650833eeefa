/*
 * Tests the screen saver setup program end to end. Small pure helpers are checked directly:
 * choosing the role from the program name and argument, applying Install.dat lines to the wizard
 * texts, proposing the folder, comparing versions and checking names. The Wizard fixture seeds a
 * FakePlatform package folder and a Program Files registry value, and each test adds Install.dat,
 * After.txt or Extras.txt before calling Open. Open's Show runs the whole install at once when
 * every page is off. Assertions then read the fake's files, profile strings, registry, call log
 * and the headless message boxes, and TearDown resets the application between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "setup/InstallLog.h"
#include "setup/Pictures.h"
#include "setup/Package.h"
#include "setup/Roles.h"
#include "setup/main.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessUi.h"
#include "ui/Application.h"

namespace {

using testing_support::FakePlatform;
using S = std::vector<std::string>;

// One ChooseRole input, the full program path and the argument list, together with the role it
// must yield.
struct RoleCase {
  std::string program;
  S args;
  setup::Role role;
};

class RoleChoice : public ::testing::TestWithParam<RoleCase> {};

TEST_P(RoleChoice, ByFileNameAndArgument) {
  const auto& c = GetParam();
  EXPECT_EQ(setup::ChooseRole(c.program, c.args), c.role);
}

// The file name matches in any letter case, even on a drive-relative path, but the argument must
// match exactly, and extra arguments after it are allowed. A lower-case, upper-case, missing or
// lengthened argument is refused. Uninstall needs no argument. The name must be the last path part
// with no further extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoleChoice,
    ::testing::Values(RoleCase{"C:\\Pkg\\INSTALL.EXE", S{"QnbmxPoregze"}, setup::Role::Install},
                      RoleCase{"C:\\Pkg\\install.Exe", S{"QnbmxPoregze"}, setup::Role::Install},
                      RoleCase{"C:INSTALL.EXE", S{"QnbmxPoregze", "more"}, setup::Role::Install},
                      RoleCase{"C:\\Pkg\\INSTALL.EXE", S{"qnbmxporegze"}, setup::Role::Refused},
                      RoleCase{"C:\\Pkg\\INSTALL.EXE", S{"QNBMXPOREGZE"}, setup::Role::Refused},
                      RoleCase{"C:\\Pkg\\INSTALL.EXE", S{}, setup::Role::Refused},
                      RoleCase{"C:\\Pkg\\INSTALL.EXE", S{"QnbmxPoregze2"}, setup::Role::Refused},
                      RoleCase{"D:\\Savers\\Uninstall.exe", S{}, setup::Role::Uninstall},
                      RoleCase{"D:\\Savers\\UNINSTALL.EXE", S{"x"}, setup::Role::Uninstall},
                      RoleCase{"C:\\INSTALL.EXE\\setup.exe", S{"QnbmxPoregze"}, setup::Role::Refused},
                      RoleCase{"C:\\Pkg\\INSTALL.EXE.bak", S{"QnbmxPoregze"}, setup::Role::Refused}));

// The tray hint line exactly as the template holds it, with the placeholder still in it.
const std::string kTemplateTray =
    "To activate the {Project Name} screen saver just click on its tray icon, right clicking the tray icon will "
    "bring up a menu of options.";

// Fourteen lines, one for each setting. Lines that equal their template text either get the
// project name substituted or leave the built-in text in place.
TEST(WizardSettings, LinesEqualToTemplatesKeepTheBuiltInTexts) {
  S lines{"Setup",
          "{Project Name} screen saver installation",
          setup::kWelcomeText,
          "This program will install the {Project Name} screen saver onto your system.",
          setup::kFolderText,
          setup::kFolderPrompt,
          "The {Project Name} screen saver has been installed successfully.",
          kTemplateTray,
          "True",
          "True",
          "True",
          "{Project Name} screen saver installation",
          "{Project Name} screen saver installation",
          "D:\\Savers\\"};
  // Both tray variants run, because a template-equal tray line must not create a hint when
  // DefaultTexts gave none (TrayHint stays empty for tray == false).
  for (bool tray : {false, true}) {
    setup::WizardTexts t = setup::DefaultTexts("Aquarium", tray);
    const setup::WizardTexts before = t;
    setup::ApplyWizardSettings(lines, t);
    EXPECT_EQ(t.Caption, "Setup");
    EXPECT_EQ(t.WelcomeHeading, "Aquarium screen saver installation");
    EXPECT_EQ(t.InstallText, "This program will install the Aquarium screen saver onto your system.");
    EXPECT_EQ(t.SuccessText, "The Aquarium screen saver has been installed successfully.");
    EXPECT_EQ(t.TrayHint, before.TrayHint);
    EXPECT_EQ(t.TrayHint.empty(), !tray);
    EXPECT_EQ(t.FinishHeading, before.FinishHeading);
    EXPECT_TRUE(t.ShowWelcome && t.ShowFolder && t.ShowFinish);
    EXPECT_EQ(t.DefaultFolder, "D:\\Savers\\");
  }
}

// A line that differs from its template is taken verbatim, placeholder included. An empty line
// yields empty text. A flag is on only for the exact word "True". A file of twelve lines leaves
// the finish heading and the default folder empty.
TEST(WizardSettings, DifferingLinesAreTakenUnchangedAndShortFilesSwitchPagesOff) {
  setup::WizardTexts t = setup::DefaultTexts("Aquarium", true);
  setup::ApplyWizardSettings(S{"My Setup", "Welcome to {Project Name}", "", "", "", "", "", "", "true", "True",
                               "False", "Folder {Project Name}"},
                             t);
  EXPECT_EQ(t.Caption, "My Setup");
  EXPECT_EQ(t.WelcomeHeading, "Welcome to {Project Name}");
  EXPECT_EQ(t.WelcomeText, "");
  EXPECT_EQ(t.TrayHint, "");
  EXPECT_FALSE(t.ShowWelcome);  // flags are exact words
  EXPECT_TRUE(t.ShowFolder);
  EXPECT_FALSE(t.ShowFinish);
  EXPECT_EQ(t.FolderHeading, "Folder {Project Name}");
  EXPECT_EQ(t.FinishHeading, "");  // line 13 missing
  EXPECT_EQ(t.DefaultFolder, "");

  // With only eight lines the three flag lines are absent, so every page is switched off.
  setup::WizardTexts eight = setup::DefaultTexts("Aquarium", false);
  setup::ApplyWizardSettings(S(8, "x"), eight);
  EXPECT_FALSE(eight.ShowWelcome || eight.ShowFolder || eight.ShowFinish);
}

// ProposeFolder inputs (the Install.dat default folder and the Program Files path) with the folder
// the field should show.
struct FolderCase {
  std::string defaultFolder, programFiles, expected;
};
class FolderProposal : public ::testing::TestWithParam<FolderCase> {};
TEST_P(FolderProposal, FollowsDefaultFolder) {
  const auto& c = GetParam();
  EXPECT_EQ(setup::ProposeFolder(c.defaultFolder, c.programFiles, "Aquarium"), c.expected);
}
// A leading "$P$" is replaced by Program Files, and only in that letter case. One trailing
// backslash is dropped, so "\\\\" keeps one. An empty default builds Program
// Files\\Aquarium\\Screen Saver without doubling a backslash after "C:\\". An empty Program Files
// leaves a leading backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderProposal,
    ::testing::Values(FolderCase{"$P$\\Savers\\", "C:\\Program Files", "C:\\Program Files\\Savers"},
                      FolderCase{"$P$\\Savers", "C:\\Program Files", "C:\\Program Files\\Savers"},
                      FolderCase{"D:\\Savers\\", "C:\\Program Files", "D:\\Savers"},
                      FolderCase{"D:\\Savers\\\\", "C:\\Program Files", "D:\\Savers\\"},
                      FolderCase{"", "C:\\Program Files", "C:\\Program Files\\Aquarium\\Screen Saver"},
                      FolderCase{"", "C:\\", "C:\\Aquarium\\Screen Saver"},
                      FolderCase{"", "", "\\Aquarium\\Screen Saver"},
                      FolderCase{"$P$", "C:\\Program Files\\", "C:\\Program Files"},
                      FolderCase{"$p$\\X", "C:\\Program Files", "$p$\\X"}));

// IsNewer(a, b) is true only when a is strictly greater, comparing the parts numerically from the
// first. 10 beats 9.0.115, 12 beats 2, equal versions give false, and the last part decides when
// the first three tie.
TEST(Versions, ComparePartByPart) {
  using V = platform::FileVersion;
  EXPECT_FALSE(setup::IsNewer(V{4, 0, 2, 0}, V{5, 0, 30, 0}));
  EXPECT_TRUE(setup::IsNewer(V{4, 0, 12, 0}, V{4, 0, 2, 0}));
  EXPECT_FALSE(setup::IsNewer(V{4, 0, 2, 0}, V{4, 0, 2, 0}));
  EXPECT_TRUE(setup::IsNewer(V{10, 0, 0, 0}, V{9, 0, 115, 0}));
  EXPECT_FALSE(setup::IsNewer(V{9, 0, 115, 0}, V{10, 0, 0, 0}));
  EXPECT_TRUE(setup::IsNewer(V{9, 0, 115, 1}, V{9, 0, 115, 0}));
}

// Spaces, digits, non-ASCII letters and inner dots pass. Empty names, dot-only names, path
// separators, drive colons, wildcards, pipes and quotes fail.
TEST(Names, PlainNamesOnly) {
  for (const char* ok : {"Aquarium", "Fish Tank 2", "Ünïcode", "a.b"}) EXPECT_TRUE(setup::IsPlainName(ok)) << ok;
  for (const char* bad : {"", ".", "..", "..\\x", "a/b", "C:x", "a*b", "a?b", "a|b", "a\"b"})
    EXPECT_FALSE(setup::IsPlainName(bad)) << bad;
}

// The wizard on the fake platform and the headless ui.
class Wizard : public ::testing::Test {
 protected:
  // The fake file system, registry, profile files and call log that every wizard test inspects.
  FakePlatform fake;
  // Fetched again from InstallHeadlessUi whenever a test resets the application.
  testing_support::HeadlessBackend* ui = nullptr;
  const std::string pkg = "C:\\Pkg\\";
  const std::string dest = "C:\\Program Files\\Aquarium\\Screen Saver";
  // The install log is a profile file in the destination; Log reads its keys.
  const std::string logPath = dest + "\\UNINSTALL.INI";
  const std::string programs = "C:\\Users\\User\\Start Menu\\Programs";
  const std::string group = programs + "\\Aquarium screen saver";

  // The module name makes the role Install. Data.dat's first line gives the project name and its
  // second the section used in the shared ini file. ProgramFilesDir is the base for the proposed
  // destination.
  void SetUp() override {
    ui = &testing_support::InstallHeadlessUi();
    fake.moduleFileName = pkg + "INSTALL.EXE";
    fake.PutFile(pkg + "INSTALL.EXE", "setup program");
    fake.PutFile(pkg + "Data.dat", "Aquarium\r\nAquaSection\r\n");
    fake.PutFolder("C:\\Program Files");
    fake.RegCreateKey(platform::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    fake.RegWrite(platform::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                  platform::RegString("C:\\Program Files"));
  }
  // Resetting the application drops the main form, so the next Open builds a fresh TfrmInstall.
  void TearDown() override { ui::App().Reset(); }

  // Package file contents are "bytes of <name>", so a copied file can be traced back to its
  // source.
  void PutPackage(const S& names) {
    for (const auto& n : names) fake.PutFile(pkg + n, "bytes of " + n);
  }
  // After.txt lines, as the tests use them: action number, tray flag, desktop flag, start menu
  // flag, then a file to open after install.
  void PutAfter(const std::string& text) { fake.PutFile(pkg + "After.txt", text); }
  // Install.dat with the template texts and the given page flags.
  void PutWizardSettings(bool welcome, bool folder, bool finish, const std::string& defaultFolder = "") {
    auto flag = [](bool b) { return std::string(b ? "True" : "False"); };
    fake.PutFile(pkg + "Install.dat", "Setup\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + flag(welcome) + "\r\n" + flag(folder) +
                                          "\r\n" + flag(finish) + "\r\n\r\n\r\n" + defaultFolder + "\r\n");
  }
  // With every page off, Show runs the install and finish steps before it returns, so tests assert
  // right after Open.
  setup::TfrmInstall& Open() {
    auto& f = ui::App().CreateForm<setup::TfrmInstall>();
    f.Show();
    return f;
  }
  // "NONE" marks a key that was never written, since an empty value is a possible logged value.
  std::string Log(const std::string& section, const std::string& key) {
    return fake.ReadProfileString(logPath, section, key, "NONE");
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> t;
    for (const auto& b : ui->boxes) t.push_back(b.text);
    return t;
  }
  // Filters the fake's call log by prefix, such as "copy", "profile" or "screensaveactive".
  std::vector<std::string> LogLines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : fake.log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

// The log is cleared first so that an empty log proves the refused run made no platform calls.
// SetupMain returns 0 and creates no main form, and Data.dat stays because no package cleanup
// runs.
TEST_F(Wizard, RefusedRoleShowsTheBoxAndTouchesNothing) {
  fake.log.clear();
  EXPECT_EQ(setup::SetupMain(pkg + "INSTALL.EXE", S{"qnbmxporegze"}), 0);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, "Error : Glintrex System File.");
  EXPECT_EQ(ui->boxes[0].caption, "Information");
  EXPECT_EQ(ui->boxes[0].flags, ui::mb::Ok | ui::mb::IconInformation);
  EXPECT_EQ(ui::App().MainForm(), nullptr);
  EXPECT_TRUE(fake.log.empty());
  EXPECT_TRUE(fake.HasFile(pkg + "Data.dat"));
}

// No Install.dat, so the built-in texts apply. TaskTray.exe in the package makes the success text
// carry the tray hint.
TEST_F(Wizard, WelcomePageWithDefaults) {
  PutPackage({"TaskTray.exe"});
  setup::SetupMain(pkg + "INSTALL.EXE", S{"QnbmxPoregze"});
  auto* form = dynamic_cast<setup::TfrmInstall*>(ui::App().MainForm());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ui::App().Title(), "Setup");
  EXPECT_EQ(form->Notebook.ActivePage(), "P1");
  EXPECT_EQ(form->lbl_caption.Caption(), "Aquarium screen saver installation");
  EXPECT_EQ(form->lblInfo2.Caption(), "This program will install the Aquarium screen saver onto your system.");
  EXPECT_NE(form->lblSuccess2.Caption().find("To activate the Aquarium screen saver just click"), std::string::npos);
  EXPECT_EQ(form->edt_filename.Caption(), dest);
  // The headless screen is 1024 wide, so a centred form sits at 512 minus half its width.
  EXPECT_EQ(form->Left(), 1024 / 2 - form->Width() / 2);
  EXPECT_FALSE(form->btn_back.Enabled());
  EXPECT_TRUE(form->btn_next.Enabled());
  EXPECT_FALSE(fake.HasFolder(dest));
  // The page texts are longer than a line.
  for (ui::Label* l : {&form->lbl_caption, &form->lblInfo1, &form->lblInfo2, &form->Label7, &form->lblSuccess1,
                       &form->lblSuccess2})
    EXPECT_TRUE(l->WordWrap) << l->Name;
}

// P1 is the welcome page and P4 the folder page. Back is disabled on P1, and calling its handler
// directly there changes nothing.
TEST_F(Wizard, BackAndNextMoveBetweenWelcomeAndFolderPages) {
  auto& f = Open();
  f.btn_backClick();  // nothing on the welcome page
  EXPECT_EQ(f.Notebook.ActivePage(), "P1");
  f.btn_next.Click();
  EXPECT_EQ(f.Notebook.ActivePage(), "P4");
  EXPECT_TRUE(f.btn_back.Enabled());
  f.btn_back.Click();
  EXPECT_EQ(f.Notebook.ActivePage(), "P1");
  EXPECT_FALSE(f.btn_back.Enabled());
  EXPECT_FALSE(fake.HasFolder(dest));
}

// Next is the focused control, so Return presses it. Alt+B and Alt+N act as Back and Next.
TEST_F(Wizard, KeyboardDrivesThePages) {
  auto& f = Open();
  ui->ProcessMessages();
  ASSERT_EQ(f.ActiveControl(), &f.btn_next);
  ui->Key(ui::vk::Return);
  ui->ProcessMessages();
  EXPECT_EQ(f.Notebook.ActivePage(), "P4");
  ui->Key('B', ui::ssAlt);
  ui->ProcessMessages();
  EXPECT_EQ(f.Notebook.ActivePage(), "P1");
  ui->Key('N', ui::ssAlt);
  ui->Key(ui::vk::Escape);  // no cancel button: Esc does nothing
  ui->ProcessMessages();
  EXPECT_EQ(f.Notebook.ActivePage(), "P4");
  EXPECT_FALSE(ui::App().Terminated());
  EXPECT_FALSE(fake.HasFolder(dest));
}

// Each case needs a fresh form, so the application and the UI are reset inside the loop. The field
// starts as the default folder without its trailing backslash.
TEST_F(Wizard, FolderPickerStartsAtProgramFilesAndAddsTheProjectLevels) {
  struct Case {
    std::optional<std::string> picked;
    std::string field;
  };
  // The picker always starts at the registry's Program Files, whatever the field holds. A picked
  // folder gets "\\Aquarium\\Screen Saver" appended without doubling the backslash after "C:\\". A
  // cancelled picker leaves the field unchanged.
  for (const Case& c : {Case{"C:\\", "C:\\Aquarium\\Screen Saver"}, Case{"D:\\Apps", "D:\\Apps\\Aquarium\\Screen Saver"},
                        Case{std::nullopt, "D:\\Savers"}}) {
    ui::App().Reset();
    ui = &testing_support::InstallHeadlessUi();
    PutWizardSettings(true, true, true, "D:\\Savers\\");
    fake.PutFolder("D:\\Apps");
    fake.pickerStarts.clear();
    fake.pickedFolder = c.picked;
    auto& f = Open();
    EXPECT_EQ(f.edt_filename.Caption(), "D:\\Savers");
    f.btn_filename.Click();
    EXPECT_EQ(fake.pickerStarts, S{"C:\\Program Files"});
    EXPECT_EQ(f.edt_filename.Caption(), c.field);
  }
}

TEST_F(Wizard, CancelAnsweredYesInstallsNothingAndEmptiesOnlyPackageFiles) {
  PutPackage({"Movie.swf", "Aquarium.scr", "Install1.bmp"});
  fake.PutFile(pkg + "Letter.doc", "the user's own");
  // No comes first so the form survives. Yes then ends the application and deletes the package
  // files.
  for (int answer : {ui::mb::IdNo, ui::mb::IdYes}) {
    ui->answerBox = [answer](const auto&) { return answer; };
    // After a No answer the same main form is reused instead of opening a second one.
    auto& f = ui::App().MainForm() ? static_cast<setup::TfrmInstall&>(*ui::App().MainForm()) : Open();
    f.btn_cancel.Click();
    EXPECT_EQ(ui->boxes.back().text, "Are you sure you want to abort the installation?");
    EXPECT_EQ(ui->boxes.back().caption, "Confirm");
    EXPECT_EQ(ui::App().Terminated(), answer == ui::mb::IdYes);
  }
  // Cancelling never creates the destination or copies the saver. Data.dat is removed with the
  // other package files, while Letter.doc, which is not a package file, stays.
  EXPECT_FALSE(fake.HasFolder(dest));
  EXPECT_FALSE(fake.HasFile("C:\\WINDOWS\\Aquarium.scr"));
  for (const char* gone : {"Movie.swf", "Aquarium.scr", "Install1.bmp", "Data.dat"})
    EXPECT_FALSE(fake.HasFile(pkg + gone)) << gone;
  EXPECT_TRUE(fake.HasFile(pkg + "Letter.doc"));
}

// A missing Data.dat arms TimerClose instead of closing at once. Firing it ends the application
// and removes INSTALL.EXE from the package folder.
TEST_F(Wizard, MissingDataFileClosesOnTheTimer) {
  fake.DeleteFile(pkg + "Data.dat");
  auto& f = Open();
  EXPECT_TRUE(f.TimerClose.Enabled());
  EXPECT_FALSE(ui::App().Terminated());
  f.TimerClose.fire();
  EXPECT_TRUE(ui::App().Terminated());
  EXPECT_FALSE(fake.HasFile(pkg + "INSTALL.EXE"));
}

// A project name made of parent-folder steps is rejected after one message box, before any copy or
// profile write reaches the fake.
TEST_F(Wizard, ProjectNameThatClimbsOutIsRefused) {
  fake.PutFile(pkg + "Data.dat", "..\\..\\WINDOWS\\System32\\x\r\nSect\r\n");
  PutWizardSettings(false, false, false);
  fake.log.clear();
  auto& f = Open();
  EXPECT_TRUE(f.TimerClose.Enabled());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_TRUE(LogLines("copy").empty());
  EXPECT_TRUE(LogLines("profile").empty());
}

// A silent install: every page off.
TEST_F(Wizard, SilentInstallPutsEverythingInPlace) {
  // Every package file is present, including the control file, which goes to the system folder
  // instead of the destination.
  PutPackage({"Aquarium.scr", "Saver.exe", "Movie.swf", "TaskTray.exe", "Contacts.bmp", "Aquarium.ico", "Readme.txt",
              "RunSaver.exe", "Settings.txt", "Preview.bmp", "Path.dat", "Config.swf", "Config.bmp", "swFlash.ocx"});
  PutWizardSettings(false, false, false);
  // Action 1 with the tray, desktop and start menu flags all "True", and no file to open.
  PutAfter("1\r\nTrue\r\nTrue\r\nTrue\r\n\r\n");
  fake.PutFile(pkg + "Letter.doc", "the user's own");
  auto& f = Open();
  EXPECT_TRUE(ui->boxes.empty()) << (ui->boxes.empty() ? "" : ui->boxes[0].text);
  EXPECT_TRUE(ui::App().Terminated());
  // A silent install moves the form off screen.
  EXPECT_EQ(f.Left(), -1000);
  // Aquarium.ini stores the destination with a trailing backslash. The shared ini file stores it
  // without one, under the section named on Data.dat's second line.
  EXPECT_EQ(fake.ReadProfileString("C:\\WINDOWS\\Aquarium.ini", "Data", "Path", ""), dest + "\\");
  EXPECT_EQ(fake.ReadProfileString("C:\\WINDOWS\\GlintrexSaver.ini", "AquaSection", "DataPath", ""), dest);
  // Uninstall.exe is a copy of the running setup program.
  EXPECT_EQ(fake.FileText(dest + "\\Uninstall.exe"), "setup program");
  EXPECT_EQ(fake.FileText("C:\\WINDOWS\\Aquarium.scr"), "bytes of Aquarium.scr");
  for (const char* n : {"Saver.exe", "Movie.swf", "TaskTray.exe", "Data.dat", "Contacts.bmp", "Aquarium.ico",
                        "Readme.txt", "RunSaver.exe", "Settings.txt", "Preview.bmp", "Path.dat", "Config.swf",
                        "Config.bmp"})
    EXPECT_TRUE(fake.HasFile(dest + "\\" + n)) << n;
  EXPECT_FALSE(fake.HasFile(dest + "\\swFlash.ocx"));
  EXPECT_TRUE(fake.HasFile("C:\\WINDOWS\\SYSTEM\\Macromed\\flash\\swFlash.ocx"));
  // The control is registered silently with REGSVR32 /s after it is copied.
  EXPECT_EQ(fake.started, S{"REGSVR32.EXE /s C:\\WINDOWS\\SYSTEM\\Macromed\\flash\\swFlash.ocx"});
  // Log: the full file block, the links, the last block.
  EXPECT_EQ(Log("FILES", "FILE1"), "C:\\WINDOWS\\Aquarium.scr");
  EXPECT_EQ(Log("FILES", "FILE2"), "NONE");
  EXPECT_EQ(Log("FILES", "FILE7"), "NONE");
  EXPECT_EQ(Log("FILES", "FILE9"), "Aquarium.ico");
  EXPECT_EQ(Log("FILES", "FILE16"), "Config.bmp");
  EXPECT_EQ(Log("SHORTCUTS", "SHORTCUT1"), group + "\\Aquarium task tray program.lnk");
  EXPECT_EQ(Log("SHORTCUTS", "SHORTCUT2"), group + "\\Aquarium screen saver.lnk");
  EXPECT_EQ(Log("SHORTCUTS", "SHORTCUT3"), group + "\\Uninstall.lnk");
  EXPECT_EQ(Log("DESKTOP", "SHORTCUT4"), "Aquarium screen saver.lnk");
  EXPECT_EQ(Log("REGISTRY", "KEY1"), "Aquarium screen saver");
  EXPECT_EQ(Log("DIRECTORIES", "DIRECTORY1"), dest);
  EXPECT_EQ(Log("DIRECTORIES", "DIRECTORY2"), group);
  EXPECT_EQ(Log("INIFILE", "CFGFILE"), "GlintrexSaver.ini");
  EXPECT_EQ(Log("INIFILE", "SECTION"), "AquaSection");
  const std::string text = fake.FileText(logPath);
  // Sections appear in this order, and keys ascend within FILES, SHORTCUTS and DIRECTORIES.
  const S order{"[FILES]", "FILE1=", "FILE3=", "FILE16=", "[SHORTCUTS]", "SHORTCUT3=", "[DESKTOP]", "[REGISTRY]",
                "[DIRECTORIES]", "DIRECTORY2=", "[INIFILE]", "SECTION="};
  // Compares the offset of each marker with the marker before it.
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(text.find(order[i - 1]), text.find(order[i])) << order[i];
  // The setup folder keeps only what is not the package's.
  EXPECT_EQ(fake.ListFiles(pkg), S{"Letter.doc"});
}

// Action 0 runs nothing afterwards; all three flags "True" create every link.
TEST_F(Wizard, LinksCarryTheirSettings) {
  PutPackage({"TaskTray.exe", "RunSaver.exe", "Aquarium.ico"});
  PutWizardSettings(false, false, false);
  PutAfter("0\r\nTrue\r\nTrue\r\nTrue\r\n");
  Open();
  struct LinkCase {
    std::string path, description, target, icon;
  };
  // Links use Aquarium.ico when the package has it, but Uninstall.lnk takes its own executable as
  // the icon. The desktop link sits in the user's Desktop folder.
  for (const LinkCase& c :
       {LinkCase{group + "\\Aquarium task tray program.lnk", "Aquarium task tray program", dest + "\\TaskTray.exe",
                 dest + "\\Aquarium.ico"},
        LinkCase{group + "\\Aquarium screen saver.lnk", "Aquarium screen saver", dest + "\\RunSaver.exe",
                 dest + "\\Aquarium.ico"},
        LinkCase{group + "\\Uninstall.lnk", "Uninstall", dest + "\\Uninstall.exe", dest + "\\Uninstall.exe"},
        LinkCase{"C:\\Users\\User\\Desktop\\Aquarium screen saver.lnk", "Aquarium screen saver",
                 dest + "\\RunSaver.exe", dest + "\\Aquarium.ico"}}) {
    const platform::ShellLink* l = fake.LinkAt(c.path);
    ASSERT_NE(l, nullptr) << c.path;
    EXPECT_EQ(l->description, c.description);
    EXPECT_EQ(l->target, c.target);
    EXPECT_EQ(l->workingFolder, dest);
    EXPECT_EQ(l->arguments, "");
    EXPECT_EQ(l->show, platform::ShowCommand::Normal);
    EXPECT_EQ(l->iconPath, c.icon);
    EXPECT_EQ(l->iconIndex, 0);
  }
  // Written in the Programs folder, then moved into the group.
  EXPECT_FALSE(fake.HasFile(programs + "\\Uninstall.lnk"));
}

// Without Aquarium.ico the link's icon falls back to its target executable.
TEST_F(Wizard, LinkIconIsTheTargetWithoutTheProjectIcon) {
  PutWizardSettings(false, false, false);
  PutAfter("0\r\n\r\nTrue\r\nTrue\r\n");
  Open();
  const platform::ShellLink* l = fake.LinkAt(group + "\\Aquarium screen saver.lnk");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->iconPath, dest + "\\RunSaver.exe");
  // An empty tray flag is not a refusal: its link is made but no Run value is logged.
  EXPECT_NE(fake.LinkAt(group + "\\Aquarium task tray program.lnk"), nullptr);
  EXPECT_EQ(Log("REGISTRY", "KEY1"), "NONE");
}

// One combination of After.txt flags, with the files and log keys it must and must not produce.
struct FlagCase {
  std::string tray, desktop, startMenu;
  S copied, notCopied, shortcuts;
  bool desktopKey, registryKey, directory2;
};
// Parameterised on the Wizard fixture, so each case gets the full package setup.
class SkipsAndLog : public Wizard, public ::testing::WithParamInterface<FlagCase> {};

// FILE3, FILE5, FILE8 and FILE11 are logged even when their copy is skipped.
TEST_P(SkipsAndLog, SkippedFilesAreStillLogged) {
  const auto& c = GetParam();
  PutPackage({"Saver.exe", "TaskTray.exe", "Contacts.bmp", "RunSaver.exe"});
  PutWizardSettings(false, false, false);
  PutAfter("0\r\n" + c.tray + "\r\n" + c.desktop + "\r\n" + c.startMenu + "\r\n");
  Open();
  for (const auto& n : c.copied) EXPECT_TRUE(fake.HasFile(dest + "\\" + n)) << n;
  for (const auto& n : c.notCopied) EXPECT_FALSE(fake.HasFile(dest + "\\" + n)) << n;
  for (const char* key : {"FILE3", "FILE5", "FILE8", "FILE11"}) EXPECT_NE(Log("FILES", key), "NONE") << key;
  S shortcuts;
  for (int n = 1; n <= 3; ++n)
    if (Log("SHORTCUTS", "SHORTCUT" + std::to_string(n)) != "NONE") shortcuts.push_back(std::to_string(n));
  EXPECT_EQ(shortcuts, c.shortcuts);
  EXPECT_EQ(Log("DESKTOP", "SHORTCUT4") != "NONE", c.desktopKey);
  EXPECT_EQ(Log("REGISTRY", "KEY1") != "NONE", c.registryKey);
  EXPECT_EQ(Log("DIRECTORIES", "DIRECTORY2") != "NONE", c.directory2);
  EXPECT_EQ(Log("DIRECTORIES", "DIRECTORY1"), dest);
  // The SHORTCUTS section is written only when at least one shortcut key is.
  EXPECT_EQ(fake.FileText(logPath).find("[SHORTCUTS]") != std::string::npos, !c.shortcuts.empty());
}

// Only the exact word "False" skips files: tray skips TaskTray.exe and Contacts.bmp and its link,
// and desktop skips RunSaver.exe and the saver link. Only "True" writes links and keys, and start
// menu "False" drops every group link and DIRECTORY2. Other spellings copy everything and log
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkipsAndLog,
    ::testing::Values(
        FlagCase{"", "", "", S{"Saver.exe", "TaskTray.exe", "Contacts.bmp", "RunSaver.exe"}, S{}, S{}, false, false,
                 false},
        FlagCase{"False", "", "True", S{"Saver.exe", "RunSaver.exe"}, S{"TaskTray.exe", "Contacts.bmp"}, S{"2", "3"},
                 false, false, true},
        FlagCase{"True", "False", "True", S{"TaskTray.exe", "Contacts.bmp"}, S{"RunSaver.exe"}, S{"1", "3"}, false,
                 true, true},
        FlagCase{"True", "True", "False", S{"TaskTray.exe", "RunSaver.exe"}, S{}, S{}, true, true, false},
        FlagCase{"false", "TRUE", "true", S{"TaskTray.exe", "RunSaver.exe"}, S{}, S{}, false, false, false}));

// The read-only Data.dat target makes the sixth copy fail. The five copies before it are attempted
// in this order, and Readme.txt is never tried.
TEST_F(Wizard, ThirdCopyFailingAbortsWithoutLog) {
  PutPackage({"Aquarium.scr", "Saver.exe", "Movie.swf", "Readme.txt", "swFlash.ocx"});
  PutWizardSettings(false, false, false);
  fake.PutFolder(dest);
  fake.readOnlyFiles.insert(fake.Key(dest + "\\Data.dat"));
  fake.log.clear();
  Open();
  const S copies{"copy C:\\Pkg\\Install.exe -> " + dest + "\\Uninstall.exe",
                 "copy C:\\Pkg\\Aquarium.scr -> C:\\WINDOWS\\Aquarium.scr",
                 "copy C:\\Pkg\\SWFlash.ocx -> C:\\WINDOWS\\SYSTEM\\Macromed\\flash\\swFlash.ocx",
                 "copy C:\\Pkg\\Saver.exe -> " + dest + "\\Saver.exe",
                 "copy C:\\Pkg\\Movie.swf -> " + dest + "\\Movie.swf"};
  EXPECT_EQ(LogLines("copy"), copies);
  // A copy error box captioned "Setup", then the abort box.
  EXPECT_EQ(BoxTexts(), (S{"Unable to copy file, destination unable to be written. - " + dest + "\\Data.dat",
                           "Installation aborted!, Files will not have been installed properly."}));
  EXPECT_EQ(ui->boxes[0].caption, "Setup");
  EXPECT_FALSE(fake.HasFile(dest + "\\Readme.txt"));
  // No install log and no shared ini entry are written. Uninstall.exe and Aquarium.ini, written
  // before the failure, remain.
  EXPECT_FALSE(fake.HasFile(logPath));
  EXPECT_FALSE(fake.HasFile("C:\\WINDOWS\\GlintrexSaver.ini"));
  EXPECT_TRUE(fake.HasFile(dest + "\\Uninstall.exe"));
  EXPECT_EQ(fake.ReadProfileString("C:\\WINDOWS\\Aquarium.ini", "Data", "Path", ""), dest + "\\");
  EXPECT_TRUE(ui::App().Terminated());
}

// A file named Blocked stands where a parent folder must be created, so creating the destination
// fails.
TEST_F(Wizard, FolderThatCannotBeMadeAbortsBeforeAnyWrite) {
  // A file stands where a parent folder would have to be made.
  fake.PutFile("C:\\Blocked", "a file");
  PutWizardSettings(false, false, false, "C:\\Blocked\\Sub");
  fake.log.clear();
  Open();
  ASSERT_EQ(ui->boxes.size(), 1u);
  // The message and the folder are joined by a bare carriage return.
  EXPECT_EQ(ui->boxes[0].text, "Installation aborted, destination directory unable to be created.\rC:\\Blocked\\Sub");
  EXPECT_EQ(ui->boxes[0].caption, "Information");
  // The folder is created before any copy and before Aquarium.ini is written.
  EXPECT_TRUE(LogLines("copy").empty());
  EXPECT_FALSE(fake.HasFile("C:\\WINDOWS\\Aquarium.ini"));
  EXPECT_TRUE(ui::App().Terminated());
}

// The install step runs on P4 even when every page is off; a log write failure shows its box, ends
// the application and never reaches P5.
TEST_F(Wizard, LogWriteErrorClosesTheWindowAfterItsMessage) {
  PutPackage({"Saver.exe"});
  PutWizardSettings(false, false, false);
  fake.PutFolder(dest);
  fake.readOnlyFiles.insert(fake.Key(logPath));
  auto& f = Open();
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_EQ(ui->boxes.back().text, "Unable to write to " + logPath + ".");
  EXPECT_TRUE(ui::App().Terminated());
  EXPECT_EQ(f.Notebook.ActivePage(), "P4");
}

// The fake fails every link write with linkError, and that text becomes the box. DIRECTORY1 is
// never logged, so directories are logged only after the links.
TEST_F(Wizard, LinkWriteErrorClosesTheWindowAfterItsMessage) {
  PutWizardSettings(false, false, false);
  PutAfter("0\r\n\r\n\r\nTrue\r\n");
  fake.linkError = "Write error.";
  Open();
  ASSERT_FALSE(ui->boxes.empty());
  EXPECT_EQ(ui->boxes.back().text, "Write error.");
  EXPECT_TRUE(ui::App().Terminated());
  EXPECT_EQ(Log("DIRECTORIES", "DIRECTORY1"), "NONE");
}

// Installed and package versions of the control, whether each file exists, the expected
// replacement and the one expected box ("" for none).
struct ControlCase {
  std::optional<platform::FileVersion> installed, package;
  bool installedExists, packageExists;
  bool replaced;
  std::string box;
};
class ControlCheck : public Wizard, public ::testing::WithParamInterface<ControlCase> {};

// The control is copied and registered only when the package holds a strictly newer version or
// none is installed.
TEST_P(ControlCheck, CopiesAndRegistersOnlyANewerControl) {
  const auto& c = GetParam();
  const std::string installed = "C:\\WINDOWS\\SYSTEM\\Macromed\\flash\\swFlash.ocx";
  PutWizardSettings(false, false, false);
  if (c.installedExists) {
    fake.PutFile(installed, "old control");
    if (c.installed) fake.fileVersions[fake.Key(installed)] = *c.installed;
  }
  if (c.packageExists) {
    fake.PutFile(pkg + "swFlash.ocx", "new control");
    if (c.package) fake.fileVersions[fake.Key(pkg + "swFlash.ocx")] = *c.package;
  }
  Open();
  EXPECT_EQ(fake.HasFile(installed) && fake.FileText(installed) == "new control", c.replaced);
  // The registration command runs only when the control was replaced.
  EXPECT_EQ(fake.started, c.replaced ? S{"REGSVR32.EXE /s " + installed} : S{});
  EXPECT_EQ(BoxTexts(), c.box.empty() ? S{} : S{c.box});
  // A missing or older control never fails the install; missing version information does.
  EXPECT_EQ(fake.HasFile(logPath), c.box.empty() || c.box == "Unable to find file swflash.ocx.");
}

using V = platform::FileVersion;
// An older package, an equal version or a missing package control leaves the installed one alone;
// only the missing package control shows a box. Existing installed files without version data give
// "Fixed file info not available.".
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlCheck,
    ::testing::Values(ControlCase{V{5, 0, 30, 0}, V{4, 0, 2, 0}, true, true, false, ""},
                      ControlCase{V{4, 0, 2, 0}, V{4, 0, 12, 0}, true, true, true, ""},
                      ControlCase{V{4, 0, 2, 0}, V{4, 0, 2, 0}, true, true, false, ""},
                      ControlCase{V{9, 0, 115, 0}, V{10, 0, 0, 0}, true, true, true, ""},
                      ControlCase{std::nullopt, V{4, 0, 2, 0}, false, true, true, ""},
                      ControlCase{V{4, 0, 2, 0}, std::nullopt, true, false, false, "Unable to find file swflash.ocx."},
                      ControlCase{std::nullopt, V{4, 0, 2, 0}, true, true, false, "Fixed file info not available."}));

// The first install deletes the package files, so the snapshot puts them back for a second run
// into the same destination.
TEST_F(Wizard, SecondInstallIntoTheSameFolderKeepsEarlierKeys) {
  PutPackage({"Saver.exe", "TaskTray.exe", "RunSaver.exe"});
  PutWizardSettings(false, false, false);
  PutAfter("0\r\nTrue\r\nTrue\r\nTrue\r\n");
  const auto snapshot = fake.files;
  Open();
  ASSERT_EQ(Log("SHORTCUTS", "SHORTCUT1"), group + "\\Aquarium task tray program.lnk");
  // The package again, with fewer options.
  ui::App().Reset();
  ui = &testing_support::InstallHeadlessUi();
  for (const auto& [k, f] : snapshot)
    if (k.rfind(fake.Key(pkg), 0) == 0) fake.files[k] = f;
  // All flags are empty the second time, so no keys are written; the earlier ones must survive
  // because the log is not cleared.
  PutAfter("0\r\n\r\n\r\n\r\n");
  fake.PutFile(pkg + "Saver.exe", "second saver");
  Open();
  // This package has no control file, hence the single box.
  EXPECT_EQ(BoxTexts(), S{"Unable to find file swflash.ocx."});
  EXPECT_EQ(fake.FileText(dest + "\\Saver.exe"), "second saver");
  EXPECT_EQ(Log("SHORTCUTS", "SHORTCUT1"), group + "\\Aquarium task tray program.lnk");
  EXPECT_EQ(Log("DESKTOP", "SHORTCUT4"), "Aquarium screen saver.lnk");
  EXPECT_EQ(Log("REGISTRY", "KEY1"), "Aquarium screen saver");
  EXPECT_EQ(Log("DIRECTORIES", "DIRECTORY2"), group);
}

// Default pages: Next reaches P4, and the second Next runs the install.
TEST_F(Wizard, FolderAndFinishPagesThenCloseHeldWhileTheStepRuns) {
  PutPackage({"Saver.exe", "Movie.swf"});
  auto& f = Open();
  f.btn_next.Click();
  ASSERT_EQ(f.Notebook.ActivePage(), "P4");
  EXPECT_EQ(f.lbl_caption.Caption(), "Aquarium screen saver installation");
  // The user closes the window while the files are being copied.
  ui->PostAction([&] { f.Close(); });
  // The posted Close runs while the install step processes messages. The step still completes, and
  // the application ends afterwards with the package files removed.
  f.btn_next.Click();
  EXPECT_EQ(Log("DIRECTORIES", "DIRECTORY1"), dest);
  EXPECT_TRUE(fake.HasFile(dest + "\\Movie.swf"));
  EXPECT_TRUE(ui::App().Terminated());
  EXPECT_FALSE(fake.HasFile(pkg + "Movie.swf"));
}

// Two Next presses pass the folder page and run the install. P5 then offers only Finish, and the
// application stays open until it is pressed.
TEST_F(Wizard, FinishPageAfterInstall) {
  PutPackage({"Saver.exe"});
  auto& f = Open();
  f.btn_next.Click();
  f.btn_next.Click();
  EXPECT_EQ(f.Notebook.ActivePage(), "P5");
  EXPECT_EQ(f.btn_next.Caption(), "&Finish");
  EXPECT_TRUE(f.btn_next.Enabled());
  EXPECT_FALSE(f.btn_back.Enabled());
  EXPECT_FALSE(f.btn_cancel.Enabled());
  EXPECT_FALSE(ui::App().Terminated());
  EXPECT_TRUE(fake.HasFile(dest + "\\Saver.exe"));
}

// Subfolders with either separator and dots inside names pass. Empty names, parent steps,
// absolute, drive-relative, rooted and UNC paths fail, as do "..." and ".. " parts and a trailing
// "..".
TEST(Names, SafeRelativeNamesStayInsideTheirFolder) {
  for (const char* ok : {"A.txt", "sub\\B.txt", "sub/B.txt", "a..b", ".hidden", "x\\..y"})
    EXPECT_TRUE(setup::IsSafeRelativeName(ok)) << ok;
  for (const char* bad : {"", "..\\x", "sub\\..\\..\\x", "..", "C:\\Boot.ini", "C:x", "\\Root.txt", "/etc/x",
                          "\\\\server\\share\\x", "...\\x", ".. \\x", "sub\\.."})
    EXPECT_FALSE(setup::IsSafeRelativeName(bad)) << bad;
}

// The strip must hold 106 by 180 pixels and the emblem 100 by 175, each pixel one packed colour
// value.
TEST(Pictures, BuiltInPicturesAreDrawnAtTheirSizes) {
  const ui::Picture strip = setup::StripPicture(), emblem = setup::EmblemPicture();
  ASSERT_TRUE(strip.pixels && emblem.pixels);
  EXPECT_EQ(strip.width * strip.height, 106 * 180);
  EXPECT_EQ(static_cast<int>(strip.pixels->size()), 106 * 180);
  EXPECT_EQ(static_cast<int>(emblem.pixels->size()), 100 * 175);
  EXPECT_FALSE(strip.Empty());
  // Blue throughout the strip, lighter towards the bottom.
  auto blue = [](std::uint32_t c) { return static_cast<int>(c & 0xFF); };
  auto red = [](std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); };
  for (std::uint32_t c : *strip.pixels) ASSERT_GT(blue(c), red(c));
  // Index 5 is row 0, column 5, and 179 * 106 + 5 is the same column on the last row.
  EXPECT_LT(blue((*strip.pixels)[5]), blue((*strip.pixels)[179 * 106 + 5]));
  // The emblem's edge continues the strip it lies on; its middle is a drawing.
  EXPECT_EQ((*emblem.pixels)[0], (*strip.pixels)[3 * 106 + 3]);
  std::set<std::uint32_t> colours(emblem.pixels->begin(), emblem.pixels->end());
  EXPECT_GT(colours.size(), 40u);
}

// The finish step, run by itself after a silent install.
class Finish : public Wizard {
 protected:
  // All pages off so Open runs the whole install. The desktop key exists so ScreenSaveActive can
  // be written, and the saver's short path is mapped so System.ini gets the short form.
  void SetUp() override {
    Wizard::SetUp();
    PutPackage({"Aquarium.scr", "Saver.exe", "TaskTray.exe", "Readme.txt", "swFlash.ocx"});
    PutWizardSettings(false, false, false);
    fake.RegCreateKey(platform::RegRoot::CurrentUser, "Control Panel\\desktop");
    fake.shortPaths[fake.Key("C:\\WINDOWS\\Aquarium.scr")] = "C:\\WINDOWS\\AQUARI~1.SCR";
  }
  // "unset" separates a missing entry from an empty one.
  std::string ScreenSaver() { return fake.ReadProfileString("System.ini", "boot", "SCRNSAVE.EXE", "unset"); }
  std::optional<std::string> Reg(const std::string& key, const std::string& name) {
    auto v = fake.RegRead(platform::RegRoot::CurrentUser, key, name);
    return v ? std::optional<std::string>(v->data) : std::nullopt;
  }
  // The per-user Run key path that holds the tray program's start value.
  static constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
};

// Without After.txt the saver is still made current in System.ini, the registry and the system
// setting. Nothing is opened, started, posted or added to Run. Extras.txt is still processed, and
// Extra.txt becomes FILE17.
TEST_F(Finish, WithoutAfterFileTheSaverIsMadeCurrentAndNothingElse) {
  fake.PutFile(pkg + "Extras.txt", "Extra.txt\r\n");
  PutPackage({"Extra.txt"});
  Open();
  EXPECT_TRUE(ui::App().Terminated());
  EXPECT_EQ(ScreenSaver(), "C:\\WINDOWS\\AQUARI~1.SCR");
  EXPECT_EQ(Reg("Control Panel\\desktop", "ScreenSaveActive"), "1");
  EXPECT_TRUE(fake.screenSaveActive);
  EXPECT_EQ(LogLines("screensaveactive").size(), 2u);
  EXPECT_TRUE(fake.shellOpens.empty());
  EXPECT_FALSE(fake.RegKeyExists(platform::RegRoot::CurrentUser, kRun));
  EXPECT_TRUE(fake.posted.empty());
  EXPECT_EQ(fake.started, S{"REGSVR32.EXE /s C:\\WINDOWS\\SYSTEM\\Macromed\\flash\\swFlash.ocx"});
  EXPECT_TRUE(fake.HasFile(dest + "\\Extra.txt"));
  EXPECT_EQ(Log("FILES", "FILE17"), "Extra.txt");
  EXPECT_TRUE(BoxTexts().empty());
}

// One After.txt action and file to open, with the post, starts and shell opens expected.
struct AfterCase {
  std::string action, afterFile;
  bool posted;
  S started;
  S opened;
};
class AfterActions : public Finish, public ::testing::WithParamInterface<AfterCase> {};

TEST_P(AfterActions, RunTheChosenAction) {
  const auto& c = GetParam();
  // Tray "False" and empty desktop and start menu flags, so the action alone decides what runs
  // afterwards.
  PutAfter(c.action + "\r\nFalse\r\n\r\n\r\n" + c.afterFile + "\r\n");
  Open();
  EXPECT_TRUE(ui::App().Terminated());
  // The earlier steps ran whatever the action.
  EXPECT_EQ(ScreenSaver(), "C:\\WINDOWS\\AQUARI~1.SCR");
  ASSERT_EQ(fake.posted.size(), c.posted ? 1u : 0u);
  if (c.posted) {
    EXPECT_EQ(fake.posted[0].window, FakePlatform::kDesktopWindow);
    EXPECT_EQ(fake.posted[0].message, platform::msg::SysCommand);
    EXPECT_EQ(fake.posted[0].wParam, platform::msg::ScScreenSave);
  }
  // The first start is always the control registration, so it is skipped.
  S started(fake.started.begin() + 1, fake.started.end());  // after the control's registration
  EXPECT_EQ(started, c.started);
  S opened;
  for (const auto& o : fake.shellOpens) opened.push_back(o.first);
  EXPECT_EQ(opened, c.opened);
}

// 1 posts the screen-save system command to the desktop window, and 2 opens the display settings
// applet. 3 opens the after file from the destination only when it exists. 0, 4, a non-number or
// an empty action do nothing, even when a file is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, AfterActions,
    ::testing::Values(AfterCase{"1", "", true, S{}, S{}},
                      AfterCase{"2", "", false, S{"rundll32 shell32.dll,Control_RunDLL Desk.cpl,,1"}, S{}},
                      AfterCase{"3", "", false, S{}, S{}},
                      AfterCase{"3", "Readme.txt", false, S{},
                                S{"C:\\Program Files\\Aquarium\\Screen Saver\\Readme.txt"}},
                      AfterCase{"3", "Missing.txt", false, S{}, S{}},
                      AfterCase{"0", "Readme.txt", false, S{}, S{}},
                      AfterCase{"4", "", false, S{}, S{}},
                      AfterCase{"one", "", false, S{}, S{}},
                      AfterCase{"", "Readme.txt", false, S{}, S{}}));

// Tray "True" opens TaskTray.exe with Normal show and writes its quoted path to the Run value.
TEST_F(Finish, TrayProgramStartedAndRunValueWritten) {
  PutAfter("0\r\nTrue\r\n\r\n\r\n");
  Open();
  ASSERT_EQ(fake.shellOpens.size(), 1u);
  EXPECT_EQ(fake.shellOpens[0].first, dest + "\\TaskTray.exe");
  EXPECT_EQ(fake.shellOpens[0].second, static_cast<int>(platform::ShowCommand::Normal));
  EXPECT_EQ(Reg(kRun, "Aquarium screen saver"), "\"" + dest + "\\TaskTray.exe\"");
  EXPECT_EQ(Log("REGISTRY", "KEY1"), "Aquarium screen saver");
}

// One Extras.txt list, the files placed in the package, the names expected from FILE17 upward, and
// which files must and must not be installed.
struct ExtrasCase {
  std::string list;
  S present;             // in the setup folder
  S logged;              // FILE17 upward
  S installed, notInstalled;
};
class Extras : public Finish, public ::testing::WithParamInterface<ExtrasCase> {};

TEST_P(Extras, CopiedDeletedAndLoggedInOrder) {
  const auto& c = GetParam();
  fake.PutFile(pkg + "Extras.txt", c.list);
  PutPackage(c.present);
  fake.PutFile("C:\\Outside.txt", "not the package's");
  Open();
  S logged;
  // Collects each logged extra from FILE17 up to FILE29, in key order.
  for (int n = 17; n < 30; ++n)
    if (Log("FILES", "FILE" + std::to_string(n)) != "NONE") logged.push_back(Log("FILES", "FILE" + std::to_string(n)));
  EXPECT_EQ(logged, c.logged);
  for (const auto& n : c.installed) EXPECT_EQ(fake.FileText(dest + "\\" + n), "bytes of " + n) << n;
  for (const auto& n : c.notInstalled) EXPECT_FALSE(fake.HasFile(dest + "\\" + n)) << n;
  for (const auto& n : c.installed) EXPECT_FALSE(fake.HasFile(pkg + n)) << n;
  EXPECT_TRUE(fake.HasFile("C:\\Outside.txt"));
  EXPECT_FALSE(fake.HasFile("C:\\Program Files\\Aquarium\\Outside.txt"));
}

// An empty line ends the list, so C.txt after it is ignored. A missing file is still logged but
// not installed. Parent-climbing, drive and rooted names are neither logged nor copied, and the
// outside file stays. An empty list does nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Extras,
    ::testing::Values(
        ExtrasCase{"A.txt\r\nB.txt\r\n\r\nC.txt\r\n", S{"A.txt", "B.txt", "C.txt"}, S{"A.txt", "B.txt"},
                   S{"A.txt", "B.txt"}, S{"C.txt"}},
        ExtrasCase{"Missing.txt\r\nA.txt", S{"A.txt"}, S{"Missing.txt", "A.txt"}, S{"A.txt"}, S{"Missing.txt"}},
        ExtrasCase{"..\\Outside.txt\r\nC:\\Outside.txt\r\n\\Outside.txt\r\nA.txt\r\n", S{"A.txt"}, S{"A.txt"},
                   S{"A.txt"}, S{}},
        ExtrasCase{"", S{"A.txt"}, S{}, S{}, S{"A.txt"}}));

// A subfolder extra is logged by its relative name and copied under the same relative path.
TEST_F(Finish, SubfolderExtraKeepsItsRelativeName) {
  fake.PutFile(pkg + "Extras.txt", "Docs\\Guide.txt\r\n");
  fake.PutFile(pkg + "Docs\\Guide.txt", "guide");
  fake.PutFolder(dest + "\\Docs");
  Open();
  EXPECT_EQ(Log("FILES", "FILE17"), "Docs\\Guide.txt");
  EXPECT_EQ(fake.FileText(dest + "\\Docs\\Guide.txt"), "guide");
}

// Without the .scr the SCRNSAVE.EXE entry is set to an empty string, and action 1 still posts.
TEST_F(Finish, MissingSaverGivesAnEmptyScreenSaverSetting) {
  fake.DeleteFile(pkg + "Aquarium.scr");
  PutAfter("1\r\n");
  Open();
  EXPECT_EQ(ScreenSaver(), "");
  EXPECT_EQ(fake.posted.size(), 1u);
}

// A missing desktop key is not created, yet the system setting, the Run value and the post still
// happen.
TEST_F(Finish, MissingDesktopKeyIsNotCreated) {
  fake.registry.erase(FakePlatform::RegKey(platform::RegRoot::CurrentUser, "Control Panel\\desktop"));
  PutAfter("1\r\nTrue\r\n");
  Open();
  EXPECT_FALSE(fake.RegKeyExists(platform::RegRoot::CurrentUser, "Control Panel\\desktop"));
  EXPECT_TRUE(fake.screenSaveActive);
  EXPECT_TRUE(Reg(kRun, "Aquarium screen saver"));
  EXPECT_EQ(fake.posted.size(), 1u);
}

// The finish page holds the step until Finish. Making the log read-only then stops it after the
// first extra's log write fails: A.txt is copied and B.txt is not, no box is shown and action 1
// never posts. The screen saver was already set before the extras.
TEST_F(Finish, LogWriteFailureEndsTheStepSilently) {
  fake.PutFile(pkg + "Extras.txt", "A.txt\r\nB.txt\r\n");
  PutPackage({"A.txt", "B.txt"});
  PutAfter("1\r\n");
  PutWizardSettings(false, false, true);
  auto& f = Open();
  ASSERT_EQ(f.Notebook.ActivePage(), "P5");
  fake.readOnlyFiles.insert(fake.Key(logPath));
  f.btn_next.Click();
  EXPECT_TRUE(ui::App().Terminated());
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(ScreenSaver(), "C:\\WINDOWS\\AQUARI~1.SCR");
  EXPECT_TRUE(fake.HasFile(dest + "\\A.txt"));
  EXPECT_FALSE(fake.HasFile(dest + "\\B.txt"));
  EXPECT_TRUE(fake.posted.empty());
}

// The posted action runs during the step. It finds Finish disabled, and its direct second call is
// ignored, so the step's calls happen once.
TEST_F(Finish, FinishButtonIsDisabledAndASecondPressIgnored) {
  PutAfter("1\r\n");
  PutWizardSettings(false, false, true);
  auto& f = Open();
  ASSERT_EQ(f.Notebook.ActivePage(), "P5");
  bool enabledDuringStep = true;
  ui->PostAction([&] {
    enabledDuringStep = f.btn_next.Enabled();
    f.btn_nextClick();
  });
  f.btn_next.Click();
  EXPECT_FALSE(enabledDuringStep);
  EXPECT_EQ(LogLines("screensaveactive").size(), 2u);
  EXPECT_EQ(fake.posted.size(), 1u);
  EXPECT_TRUE(ui::App().Terminated());
}

}  // namespace
