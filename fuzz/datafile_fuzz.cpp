// Data.dat through every reader. Input parts (cut at 0xFF): Data.dat,
// Path.Dat, Movie.swf. Each reader runs on the text, and the file-backed
// readers run on the same files in an in-memory package folder: both must
// agree, and the readers' own promises must hold.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "common/DataFile.h"
#include "common/Digest.h"
#include "common/SideFiles.h"
#include "tests/support/FakePlatform.h"

namespace {

const std::string kFolder = "C:\\Savers\\Fuzz\\";

bool Same(const common::FullScreenData& a, const common::FullScreenData& b) {
  const bool sameError = a.error.has_value() == b.error.has_value() &&
                         (!a.error || (a.error->line == b.error->line && a.error->text == b.error->text &&
                                       a.error->kind == b.error->kind));
  return sameError && a.linesRead == b.linesRead && a.BannerText == b.BannerText &&
         a.BackgroundColor == b.BackgroundColor && a.BannerColor == b.BannerColor &&
         a.BannerTextColor == b.BannerTextColor && a.MovieSource == b.MovieSource && a.PathLines == b.PathLines &&
         a.RestartDelay == b.RestartDelay && a.DisplayMode == b.DisplayMode && a.F12Address == b.F12Address &&
         a.digest == b.digest && a.movieDigest == b.movieDigest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitInput(data, size, 3);
  const std::string movie = parts.size() > 2 ? parts[2] : std::string();
  // The same files in a package folder, read through the platform.
  // A fresh platform per input: what one input leaves behind would look like
  // a leak to the fuzzer and cost a leak scan on every run.
  testing_support::FakePlatform fake;
  fake.PutFile(kFolder + common::kDataFile, parts[0]);
  if (parts.size() > 1 && !parts[1].empty()) fake.PutFile(kFolder + common::kPathFile, parts[1]);
  if (!movie.empty()) fake.PutFile(kFolder + common::kMovieFile, movie);
  // The parsers see text as the file service hands it over: legacy ANSI
  // bytes already turned into UTF-8.
  const std::string text = fake.ReadText(kFolder + common::kDataFile);
  const std::string path = parts.size() > 1 && !parts[1].empty() ? fake.ReadText(kFolder + common::kPathFile) : "";

  common::FullScreenHooks hooks;
  hooks.loadPath = [&] { return common::SplitLines(path); };
  hooks.movieDigest = [&]() -> std::optional<std::uint32_t> {
    if (movie.empty()) return std::nullopt;
    return common::MovieDigestOfBytes(movie);
  };
  const common::FullScreenData play = common::ParseFullScreen(text, hooks);
  fuzz::Require(play.linesRead >= 0 && play.linesRead <= common::line::Count, "full screen: lines read in 0..50");
  if (play.error) {
    fuzz::Require(play.error->line == play.linesRead + 1, "full screen: reading stops at the failing line");
    fuzz::Require(!play.error->text.empty(), "full screen: an error has a message");
  } else {
    fuzz::Require(play.linesRead == common::line::Count, "full screen: without an error every line is read");
    fuzz::Require(play.digest != common::FullScreenData::Digest::NotReached, "full screen: line 49 reached");
  }
  const common::SettingsDialogData dialog = common::ParseSettingsDialog(text);
  fuzz::Require(dialog.linesRead >= 0 && dialog.linesRead <= 47, "settings: lines read in 0..47");
  fuzz::Require(!dialog.error || dialog.error->line == dialog.linesRead + 1, "settings: stops at the failing line");
  const common::PreviewData preview = common::ParsePreview(text);
  fuzz::Require(preview.PreviewMovie || preview.FallbackMovie.empty(), "preview: fallback only with a preview movie");
  const common::InstallData install = common::ParseInstall(text);
  fuzz::Require(common::ParseProjectName(text) == install.ProjectName, "project name read alike");
  for (const std::string& l : common::SplitLines(text))
    fuzz::Require(l.find_first_of("\r\n") == std::string::npos, "lines hold no line end");

  const auto loaded = common::LoadFullScreen(fake.Files(), kFolder);
  fuzz::Require(loaded && Same(*loaded, play), "full screen: file-backed reader agrees with the text reader");
  const auto loadedDialog = common::LoadSettingsDialog(fake.Files(), kFolder);
  fuzz::Require(loadedDialog && loadedDialog->linesRead == dialog.linesRead, "settings: file-backed reader agrees");
  const auto loadedPreview = common::LoadPreview(fake.Files(), kFolder);
  fuzz::Require(loadedPreview && loadedPreview->FallbackMovie == preview.FallbackMovie, "preview: readers agree");
  const auto loadedInstall = common::LoadInstall(fake.Files(), kFolder);
  fuzz::Require(loadedInstall && loadedInstall->ProjectSection == install.ProjectSection, "install: readers agree");
  fuzz::Require(common::LoadProjectName(fake.Files(), kFolder) == install.ProjectName, "project name: readers agree");
  return 0;
}
