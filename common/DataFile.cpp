#include "common/DataFile.h"

#include <array>

#include "common/Digest.h"
#include "common/Errors.h"
#include "common/IntText.h"
#include "common/SideFiles.h"
#include "common/Text.h"

namespace common {

namespace {

constexpr std::array<std::string_view, line::Count> kFieldNames = {
    "ProjectName",     "ProjectSection",   "BannerText",      "WebAddress",      "WebCaption",
    "EmailAddress",    "EmailCaption",     "Reserved8",       "UseMovieBackground", "Reserved10",
    "BackgroundRed",   "BackgroundGreen",  "BackgroundBlue",  "Reserved14",      "BannerRed",
    "BannerGreen",     "BannerBlue",       "BannerTextRed",   "BannerTextGreen", "BannerTextBlue",
    "InteractiveMovie", "Reserved22",      "MovieQuality",    "SoundMode",       "HideCursor",
    "PreviewMovie",    "Reserved27",       "MovieSource",     "PathStartsAtOnce", "PathRepeats",
    "RestartDelay",    "SettingsPicture",  "MovieScale",      "DisplayMode",     "Reserved35",
    "Reserved36",      "Reserved37",       "Reserved38",      "F12Address",      "Reserved40",
    "Reserved41",      "Reserved42",       "Reserved43",      "Reserved44",      "Reserved45",
    "Reserved46",      "Reserved47",       "Reserved48",      "MovieDigest",     "Reserved50",
};

// The first lines of a file; a line past the end reads as empty.
class Lines {
 public:
  Lines(std::string_view text, int wanted) : lines_(SplitLines(text, static_cast<std::size_t>(wanted))) {}
  std::string_view operator[](int n) const {
    return n >= 1 && static_cast<std::size_t>(n) <= lines_.size() ? std::string_view(lines_[n - 1])
                                                                   : std::string_view();
  }

 private:
  std::vector<std::string> lines_;
};

// Runs the per-line steps of a reader in order, stopping at the first error.
// Returns the number of lines fully acted on.
template <typename Step>
int ReadLines(int last, std::optional<ReadError>& error, Step step) {
  int n = 1;
  try {
    for (; n <= last; ++n) step(n);
  } catch (const ConvertError& e) {
    error = ReadError{ReadError::Kind::Convert, n, e.what()};
  } catch (const Error& e) {
    error = ReadError{ReadError::Kind::File, n, e.what()};
  }
  return n - 1;
}

// Lines 9 to 13: the movie's own background or a colour in control order.
// Called for each of those lines; the parts are kept between calls.
struct BackgroundReader {
  bool useMovie = false;
  std::int32_t red = 0, green = 0;

  void Line(int n, const Lines& l, std::optional<std::uint32_t>& color) {
    if (n == line::UseMovieBackground) useMovie = IsUseMovieBackground(l[n]);
    if (useMovie) return;
    if (n == line::BackgroundRed) red = StrToInt(l[n]);
    if (n == line::BackgroundGreen) green = StrToInt(l[n]);
    if (n == line::BackgroundBlue) color = ControlColor(red, green, StrToInt(l[n]));
  }
};

std::string ReadDataFile(FileSource& files, const std::string& folder) { return files.ReadText(folder + kDataFile); }

bool DataFileExists(FileSource& files, const std::string& folder) { return files.FileExists(folder + kDataFile); }

}  // namespace

std::string_view DataFieldName(int lineNumber) {
  if (lineNumber < 1 || lineNumber > line::Count) return {};
  return kFieldNames[static_cast<std::size_t>(lineNumber - 1)];
}

std::vector<std::string> SplitLines(std::string_view text, std::size_t maxLines) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size() && (maxLines == 0 || lines.size() < maxLines)) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(i, end - i));
    if (end == text.size()) break;
    i = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::uint32_t ControlColor(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return (static_cast<std::uint32_t>(red) & 0xFFu) << 16 | (static_cast<std::uint32_t>(green) & 0xFFu) << 8 |
         (static_cast<std::uint32_t>(blue) & 0xFFu);
}

std::uint32_t WindowsColor(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return (static_cast<std::uint32_t>(red) & 0xFFu) | (static_cast<std::uint32_t>(green) & 0xFFu) << 8 |
         (static_cast<std::uint32_t>(blue) & 0xFFu) << 16;
}

std::string Quality2FromLine(std::string_view text) {
  if (text == "0") return "Low";
  if (text == "1") return "AutoLow";
  if (text == "2") return "AutoHigh";
  if (text == "3") return "High";
  if (text == "4") return "Best";
  return "AutoHigh";
}

std::int32_t ScaleModeFromLine(std::string_view text) {
  if (text == "1") return 2;
  if (text == "2") return 0;
  return 3;
}

bool IsUseMovieBackground(std::string_view text) { return UpperAZ(text) == "TRUE"; }

void ReadError::Throw() const {
  if (kind == Kind::Convert) throw ConvertError(text);
  throw FileError(text);
}

std::string DigestText(std::uint32_t digest) { return std::to_string(digest); }

FullScreenData ParseFullScreen(std::string_view dataText, const FullScreenHooks& hooks) {
  FullScreenData d;
  const Lines l(dataText, line::Count);
  BackgroundReader background;
  std::int32_t red = 0, green = 0;
  d.linesRead = ReadLines(line::Count, d.error, [&](int n) {
    const std::string_view text = l[n];
    if (n >= line::UseMovieBackground && n <= line::BackgroundBlue) {
      background.Line(n, l, d.BackgroundColor);
      return;
    }
    switch (n) {
      case line::BannerText: d.BannerText = text; break;
      case line::Reserved14: d.Reserved14 = StrToInt(text); break;
      case line::BannerRed:
      case line::BannerTextRed: red = StrToInt(text); break;
      case line::BannerGreen:
      case line::BannerTextGreen: green = StrToInt(text); break;
      case line::BannerBlue: d.BannerColor = WindowsColor(red, green, StrToInt(text)); break;
      case line::BannerTextBlue: d.BannerTextColor = WindowsColor(red, green, StrToInt(text)); break;
      case line::InteractiveMovie: d.InteractiveMovie = text == "True"; break;
      case line::MovieQuality: d.Quality2 = Quality2FromLine(text); break;
      case line::SoundMode: d.SoundMode = StrToInt(text); break;
      case line::HideCursor: d.HideCursor = text == "True"; break;
      case line::MovieSource: d.MovieSource = std::string(text); break;
      case line::PathStartsAtOnce: d.PathStartsAtOnce = text == "0"; break;
      case line::PathRepeats: d.PathRepeats = text == "0"; break;
      case line::RestartDelay:
        d.RestartDelay = TryStrToInt(text).value_or(30);
        d.PathLines = hooks.loadPath ? hooks.loadPath() : std::vector<std::string>{};
        break;
      case line::MovieScale: d.ScaleMode = ScaleModeFromLine(text); break;
      case line::DisplayMode: d.DisplayMode = TryStrToInt(text).value_or(-1); break;
      case line::F12Address: d.F12Address = text; break;
      case line::MovieDigest: {
        auto digest = hooks.movieDigest ? hooks.movieDigest() : std::nullopt;
        if (!digest) {
          d.digest = FullScreenData::Digest::NoMovie;
        } else {
          d.movieDigest = digest;
          d.digest = DigestText(*digest) == text ? FullScreenData::Digest::Passed : FullScreenData::Digest::Failed;
        }
        break;
      }
      default: break;
    }
  });
  return d;
}

SettingsDialogData ParseSettingsDialog(std::string_view dataText) {
  constexpr int kLast = 47;
  SettingsDialogData d;
  const Lines l(dataText, kLast);
  BackgroundReader background;
  d.linesRead = ReadLines(kLast, d.error, [&](int n) {
    const std::string_view text = l[n];
    if (n >= line::UseMovieBackground && n <= line::BackgroundBlue) {
      background.Line(n, l, d.BackgroundColor);
      return;
    }
    switch (n) {
      case line::WebAddress: d.WebAddress = text; break;
      case line::WebCaption: d.WebCaption = text; break;
      case line::EmailAddress: d.EmailAddress = text; break;
      case line::EmailCaption: d.EmailCaption = text; break;
      case line::SoundMode: d.SoundMode = StrToInt(text); break;
      case line::MovieSource: d.MovieSource = std::string(text); break;
      case line::SettingsPicture: d.SettingsPicture = std::string(text); break;
      default: break;
    }
  });
  return d;
}

PreviewData ParsePreview(std::string_view dataText) {
  PreviewData d;
  const Lines l(dataText, line::MovieSource);
  d.PreviewMovie = l[line::PreviewMovie] == "True";
  if (d.PreviewMovie && LowerAZ(l[line::MovieSource]) != "file") d.FallbackMovie = l[line::MovieSource];
  return d;
}

InstallData ParseInstall(std::string_view dataText) {
  const Lines l(dataText, 22);
  return InstallData{std::string(l[line::ProjectName]), std::string(l[line::ProjectSection])};
}

std::string ParseProjectName(std::string_view dataText) {
  return std::string(Lines(dataText, line::ProjectName)[line::ProjectName]);
}

std::optional<FullScreenData> LoadFullScreen(FileSource& files, const std::string& folder) {
  if (!DataFileExists(files, folder)) return std::nullopt;
  std::string text;
  try {
    text = ReadDataFile(files, folder);
  } catch (const Error& e) {
    FullScreenData d;
    d.error = ReadError{ReadError::Kind::File, 0, e.what()};
    return d;
  }
  FullScreenHooks hooks;
  hooks.loadPath = [&files, &folder] { return LoadPathLines(files, folder); };
  hooks.movieDigest = [&files, &folder]() -> std::optional<std::uint32_t> {
    const std::string movie = folder + kMovieFile;
    if (!files.FileExists(movie)) return std::nullopt;
    return ComputeMovieDigest(files, movie);
  };
  return ParseFullScreen(text, hooks);
}

std::optional<SettingsDialogData> LoadSettingsDialog(FileSource& files, const std::string& folder) {
  if (!DataFileExists(files, folder)) return std::nullopt;
  try {
    return ParseSettingsDialog(ReadDataFile(files, folder));
  } catch (const Error& e) {
    SettingsDialogData d;
    d.error = ReadError{ReadError::Kind::File, 0, e.what()};
    return d;
  }
}

std::optional<PreviewData> LoadPreview(FileSource& files, const std::string& folder) {
  if (!DataFileExists(files, folder)) return std::nullopt;
  return ParsePreview(ReadDataFile(files, folder));
}

std::optional<InstallData> LoadInstall(FileSource& files, const std::string& folder) {
  if (!DataFileExists(files, folder)) return std::nullopt;
  return ParseInstall(ReadDataFile(files, folder));
}

std::string LoadProjectName(FileSource& files, const std::string& folder) { return ParseProjectName(ReadDataFile(files, folder)); }

}  // namespace common
