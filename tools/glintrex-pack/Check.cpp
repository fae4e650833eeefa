/*
 * Reads a package folder the way the saver and setup would, and turns each problem into a finding
 * of level error, warning or note. CheckPackage loads Data.dat once and passes it through the
 * shared parsers for setup, full-screen play, the settings dialog and the preview. It then
 * inspects the files that those results point to. Every finding goes through a Report, so findings
 * come out in the order the checks run. Only error findings make HasErrors true, and that alone
 * decides whether the package counts as playable.
 */
#include <algorithm>

#include "Pack.h"
#include "common/DataFile.h"
#include "common/Digest.h"
#include "common/Errors.h"
#include "common/IntText.h"
#include "common/SideFiles.h"
#include "common/Text.h"

namespace pack {

namespace {

// Collects findings in the order they are raised; CheckPackage returns this vector unchanged.
class Report {
 public:
  void Error(std::string text) { findings.push_back({Finding::Level::Error, std::move(text)}); }
  void Warning(std::string text) { findings.push_back({Finding::Level::Warning, std::move(text)}); }
  void Note(std::string text) { findings.push_back({Finding::Level::Note, std::move(text)}); }
  std::vector<Finding> findings;
};

std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// Names a Data.dat line by its 1-based number and by its field name, so that messages point at
// both.
std::string LineName(int n) {
  return "Data.dat line " + std::to_string(n) + " (" + std::string(common::DataFieldName(n)) + ")";
}

std::string ErrorText(const common::ReadError& e) {
  if (e.line == 0) return "Data.dat: " + e.text;
  return LineName(e.line) + ": " + e.text;
}

// The text of one line of Data.dat; "" past the end.
std::string LineAt(const std::string& data, int n) {
  // When fewer than n lines come back, line n lies past the end of the data and the empty string
  // is returned; n counts from 1.
  const auto lines = common::SplitLines(data, static_cast<std::size_t>(n));
  return lines.size() >= static_cast<std::size_t>(n) ? lines[static_cast<std::size_t>(n) - 1] : std::string();
}

// A string shorter than the prefix never matches, so a file of one or two bytes fails every
// signature.
bool StartsWith(const std::string& bytes, std::string_view prefix) {
  return bytes.compare(0, prefix.size(), prefix) == 0;
}

// Whether an optional picture or movie is usable; warns when it is not.
void CheckSignature(Report& r, const fs::path& file, std::string_view what,
                    std::initializer_list<std::string_view> signatures, std::string_view consequence) {
  // Only the first four bytes are compared, which covers the longest signature passed in. An
  // unreadable file gives a warning, just like a wrong signature, because these files are optional
  // and never stop the package from playing.
  try {
    const std::string head = ReadFile(file).substr(0, 4);
    for (auto s : signatures)
      if (StartsWith(head, s)) return;
    r.Warning(file.filename().string() + " is not " + std::string(what) + ": " + std::string(consequence));
  } catch (const PackError& e) {
    r.Warning(std::string(e.what()) + ": " + std::string(consequence));
  }
}

// An empty list gives no finding. Fewer than three lines gives one warning and skips the check of
// each line, because the whole path goes unused then.
void CheckPath(Report& r, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  if (lines.size() < 3) {
    r.Warning("Path.Dat has " + std::to_string(lines.size()) +
              " line(s); a path needs at least 3, so the saver does not use it");
    return;
  }
  // Counts the lines that ParsePathLine does not mark Unplayable; each unplayable line gets its
  // own warning with its 1-based number.
  int playable = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (common::ParsePathLine(lines[i]).kind == common::PathStep::Kind::Unplayable)
      r.Warning("Path.Dat line " + std::to_string(i + 1) + " " + Quote(lines[i]) +
                " cannot be played (expected X:Y:N or CLICK)");
    else
      ++playable;
  }
  r.Note("Path.Dat: " + std::to_string(playable) + " of " + std::to_string(lines.size()) +
         " lines can be played");
}

// Why an Extras.txt name would make setup copy from, and uninstall delete in,
// a place outside its folders; "" when the name stays inside.
std::string EscapingNameProblem(const std::string& name) {
  // An empty name passes here; CheckPackage stops reading Extras.txt at the first empty line in
  // any case.
  if (name.empty()) return {};
  if (name.front() == '\\' || name.front() == '/') return "is absolute";
  // A letter followed by a colon, as in "c:x", counts as a drive even when no separator follows.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return "carries a drive";
  // Walks the name one segment at a time, splitting at either kind of separator, and reports a
  // segment that is exactly "..". For "a/../b" the segment "a" spans 0 to 1, then ".." spans 2 to
  // 4 and matches. Names such as "..x" pass. The loop ends when start passes the size, so a
  // trailing separator leaves one empty segment, which never matches.
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
    if (name.compare(start, end - start, "..") == 0) return "climbs out with '..'";
    start = end + 1;
  }
  return {};
}

}  // namespace

// Warnings and notes never make a package fail.
bool HasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.level == Finding::Level::Error; });
}

std::vector<Finding> CheckPackage(const fs::path& folder, const CheckOptions& options) {
  Report r;
  std::error_code ec;
  // The error_code overload makes a folder that cannot be examined count as "not a folder" instead
  // of throwing.
  if (!fs::is_directory(folder, ec)) {
    r.Error(Quote(folder.string()) + " is not a folder");
    return r.findings;
  }
  // Without a readable Data.dat none of the parsers below can run, so each of these failures
  // returns its single error at once.
  const auto dataFile = FindFile(folder, common::kDataFile);
  if (!dataFile) {
    r.Error("Data.dat is missing: the saver closes at once and setup installs nothing");
    return r.findings;
  }
  std::string data;
  try {
    data = ReadFile(*dataFile);
  } catch (const PackError& e) {
    r.Error(e.what());
    return r.findings;
  }
  // Looked up once; the digest hook, the movie-source check and the preview check all use it.
  const auto movie = FindFile(folder, common::kMovieFile);

  // setup: the names it builds from line 1.
  const common::InstallData install = common::ParseInstall(data);
  if (auto problem = FileNameProblem(install.ProjectName); !problem.empty())
    r.Error(LineName(common::line::ProjectName) + " " + Quote(install.ProjectName) + ": " + problem);
  if (install.ProjectSection.empty())
    r.Warning(LineName(common::line::ProjectSection) + " is empty: setup records the package under an empty "
              "section of GlintrexSaver.ini");
  if (options.programs) {
    const std::string saver = install.ProjectName + common::kSaverExtension;
    // The saver check is skipped for an empty project name, since the file name would be just the
    // extension.
    if (!install.ProjectName.empty() && !FindFile(folder, saver))
      r.Error(saver + " (the saver) is missing: setup installs no screen saver");
    if (!FindFile(folder, common::kSetupProgramFile))
      r.Error(std::string(common::kSetupProgramFile) + " (setup) is missing: the package cannot be installed");
  }

  // saver, full screen.
  common::FullScreenHooks hooks;
  // ParseFullScreen calls these hooks to get Path.Dat and the movie digest. A missing Path.Dat
  // gives an empty list. Read failures are rethrown as common::FileError, so they leave each hook
  // as that type.
  hooks.loadPath = [&] {
    const auto path = FindFile(folder, common::kPathFile);
    if (!path) return std::vector<std::string>{};
    try {
      return common::SplitLines(ReadFile(*path));
    } catch (const PackError& e) {
      throw common::FileError(e.what());
    }
  };
  hooks.movieDigest = [&]() -> std::optional<std::uint32_t> {
    if (!movie) return std::nullopt;
    try {
      return common::MovieDigestOfBytes(ReadFile(*movie));
    } catch (const PackError& e) {
      throw common::FileError(e.what());
    }
  };
  const common::FullScreenData play = common::ParseFullScreen(data, hooks);
  if (play.error) {
    r.Error(ErrorText(*play.error) + "; the saver shows this message and ignores lines " +
            std::to_string(play.error->line + 1) + " to 50 (no digest test, no display change)");
  }
  // Failed and Passed both dereference movieDigest. NoMovie and NotReached add nothing here; a
  // missing movie is judged just below.
  switch (play.digest) {
    case common::FullScreenData::Digest::Failed:
      r.Error("Movie.swf has digest " + common::DigestText(*play.movieDigest) + " but " +
              LineName(common::line::MovieDigest) + " reads " +
              Quote(LineAt(data, common::line::MovieDigest)) +
              ": the saver closes at once without playing");
      break;
    case common::FullScreenData::Digest::Passed:
      r.Note("Movie.swf digest " + common::DigestText(*play.movieDigest) + " matches line 49");
      break;
    case common::FullScreenData::Digest::NoMovie:
    case common::FullScreenData::Digest::NotReached: break;
  }
  // Without Movie.swf, only the source "FILE" is an error; any other source gives a note and is
  // not checked. When Movie.swf exists, only its signature is checked.
  if (!movie && play.MovieSource) {
    if (*play.MovieSource == "FILE")
      r.Error("Movie.swf is missing and " + LineName(common::line::MovieSource) +
              " is FILE: the saver shows a black screen");
    else
      r.Note("no Movie.swf: the saver plays " + Quote(*play.MovieSource) + " (not checked)");
  } else if (movie) {
    CheckSignature(r, *movie, "a Flash movie", {"FWS", "CWS", "ZWS"}, "the saver cannot play it");
  }
  // The restart delay is judged only when the parse got that far, so a line that was never reached
  // gives no note.
  if (play.linesRead >= common::line::RestartDelay &&
      !common::TryStrToInt(LineAt(data, common::line::RestartDelay)))
    r.Note(LineName(common::line::RestartDelay) + " is not a number: the restart delay is 30 seconds");
  if (play.PathLines) CheckPath(r, *play.PathLines);

  // saver, settings dialog.
  const common::SettingsDialogData dialog = common::ParseSettingsDialog(data);
  // Both parsers can fail on the same line; the dialog's error is dropped in that case, so the
  // problem is reported once.
  if (dialog.error && !(play.error && play.error->line == dialog.error->line))
    r.Error("settings dialog: " + ErrorText(*dialog.error) + "; the dialog shows this message");
  if (dialog.SettingsPicture) {
    const std::string& code = *dialog.SettingsPicture;
    // "0" asks for no picture and gives no finding. "1" and "2" need their files. Any other code
    // gives a warning.
    if (code == "1") {
      if (auto bmp = FindFile(folder, common::kConfigBitmapFile))
        CheckSignature(r, *bmp, "a Windows bitmap", {"BM"}, "the settings dialog shows an error");
      else
        r.Warning("SettingsPicture is 1 but Config.bmp is missing: the settings dialog shows the movie");
    } else if (code == "2") {
      if (auto swf = FindFile(folder, common::kConfigMovieFile))
        CheckSignature(r, *swf, "a Flash movie", {"FWS", "CWS", "ZWS"}, "the settings dialog shows nothing");
      else
        r.Warning("SettingsPicture is 2 but Config.swf is missing: the settings dialog shows a black area");
    } else if (code != "0") {
      r.Warning(LineName(common::line::SettingsPicture) + " " + Quote(code) +
                " is none of 0, 1, 2: the settings dialog shows no picture");
    }
  }

  // saver, preview.
  const common::PreviewData preview = common::ParsePreview(data);
  // A preview movie needs Movie.swf or a fallback address. Otherwise only the first file found is
  // checked: Preview.bmp first, then NAME.ico.
  if (preview.PreviewMovie) {
    if (!movie && preview.FallbackMovie.empty())
      r.Warning("PreviewMovie is True but there is no Movie.swf and no movie address: the preview stays empty");
  } else if (auto bmp = FindFile(folder, common::kPreviewBitmapFile)) {
    CheckSignature(r, *bmp, "a Windows bitmap", {"BM"}, "the preview fails");
  } else if (auto icon = FindFile(folder, install.ProjectName + common::kIconExtension)) {
    // The icon signature holds zero bytes, so its length is given explicitly; a plain literal
    // would end at the first zero.
    CheckSignature(r, *icon, "a Windows icon", {std::string_view("\0\0\1\0", 4)}, "the preview fails");
  } else {
    r.Note("no Preview.bmp and no " + install.ProjectName + common::kIconExtension +
           ": the preview bounces the saver's own icon");
  }

  // setup: extra files and the tray program.
  if (auto extras = FindFile(folder, common::kExtrasFile)) {
    try {
      // Reading stops at the first empty line, so names after it are never checked. A name that
      // escapes the folders is an error, and a name missing from the package is a warning.
      for (const std::string& name : common::SplitLines(ReadFile(*extras))) {
        if (name.empty()) break;
        if (auto problem = EscapingNameProblem(name); !problem.empty())
          r.Error("Extras.txt names " + Quote(name) + ", which " + problem +
                  ": setup would copy it from outside the package to outside the install folder, and uninstall "
                  "would delete it there");
        else if (!FindFile(folder, name))
          r.Warning("Extras.txt names " + Quote(name) + ", which is not in the package: setup copies nothing for it");
      }
    } catch (const PackError& e) {
      r.Warning(e.what());
    }
  }
  if (auto after = FindFile(folder, common::kAfterFile)) {
    try {
      const auto lines = common::SplitLines(ReadFile(*after), 2);
      if (lines.size() >= 2 && lines[1] == "True" && !FindFile(folder, "TaskTray.exe"))
        r.Warning("After.txt asks for the tray program but TaskTray.exe is missing");
    } catch (const PackError& e) {
      r.Warning(e.what());
    }
  }
  return r.findings;
}

}  // namespace pack
