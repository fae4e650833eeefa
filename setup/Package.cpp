/*
 * Holds the setup program's rules for the package: reading After.txt and Extras.txt, the fixed
 * file list and its skip conditions, the wizard texts and their Install.dat overrides, and the
 * checks on folder and file names. The texts start from DefaultTexts and are then replaced line by
 * line by ApplyWizardSettings, where a line equal to its template keeps the built-in text.
 */
#include "setup/Package.h"

#include <tuple>

#include "common/DataFile.h"
#include "common/SideFiles.h"

namespace setup {

namespace {

std::vector<std::string> ReadLines(common::FileSource& files, const std::string& path, std::size_t max) {
  auto lines = common::SplitLines(files.ReadText(path), max);
  // Trims or pads to exactly max lines, so every index below max is valid; a short file gives
  // empty lines.
  lines.resize(max);
  return lines;
}

// A line equal to its template keeps the built-in text; any other line is taken as it is.
void ApplyLine(const std::string& line, const std::string& templ, std::string& target) {
  if (line != templ) target = line;
}

}  // namespace

void ReadAfterSettings(common::FileSource& files, const std::string& setupFolder, AfterSettings& s) {
  const std::string path = setupFolder + common::kAfterFile;
  // A missing file leaves s untouched; an existing but short file fills the missing fields with
  // empty strings.
  if (!files.FileExists(path)) return;
  auto l = ReadLines(files, path, 5);
  s = AfterSettings{l[0], l[1], l[2], l[3], l[4]};
}

std::vector<PackageEntry> PackageFileList(const std::string& projectName) {
  using S = PackageEntry::Skip;
  // Position 7 is left out, so positions are log numbers rather than list indexes.
  return {{1, projectName + common::kSaverExtension},
          {2, "SWFlash.ocx"},
          {3, "Saver.exe"},
          {4, common::kMovieFile},
          {5, "TaskTray.exe", S::TrayRefused},
          {6, common::kDataFile},
          {8, common::kContactsBitmapFile, S::TrayRefused},
          {9, projectName + common::kIconExtension},
          {10, common::kReadmeFile},
          {11, "RunSaver.exe", S::DesktopRefused},
          {12, common::kSettingsTextFile},
          {13, common::kPreviewBitmapFile},
          {14, "Path.dat"},
          {15, common::kConfigMovieFile},
          {16, common::kConfigBitmapFile}};
}

bool Skipped(const PackageEntry& e, const AfterSettings& after) {
  switch (e.skip) {
    case PackageEntry::Skip::Never: return false;
    // Only the exact text False skips the file; an empty or any other value installs it.
    case PackageEntry::Skip::TrayRefused: return after.TrayFlag == "False";
    case PackageEntry::Skip::DesktopRefused: return after.DesktopFlag == "False";
  }
  return false;
}

WizardTexts DefaultTexts(const std::string& projectName, bool hasTrayProgram) {
  WizardTexts t;
  const std::string heading = projectName + " screen saver installation";
  t.WelcomeHeading = t.FolderHeading = t.FinishHeading = heading;
  t.WelcomeText = kWelcomeText;
  t.InstallText = "This program will install the " + projectName + " screen saver onto your system.";
  t.FolderText = kFolderText;
  t.FolderPrompt = kFolderPrompt;
  t.SuccessText = "The " + projectName + " screen saver has been installed successfully.";
  if (hasTrayProgram)
    t.TrayHint = "To activate the " + projectName +
                 " screen saver just click on its tray icon, right clicking the tray icon will bring up a menu of "
                 "options.";
  return t;
}

void ApplyWizardSettings(const std::vector<std::string>& given, WizardTexts& t) {
  std::vector<std::string> l = given;
  // Missing lines become empty, and an empty line differs from every template, so it clears that
  // text.
  l.resize(14);
  // The templates keep the literal {Project Name} token, so a line copied unchanged from a
  // template keeps the built-in text with the real name.
  const std::string heading = std::string(kProjectToken) + " screen saver installation";
  ApplyLine(l[0], "Setup", t.Caption);
  ApplyLine(l[1], heading, t.WelcomeHeading);
  ApplyLine(l[2], kWelcomeText, t.WelcomeText);
  ApplyLine(l[3], "This program will install the {Project Name} screen saver onto your system.", t.InstallText);
  ApplyLine(l[4], kFolderText, t.FolderText);
  ApplyLine(l[5], kFolderPrompt, t.FolderPrompt);
  ApplyLine(l[6], "The {Project Name} screen saver has been installed successfully.", t.SuccessText);
  ApplyLine(l[7],
            "To activate the {Project Name} screen saver just click on its tray icon, right clicking the tray icon "
            "will bring up a menu of options.",
            t.TrayHint);
  // A page shows only on exactly True; anything else, empty included, hides it.
  t.ShowWelcome = l[8] == "True";
  t.ShowFolder = l[9] == "True";
  t.ShowFinish = l[10] == "True";
  ApplyLine(l[11], heading, t.FolderHeading);
  ApplyLine(l[12], heading, t.FinishHeading);
  // Taken as it is, even when empty; ProposeFolder supplies the fallback.
  t.DefaultFolder = l[13];
}

std::string ProposeFolder(const std::string& defaultFolder, const std::string& programFiles,
                          const std::string& projectName) {
  // A leading $P$ stands for the Program Files folder, so "$P$\Saver" becomes programFiles +
  // "\Saver". One trailing backslash is then dropped.
  std::string f = defaultFolder.rfind("$P$", 0) == 0 ? programFiles + defaultFolder.substr(3) : defaultFolder;
  if (!f.empty() && f.back() == '\\') f.pop_back();
  // An empty result falls back to programFiles\projectName\Screen Saver, adding the separator only
  // when it is missing.
  if (f.empty()) {
    f = programFiles;
    if (f.empty() || f.back() != '\\') f += '\\';
    f += projectName + "\\Screen Saver";
  }
  return f;
}

std::string FolderFromPick(const std::string& folder, const std::string& projectName) {
  return folder + (folder.size() > 3 ? "\\" : "") + projectName + "\\Screen Saver";
}

bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) return false;
  return true;
}

bool IsSafeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  std::size_t start = 0;
  // Runs once more after a trailing separator, so the empty last part is checked too.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    // Windows drops trailing dots and spaces: "..." and ".. " climb as ".." does.
    const std::string part = name.substr(start, end - start);
    // A part made only of dots and spaces that contains two dots in a row is refused, such as
    // "..", "..." or ".. "; a single "." passes.
    if (part.find_first_not_of(". ") == std::string::npos && part.find("..") != std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

bool IsNewer(const platform::FileVersion& c, const platform::FileVersion& i) {
  return std::tie(c.major, c.minor, c.release, c.build) > std::tie(i.major, i.minor, i.release, i.build);
}

std::vector<std::string> PackageOwnNames(const std::string& projectName, const std::vector<std::string>& extras,
                                         const std::string& afterFile) {
  std::vector<std::string> names;
  // The file list's names come first, then the setup's own files, then the extras and the
  // after-file, but only when they are plain names.
  for (const auto& e : PackageFileList(projectName)) names.push_back(e.name);
  for (const char* n : {common::kWizardSettingsFile, common::kAfterFile, common::kExtrasFile, "Install1.bmp",
                        "Install2.bmp", "Install3.bmp", "Install.ico", common::kSetupProgramFile, "swFlash.ocx"})
    names.push_back(n);
  for (const auto& e : extras)
    if (IsPlainName(e)) names.push_back(e);
  if (IsPlainName(afterFile)) names.push_back(afterFile);
  return names;
}

std::vector<std::string> ReadExtrasList(common::FileSource& files, const std::string& setupFolder) {
  std::vector<std::string> out;
  const std::string path = setupFolder + common::kExtrasFile;
  if (!files.FileExists(path)) return out;
  for (auto& line : common::SplitLines(files.ReadText(path))) {
    // The list ends at the first empty line, and every line after it is ignored.
    if (line.empty()) break;
    out.push_back(line);
  }
  return out;
}

}  // namespace setup
