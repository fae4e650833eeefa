#pragma once
// What the setup program reads from the package: the file list, the wizard
// settings Install.dat, the after-install settings After.txt, and the rules
// for the proposed install folder.
#include <string>
#include <vector>

#include "common/FileSource.h"
#include "platform/Files.h"

namespace setup {

// After.txt: five lines, compared exactly ("True" and "False" tested apart).
struct AfterSettings {
  std::string AfterAction, TrayFlag, DesktopFlag, StartMenuFlag, AfterFile;
};
// Reads the five lines when the file exists; otherwise leaves s as it is.
void ReadAfterSettings(common::FileSource& files, const std::string& setupFolder, AfterSettings& s);

// One entry of the package file list; the position is its log number.
struct PackageEntry {
  enum class Skip { Never, TrayRefused, DesktopRefused };
  int position;
  std::string name;
  Skip skip = Skip::Never;
};
// Positions 1 to 16 (7 carries no file), in order.
std::vector<PackageEntry> PackageFileList(const std::string& projectName);
bool Skipped(const PackageEntry& e, const AfterSettings& after);

// The wizard's texts and page flags, built from the project name and
// overridden line by line by Install.dat.
struct WizardTexts {
  std::string Caption = "Setup";
  std::string WelcomeHeading, WelcomeText, InstallText, FolderText, FolderPrompt, SuccessText, TrayHint;
  std::string FolderHeading, FinishHeading;
  bool ShowWelcome = true, ShowFolder = true, ShowFinish = true;
  std::string DefaultFolder;
};
inline constexpr const char* kWelcomeText =
    "Thank you for using our software.  We are confident that you will find it a valuable addition to your "
    "software library.";
inline constexpr const char* kFolderText =
    "The software will install onto your system in a directory.  Please accept the suggested directory location "
    "and name or select one of your own using the select folder button.";
inline constexpr const char* kFolderPrompt = "Select the directory you wish to install into . . .";
inline constexpr const char* kProjectToken = "{Project Name}";
// The built-in texts; the tray hint only when the package has its tray program.
WizardTexts DefaultTexts(const std::string& projectName, bool hasTrayProgram);
// Applies the 14 lines of Install.dat to the built-in texts (missing lines are empty).
void ApplyWizardSettings(const std::vector<std::string>& lines, WizardTexts& t);

// The install folder proposed at start.
std::string ProposeFolder(const std::string& defaultFolder, const std::string& programFiles,
                          const std::string& projectName);
// The folder field after the picker was confirmed on folder.
std::string FolderFromPick(const std::string& folder, const std::string& projectName);

// A name that stays a single file name when joined to a folder: no folder
// separators, drive colon or wildcard, not "." or "..".
bool IsPlainName(const std::string& name);

// A relative name that stays inside the folder it is joined to (subfolders
// allowed): not empty, no drive, not rooted, no ".." part.
bool IsSafeRelativeName(const std::string& name);

// Versions compare part by part.
bool IsNewer(const platform::FileVersion& candidate, const platform::FileVersion& installed);

// The names in the setup folder that belong to the package and may go when
// the wizard closes (compared without regard to case).
std::vector<std::string> PackageOwnNames(const std::string& projectName, const std::vector<std::string>& extras,
                                         const std::string& afterFile);
// Extras.txt: the lines up to the first empty one.
std::vector<std::string> ReadExtrasList(common::FileSource& files, const std::string& setupFolder);

}  // namespace setup
