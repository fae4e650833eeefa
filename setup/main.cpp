/*
 * A three-page install wizard (welcome, folder, finish) held in Notebook. btn_nextClick moves from
 * page to page: it runs InstallStep when leaving the folder page and FinishStep on the finish
 * page. The texts and the ShowWelcome, ShowFolder and ShowFinish flags come from DefaultTexts and
 * an optional wizard settings file. A page that is not shown is passed by moving the window
 * off-screen and calling btn_nextClick again. InstallSteps creates the folder, copies the files
 * and writes the ini files and the install log. FinishSteps activates the saver, sets up the tray
 * program and the extras, and runs the chosen after-action. Closing deletes the package's own
 * files from the setup folder, and FormCloseQuery holds a close back while a step runs.
 */
#include "setup/main.h"

#include <algorithm>
#include <exception>

#include "common/DataFile.h"
#include "common/Errors.h"
#include "common/IntText.h"
#include "common/SideFiles.h"
#include "common/Text.h"
#include "platform/Platform.h"
#include "setup/InstallLog.h"
#include "setup/Pictures.h"
#include "ui/Application.h"

namespace setup {

namespace {

// ui::Color holds blue in the high byte and red in the low one. At mid-height the strip is about
// red 23, green 59, blue 156 away from its light band, which is written here as 0xA03C19.
constexpr ui::Color clBlue = 0xFF0000;
constexpr ui::Color clStripBlue = 0xA03C19;  // the strip's middle, behind a small page picture
constexpr ui::Color clSilver = 0xC0C0C0;
constexpr const char* kCopyFailed = "Unable to copy file, destination unable to be written. - ";
constexpr const char* kControlFile = "SWFlash.ocx";
constexpr const char* kSystemIni = "System.ini";
constexpr const char* kDesktopKey = "Control Panel\\desktop";
constexpr const char* kRunKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kDisplaySettingsCommand = "rundll32 shell32.dll,Control_RunDLL Desk.cpl,,1";
// Extras are logged as FILE17, FILE18 and so on, one number per copied name.
constexpr int kFirstExtraNumber = 17;

platform::Files& Files() { return platform::Get().Files(); }

void Pump() { ui::App().ProcessMessages(); }

void InfoBox(const std::string& text) {
  ui::App().MessageBox(text, "Information", ui::mb::Ok | ui::mb::IconInformation);
}

// Italic and the other Font fields keep their defaults; callers set them afterwards.
ui::Font PixelFont(const std::string& name, int height, bool bold, ui::Color color = ui::clBlack) {
  ui::Font f;
  f.name = name;
  f.height = height;
  f.bold = bold;
  f.color = color;
  return f;
}

}  // namespace

// Each notebook page is created by AddPage while the first label on it is built; later labels
// reach the same page through Pages(0), Pages(1) and Pages(2), in the order the pages were added.
TfrmInstall::TfrmInstall()
    : ui::Form("TfrmInstall"),
      shape1(this),
      imgInstall(&shape1),
      imgDefault(this),
      Shape2(this),
      lbl_caption(&Shape2),
      Notebook(this),
      lblInfo1(&Notebook.AddPage(kPageWelcome)),
      lblInfo2(&Notebook.Pages(0)),
      Label7(&Notebook.AddPage(kPageFolder)),
      Label16(&Notebook.Pages(1)),
      panel1(&Notebook.Pages(1)),
      edt_filename(&panel1),
      btn_filename(&Notebook.Pages(1)),
      lblSuccess1(&Notebook.AddPage(kPageFinish)),
      lblSuccess2(&Notebook.Pages(2)),
      Bevel1(this),
      btn_cancel(this),
      btn_back(this),
      btn_next(this),
      FileListBox1(this),
      TimerClose(this) {
  // Client area 432 x 216 inside a single border and a caption bar, with
  // room for the wider frames of newer systems.
  SetBounds(0, 0, 448, 258);
  SetCaption("Setup");
  SetBorderStyle(ui::BorderStyle::Single);
  shape1.Name = "shape1";
  shape1.SetBounds(0, 0, 106, 180);
  shape1.SetColor(clBlue);
  shape1.SetStretch(true);
  // The strip picture is 106 x 180, the same as the shape, so stretching leaves it unchanged.
  shape1.SetPicture(StripPicture());
  // On the strip, so the page picture is drawn over it.
  imgInstall.Name = "imgInstall";
  // At (3,3) and 100 x 175, exactly where EmblemPicture drew its background with StripAt(x + 3, y
  // + 3), so the default picture meets the strip without a seam.
  imgInstall.SetBounds(3, 3, 100, 175);
  imgInstall.SetCenter(true);
  // This colour fills the area around a smaller centred picture and matches the strip behind it.
  imgInstall.SetColor(clStripBlue);
  imgDefault.Name = "imgDefault";
  imgDefault.SetBounds(3, 3, 100, 175);
  imgDefault.SetVisible(false);
  // Never shown; it only holds the emblem that ShowPicture falls back to.
  imgDefault.SetPicture(EmblemPicture());
  Shape2.Name = "Shape2";
  Shape2.SetBounds(107, 0, 325, 55);
  Shape2.SetColor(ui::clBlack);
  lbl_caption.Name = "lbl_caption";
  lbl_caption.WordWrap = true;
  lbl_caption.SetBounds(7, 3, 310, 49);
  lbl_caption.SetColor(ui::clBlack);
  ui::Font heading = PixelFont("Arial", 21, true, ui::clWhite);
  heading.italic = true;
  lbl_caption.SetFont(heading);
  Notebook.Name = "Notebook";
  Notebook.SetBounds(107, 56, 325, 124);
  Notebook.SetColor(clSilver);
  // Runs after the initializer list has added all three pages, so every page is coloured.
  for (int i = 0; i < Notebook.PageCount(); ++i) Notebook.Pages(i).SetColor(clSilver);
  for (ui::Label* l : {&lblInfo1, &lblInfo2, &Label7, &lblSuccess1, &lblSuccess2}) l->SetColor(clSilver);
  lblInfo1.Name = "lblInfo1";
  lblInfo1.WordWrap = true;
  lblInfo1.SetBounds(15, 15, 300, 42);
  lblInfo1.SetCaption(kWelcomeText);
  lblInfo2.Name = "lblInfo2";
  lblInfo2.WordWrap = true;
  lblInfo2.SetBounds(15, 78, 300, 42);
  Label7.Name = "Label7";
  Label7.WordWrap = true;
  Label7.SetBounds(15, 15, 300, 51);
  Label7.SetCaption(kFolderText);
  Label16.Name = "Label16";
  Label16.SetBounds(16, 67, 257, 15);
  Label16.SetColor(clSilver);
  Label16.SetFont(PixelFont("Arial", 12, true));
  Label16.SetCaption(kFolderPrompt);
  panel1.Name = "panel1";
  panel1.SetBounds(15, 87, 271, 21);
  panel1.SetAlignment(ui::Alignment::Left);
  panel1.SetBevel(ui::Bevel::Lowered);
  edt_filename.Name = "edt_filename";
  edt_filename.SetBounds(8, 3, 251, 13);
  btn_filename.Name = "btn_filename";
  btn_filename.SetBounds(291, 87, 21, 21);
  btn_filename.SetCaption("...");
  lblSuccess1.Name = "lblSuccess1";
  lblSuccess1.WordWrap = true;
  lblSuccess1.SetBounds(15, 15, 300, 40);
  lblSuccess1.SetFont(PixelFont("Arial", 16, true));
  lblSuccess2.Name = "lblSuccess2";
  lblSuccess2.WordWrap = true;
  lblSuccess2.SetBounds(15, 69, 300, 42);
  Bevel1.Name = "Bevel1";
  Bevel1.SetBounds(-2, 182, 445, 2);
  Bevel1.SetColor(static_cast<ui::Color>(0xFF000010));  // the button shadow colour: a line
  btn_cancel.Name = "btn_cancel";
  btn_cancel.SetBounds(6, 187, 75, 25);
  btn_cancel.SetCaption("Cancel");
  btn_back.Name = "btn_back";
  btn_back.SetBounds(269, 187, 75, 25);
  btn_back.SetCaption("< &Back");
  btn_back.SetEnabled(false);
  btn_next.Name = "btn_next";
  btn_next.SetBounds(352, 187, 75, 25);
  btn_next.SetCaption("&Next >");
  FileListBox1.Name = "FileListBox1";
  FileListBox1.SetVisible(false);
  FileListBox1.ListFiles = [](const std::string& folder, const std::string&) { return Files().ListFiles(folder); };
  TimerClose.Name = "TimerClose";
  TimerClose.SetInterval(100);
  TimerClose.SetEnabled(false);

  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnActivate = [this] { FormActivate(); };
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  OnClose = [this](ui::CloseAction& action) { FormClose(action); };
  btn_next.OnClick = [this] { btn_nextClick(); };
  btn_back.OnClick = [this] { btn_backClick(); };
  btn_cancel.OnClick = [this] { btn_cancelClick(); };
  btn_filename.OnClick = [this] { btn_filenameClick(); };
  TimerClose.OnTimer = [this] { TimerCloseTimer(); };
}

void TfrmInstall::FormCreate() {
  auto& p = platform::Get();
  // WindowsFolder is kept to at most 143 characters.
  WindowsFolder = p.SystemInfo().WindowsFolder().substr(0, 143);
  Notebook.SetActivePage(kPageWelcome);
  std::string program = p.SystemInfo().ModuleFileName();
  SetupFolder = program.substr(0, program.size() - common::FileNameOf(program).size());
  if (SetupFolder.empty() || SetupFolder.back() != '\\') SetupFolder += '\\';
  // With the setup folder as current folder, relative names given to Files resolve there.
  Files().SetCurrentFolder(SetupFolder);
}

void TfrmInstall::FormShow() {
  auto& f = Files();
  ShowPicture("Install1.bmp");
  if (f.FileExists(SetupFolder + "Install.ico")) ui::App().SetIcon(SetupFolder + "Install.ico");
  auto data = common::LoadInstall(f, SetupFolder);
  if (!data) {
    // Closing is left to TimerClose's next tick instead of being done inside the show handler.
    TimerClose.SetEnabled(true);
    return;
  }
  ProjectName = data->ProjectName;
  ProjectSection = data->ProjectSection;
  // The name becomes part of file and folder paths: it must not reach outside them.
  if (!IsPlainName(ProjectName)) {
    InfoBox("The project name in " + std::string(common::kDataFile) + " cannot be used as a file name.");
    TimerClose.SetEnabled(true);
    return;
  }
  // Whether TaskTray.exe ships in the package changes the default texts.
  Texts = DefaultTexts(ProjectName, f.FileExists(SetupFolder + "TaskTray.exe"));
  lbl_caption.SetCaption(Texts.WelcomeHeading);
  const std::string wizardFile = SetupFolder + common::kWizardSettingsFile;
  if (f.FileExists(wizardFile)) {
    // The settings may replace the welcome heading, so the caption is set again.
    ApplyWizardSettings(common::SplitLines(f.ReadText(wizardFile), 14), Texts);
    lbl_caption.SetCaption(Texts.WelcomeHeading);
  } else {
    // Without a settings file the window is centred here; with one, the page flags below decide
    // where it goes.
    Centre();
  }
  SetCaption(Texts.Caption);
  lblInfo1.SetCaption(Texts.WelcomeText);
  lblInfo2.SetCaption(Texts.InstallText);
  Label7.SetCaption(Texts.FolderText);
  Label16.SetCaption(Texts.FolderPrompt);
  lblSuccess1.SetCaption(Texts.SuccessText);
  lblSuccess2.SetCaption(Texts.TrayHint);
  ui::App().SetTitle(Caption());
  ProgramFilesFolder = ReadProgramFiles();
  edt_filename.SetCaption(ProposeFolder(Texts.DefaultFolder, ProgramFilesFolder, ProjectName));
  // Welcome page hidden but folder page shown: jump straight to the folder page. Welcome shown:
  // centre and wait. Neither shown: go off-screen and run straight through to the install.
  if (!Texts.ShowWelcome && Texts.ShowFolder) {
    btn_nextClick();
  } else if (Texts.ShowWelcome) {
    Centre();
  } else {
    HideAway();
    btn_nextClick();
  }
}

void TfrmInstall::FormActivate() {
  // The Next button has the focus when the window first comes up.
  if (focusSet_ || !btn_next.CanFocus()) return;
  focusSet_ = true;
  btn_next.SetFocus();
}

std::string TfrmInstall::ReadProgramFiles() {
  auto v = platform::Get().Registry().RegRead(platform::RegRoot::LocalMachine,
                                              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  // A missing value, or one that is not a string, gives an empty folder, and ProposeFolder
  // receives that empty string.
  if (!v || (v->type != platform::RegType::String && v->type != platform::RegType::ExpandString)) return "";
  return v->data;
}

void TfrmInstall::Centre() {
  auto& d = platform::Get().Desktop();
  SetBounds(d.GetSystemMetrics(platform::sm::CxScreen) / 2 - Width() / 2,
            d.GetSystemMetrics(platform::sm::CyScreen) / 2 - Height() / 2, Width(), Height());
}

// The window still exists and keeps working; it is only moved off the visible screen while pages
// are passed.
void TfrmInstall::HideAway() { SetBounds(-1000, -1000, Width(), Height()); }

// Falls back to the emblem when the file is missing or loading throws common::Error; any other
// exception passes on to the caller.
void TfrmInstall::ShowPicture(const std::string& file) {
  const std::string path = SetupFolder + file;
  if (Files().FileExists(path)) {
    try {
      imgInstall.LoadFromFile(path);
      return;
    } catch (const common::Error&) {
      // Not a picture the system can draw: the default one stands in.
    }
  }
  imgInstall.SetPicture(imgDefault.GetPicture());
}

void TfrmInstall::btn_nextClick() {
  const std::string page = Notebook.ActivePage();
  if (page == kPageWelcome) {
    // After must be read before InstallStep and FinishStep, which depend on its flags and
    // after-action.
    ReadAfterSettings(Files(), SetupFolder, After);
    // A hidden page is made active and passed by calling this method again, so a run needs at most
    // three levels: welcome, folder, finish.
    if (Texts.ShowFolder) {
      Centre();
      ShowPicture("Install2.bmp");
      lbl_caption.SetCaption(Texts.FolderHeading);
      Notebook.SetActivePage(kPageFolder);
      btn_back.SetEnabled(true);
      btn_next.SetEnabled(true);
    } else {
      HideAway();
      Notebook.SetActivePage(kPageFolder);
      btn_nextClick();
    }
  } else if (page == kPageFolder) {
    // False means the window is already closing, so the pages are left as they are.
    if (!InstallStep()) return;
    if (Texts.ShowFinish) {
      Centre();
      ShowPicture("Install3.bmp");
      lbl_caption.SetCaption(Texts.FinishHeading);
      Notebook.SetActivePage(kPageFinish);
      btn_back.SetEnabled(false);
      btn_next.SetEnabled(true);
      btn_next.SetCaption("&Finish");
      // The step disabled the focused button; Enter finishes once it is back.
      if (btn_next.CanFocus()) btn_next.SetFocus();
    } else {
      HideAway();
      Notebook.SetActivePage(kPageFinish);
      btn_nextClick();
    }
  } else if (page == kPageFinish) {
    FinishStep();
  }
}

void TfrmInstall::btn_backClick() {
  // Only the folder page goes back; Back is disabled on the welcome and finish pages.
  if (Notebook.ActivePage() != kPageFolder) return;
  ShowPicture("Install1.bmp");
  lbl_caption.SetCaption(Texts.WelcomeHeading);
  Notebook.SetActivePage(kPageWelcome);
  btn_back.SetEnabled(false);
  btn_next.SetEnabled(true);
}

void TfrmInstall::btn_cancelClick() {
  if (ui::MessageDlg("Are you sure you want to abort the installation?", ui::MsgDlgType::Confirmation,
                     ui::mb::YesNo) == ui::mb::IdYes)
    Close();
}

void TfrmInstall::btn_filenameClick() {
  // The picker opens at the Program Files folder, not at the folder in the edit box.
  const std::string start = ReadProgramFiles();
  platform::FolderPickOptions options;
  // The user may type a folder that does not exist yet; it is created after a confirmation.
  options.allowTyped = options.createTyped = options.confirmCreate = true;
  auto picked = platform::Get().Dialogs().PickFolder(Handle(), Label16.Caption(), start, options);
  if (picked) edt_filename.SetCaption(FolderFromPick(*picked, ProjectName));
}

void TfrmInstall::TimerCloseTimer() { Close(); }

void TfrmInstall::FormCloseQuery(bool& canClose) {
  // Closing empties the setup folder: not under a step that still copies from it.
  if (stepRunning_) {
    // InstallStep and FinishStep check for this after their step and close the window then.
    closePending_ = true;
    canClose = false;
  }
}

void TfrmInstall::FormClose(ui::CloseAction&) {
  // Stops any pending TimerClose tick from calling Close again.
  TimerClose.SetEnabled(false);
  // Only the package's own files go; anything else in the folder stays.
  std::vector<std::string> own =
      PackageOwnNames(ProjectName, ReadExtrasList(Files(), SetupFolder), After.AfterFile);
  for (auto& n : own) n = common::UpperAZ(n);
  FileListBox1.SetDirectory(SetupFolder);
  for (const std::string& name : FileListBox1.Items())
    if (std::find(own.begin(), own.end(), common::UpperAZ(name)) != own.end()) Files().DeleteFile(SetupFolder + name);
}

// Any exception is shown and treated like a failed copy. Both a failure and a close requested
// during the step close the window and return false.
bool TfrmInstall::InstallStep() {
  stepRunning_ = true;
  bool ok = false;
  try {
    ok = InstallSteps();
  } catch (const std::exception& e) {
    // A write or version error stops the step; the window then closes as after a failed copy.
    ui::App().ShowException(e.what());
  }
  stepRunning_ = false;
  if (!ok || closePending_) {
    Close();
    return false;
  }
  return true;
}

void TfrmInstall::WriteIni(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& value) {
  if (!platform::Get().Profile().WriteProfileString(file, section, key, value))
    throw common::FileError("Unable to write to " + file);
}

bool TfrmInstall::InstallSteps() {
  auto& f = Files();
  // InstallFolder gives no trailing backslash here; each path built below adds one.
  const std::string folder = InstallFolder();
  bool made = f.FolderExists(folder);
  if (!made) {
    try {
      // Creation counts only if the folder exists afterwards; an exception counts as a failure.
      made = f.CreateFolder(folder) && f.FolderExists(folder);
    } catch (const std::exception&) {
      made = false;
    }
  }
  if (!made) {
    InfoBox("Installation aborted, destination directory unable to be created.\r" + folder);
    return false;
  }
  // WriteIni throws on failure; InstallStep catches it and the window closes.
  WriteIni(WindowsFolder + "\\" + ProjectName + ".ini", common::kSaverIniSection, common::kSaverIniPathKey,
           folder + "\\");
  btn_back.SetEnabled(false);
  btn_next.SetEnabled(false);
  btn_cancel.SetEnabled(false);
  // Set before the copies; any copy that leaves no target file clears it.
  InstallOk = true;
  Pump();
  // The installer copies itself under the name that ChooseRole maps to the uninstall role.
  f.CopyFile(SetupFolder + "Install.exe", folder + "\\Uninstall.exe", true);
  const std::string saverName = ProjectName + common::kSaverExtension;
  const std::string saverTarget = WindowsFolder + "\\" + saverName;
  // The saver is copied only when the package has it, and a copy counts as successful when its
  // target then exists.
  if (f.FileExists(SetupFolder + saverName)) {
    f.CopyFile(SetupFolder + saverName, saverTarget, true);
    if (!f.FileExists(saverTarget)) {
      ui::ShowMessage(kCopyFailed + saverTarget);
      InstallOk = false;
    }
  }
  Pump();
  Pump();
  // FlashCheck may throw when version information is missing, which ends the step through
  // InstallStep's catch.
  FlashCheck();
  const auto list = PackageFileList(ProjectName);
  for (const auto& e : list) {
    // Positions 1 and 2 are not copied here; FILE1 is logged separately below as the saver's full
    // path in the Windows folder.
    if (e.position < 3) continue;
    Pump();
    if (Skipped(e, After)) continue;
    if (f.FileExists(SetupFolder + e.name)) {
      const std::string target = folder + "\\" + e.name;
      f.CopyFile(SetupFolder + e.name, target, true);
      if (!f.FileExists(target)) {
        ui::ShowMessage(kCopyFailed + target);
        InstallOk = false;
        // The first failed copy stops the loop, and the install is aborted below.
        break;
      }
    }
    Pump();
  }
  Invalidate();
  if (!InstallOk) {
    ui::ShowMessage("Installation aborted!, Files will not have been installed properly.");
    return false;
  }
  auto& profile = platform::Get().Profile();
  const std::string shared = WindowsFolder + "\\" + common::kSharedIniFile;
  try {
    profile.EraseProfileSection(shared, ProjectSection);
  } catch (const std::exception&) {
    // A section that cannot be erased is written over.
  }
  WriteIni(shared, ProjectSection, "DataPath", folder);

  // FILE1 holds a full path; the other FILES entries are bare names, which the uninstaller
  // resolves against the log folder.
  InstallLogWriter log(profile, LogPath(folder));
  if (f.FileExists(saverTarget)) log.Write("FILES", LogKey("FILE", 1), saverTarget);
  for (const auto& e : list)
    if (e.position >= 3 && f.FileExists(SetupFolder + e.name)) log.Write("FILES", LogKey("FILE", e.position), e.name);

  const std::string group =
      platform::Get().Shell().SpecialFolderPath(platform::SpecialFolder::Programs) + "\\" + ProjectName +
      " screen saver";
  // Only the exact text "True" switches an option on here.
  if (After.StartMenuFlag == "True") MakeStartMenuGroup(group);
  const std::string desktopLink = ProjectName + " screen saver.lnk";
  if (After.DesktopFlag == "True") {
    platform::ShellLink link;
    link.linkPath = platform::Get().Shell().SpecialFolderPath(platform::SpecialFolder::Desktop) + "\\" + desktopLink;
    link.description = ProjectName + " screen saver";
    link.target = folder + "\\RunSaver.exe";
    link.workingFolder = folder;
    SetLinkIcon(link, link.target);
    platform::Get().Shell().WriteShellLink(link);
  }
  // SHORTCUT4 stays clear of SHORTCUT1 to SHORTCUT3, which MakeStartMenuGroup writes to the
  // SHORTCUTS section; the uninstaller joins this bare name with the desktop folder.
  if (After.DesktopFlag == "True") log.Write("DESKTOP", "SHORTCUT4", desktopLink);
  // The key name matches the Run value that FinishSteps writes, so the uninstaller can delete it.
  if (After.TrayFlag == "True") log.Write("REGISTRY", "KEY1", ProjectName + " screen saver");
  // DIRECTORY1 is the install folder and DIRECTORY2 the Start menu group; the uninstaller removes
  // them only after the files.
  log.Write("DIRECTORIES", "DIRECTORY1", folder);
  if (After.StartMenuFlag == "True") log.Write("DIRECTORIES", "DIRECTORY2", group);
  log.Write("INIFILE", "CFGFILE", common::kSharedIniFile);
  log.Write("INIFILE", "SECTION", ProjectSection);
  Invalidate();
  return true;
}

void TfrmInstall::SetLinkIcon(platform::ShellLink& link, const std::string& target) {
  const std::string icon = InstallFolder() + "\\" + ProjectName + common::kIconExtension;
  // Uses the project's icon from the install folder when it exists, otherwise the first icon of
  // the link's own target.
  link.iconPath = Files().FileExists(icon) ? icon : target;
  link.iconIndex = 0;
}

void TfrmInstall::MakeStartMenuGroup(const std::string& group) {
  auto& f = Files();
  auto& shell = platform::Get().Shell();
  const std::string programs = shell.SpecialFolderPath(platform::SpecialFolder::Programs);
  const std::string folder = InstallFolder();
  f.CreateFolder(group);
  struct Entry {
    int number;
    std::string name, target;
    bool made;
  };
  // Unlike the "True" tests elsewhere, these links are made unless the flag is exactly "False". An
  // empty DesktopFlag, for example, still gets the saver link in the group but no desktop link.
  const Entry entries[] = {
      {1, ProjectName + " task tray program", "TaskTray.exe", After.TrayFlag != "False"},
      {2, ProjectName + " screen saver", "RunSaver.exe", After.DesktopFlag != "False"},
      {3, "Uninstall", "Uninstall.exe", true},
  };
  InstallLogWriter log(platform::Get().Profile(), LogPath(folder));
  for (const Entry& e : entries) {
    if (!e.made) continue;
    platform::ShellLink link;
    // Each link is written in the Programs folder first and then moved into the group.
    link.linkPath = programs + "\\" + e.name + ".lnk";
    link.description = e.name;
    link.target = folder + "\\" + e.target;
    link.workingFolder = folder;
    if (e.number == 3) {
      link.iconPath = link.target;
      link.iconIndex = 0;
    } else {
      SetLinkIcon(link, link.target);
    }
    shell.WriteShellLink(link);
    const std::string inGroup = group + "\\" + e.name + ".lnk";
    f.MoveFile(link.linkPath, inGroup);
    // A group that already held the link keeps it; the new one goes.
    f.DeleteFile(link.linkPath);
    // The log number is the entry number, so the links are logged as SHORTCUT1 to SHORTCUT3.
    log.Write("SHORTCUTS", LogKey("SHORTCUT", e.number), inGroup);
  }
}

void TfrmInstall::FlashCheck() {
  auto& f = Files();
  const std::string package = SetupFolder + "swFlash.ocx";
  if (!f.FileExists(package)) {
    InfoBox("Unable to find file swflash.ocx.");
    return;
  }
  std::string system = platform::Get().SystemInfo().SystemFolder();
  if (system.empty() || system.back() != '\\') system += '\\';
  const std::string installed = system + "Macromed\\flash\\swFlash.ocx";
  // When the control is not installed, it is copied and registered without a version check.
  if (!f.FileExists(installed)) {
    CopyAndRegister(installed);
    return;
  }
  auto installedVersion = f.GetFileVersion(installed);
  // The package version is read only when the installed one could be read; if either is missing,
  // an exception is thrown.
  auto packageVersion = installedVersion ? f.GetFileVersion(package) : std::nullopt;
  if (!installedVersion || !packageVersion) throw common::Error("Fixed file info not available");
  // Replaced only when the package's version is newer, so an equal or newer installed control
  // stays.
  if (IsNewer(*packageVersion, *installedVersion)) CopyAndRegister(installed);
}

void TfrmInstall::FinishStep() {
  // A second press while the step lets messages run must not start it again.
  if (finishing_) return;
  // Never reset, because the window closes at the end of this method whatever happens.
  finishing_ = true;
  btn_next.SetEnabled(false);
  // Holds back any close requested while FinishSteps pumps messages; Close then runs once at the
  // end.
  stepRunning_ = true;
  try {
    FinishSteps();
  } catch (const std::exception&) {
    // Whatever failed ends the finish work without a message; the window closes as usual.
  }
  stepRunning_ = false;
  Close();
}

void TfrmInstall::SwitchScreenSaverOn() {
  auto& p = platform::Get();
  // The value is written only where the desktop key exists; a failed write throws and ends the
  // finish work.
  if (p.Registry().RegKeyExists(platform::RegRoot::CurrentUser, kDesktopKey) &&
      !p.Registry().RegWrite(platform::RegRoot::CurrentUser, kDesktopKey, "ScreenSaveActive",
                             platform::RegString("1")))
    throw common::Error("Unable to write ScreenSaveActive");
}

void TfrmInstall::FinishSteps() {
  auto& p = platform::Get();
  auto& f = Files();
  const std::string folder = InstallFolder();
  // The saver is named first by its plain file name; once the data file has been read, the entry
  // is rewritten below with the short path.
  p.Profile().WriteProfileString(kSystemIni, "boot", "SCRNSAVE.EXE", ProjectName + common::kSaverExtension);
  Pump();
  SwitchScreenSaverOn();
  Pump();
  p.Desktop().SetScreenSaveActive(true);
  Pump();
  // The system's own setting names the saver by its short form.
  const auto dataLines = common::SplitLines(f.ReadText(SetupFolder + common::kDataFile), 1);
  // An empty data file leaves the name empty.
  const std::string name = dataLines.empty() ? std::string() : dataLines[0];
  std::string shortForm = f.ShortPath(WindowsFolder + "\\" + name + common::kSaverExtension);
  // The short path is cut to at most 259 characters.
  if (shortForm.size() > 259) shortForm.resize(259);
  p.Profile().WriteProfileString(kSystemIni, "boot", "SCRNSAVE.EXE", shortForm);
  SwitchScreenSaverOn();
  p.Desktop().SetScreenSaveActive(true);
  if (After.TrayFlag == "True") {
    const std::string tray = folder + "\\TaskTray.exe";
    // The tray program is started now and registered under Run with its path in quotes, so a
    // folder name with spaces still works.
    p.Shell().ShellOpen(tray, platform::ShowCommand::Normal);
    if (p.Registry().RegCreateKey(platform::RegRoot::CurrentUser, kRunKey) &&
        !p.Registry().RegWrite(platform::RegRoot::CurrentUser, kRunKey, ProjectName + " screen saver",
                               platform::RegString("\"" + tray + "\"")))
      throw common::Error("Unable to write the Run value");
  }
  InstallExtras();
  p.Sync().Sleep(500);
  RunAfterAction();
}

void TfrmInstall::InstallExtras() {
  auto& f = Files();
  const std::string folder = InstallFolder();
  InstallLogWriter log(platform::Get().Profile(), LogPath(folder));
  int number = kFirstExtraNumber;
  // Each accepted extra is moved, copied into the install folder and deleted from the setup
  // folder, and logged from FILE17 upward. A rejected name uses no number.
  for (const std::string& name : ReadExtrasList(f, SetupFolder)) {
    // Only names inside the setup and install folders: a drive, a root or
    // ".." would copy, delete or log files elsewhere.
    if (!IsSafeRelativeName(name)) continue;
    f.CopyFile(SetupFolder + name, folder + "\\" + name, true);
    f.DeleteFile(SetupFolder + name);
    log.Write("FILES", LogKey("FILE", number), name);
    ++number;
  }
}

void TfrmInstall::RunAfterAction() {
  auto& p = platform::Get();
  // A non-numeric or unknown AfterAction does nothing. 1 asks the desktop window to start the
  // screen saver now. 2 opens the display settings without waiting for them. 3 opens
  // After.AfterFile from the install folder when it exists.
  switch (common::StrToInt(After.AfterAction)) {
    case 1:
      p.Desktop().PostWindowMessage(p.Desktop().DesktopWindow(), platform::msg::SysCommand,
                                    platform::msg::ScScreenSave, 0);
      break;
    case 2:
      if (platform::Handle h = p.Shell().StartProcess(kDisplaySettingsCommand, platform::ShowCommand::Normal))
        p.Shell().CloseProcess(h);
      break;
    case 3: {
      const std::string file = InstallFolder() + "\\" + After.AfterFile;
      if (!After.AfterFile.empty() && Files().FileExists(file)) p.Shell().ShellOpen(file, platform::ShowCommand::Normal);
      break;
    }
    default:
      break;
  }
}

void TfrmInstall::CopyAndRegister(const std::string& target) {
  auto& f = Files();
  // Creates the target's folder: for "C:\W\System\Macromed\flash\swFlash.ocx" the name and its
  // backslash are cut, leaving "C:\W\System\Macromed\flash".
  f.CreateFolder(target.substr(0, target.size() - common::FileNameOf(target).size() - 1));
  Pump();
  f.CopyFile(SetupFolder + kControlFile, target, true);
  Pump();
  // A failed copy is reported, but the registration is still started.
  if (!f.FileExists(target)) ui::ShowMessage(kCopyFailed + target);
  auto& shell = platform::Get().Shell();
  // Not waited for: the registration tool reports nothing the install uses.
  if (platform::Handle h = shell.StartProcess("REGSVR32.EXE /s " + target, platform::ShowCommand::Normal))
    shell.CloseProcess(h);
  Pump();
}

}  // namespace setup
