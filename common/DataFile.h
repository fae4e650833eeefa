#pragma once
// Readers of the project data file Data.dat: one value per line, meaning by
// line number. Each reader looks only at the lines it needs and parses only
// the number lines it uses. The parsing core works on the file's text; the
// Load* functions find and read the file through the file source they are handed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/FileSource.h"

namespace common {

// Line numbers (1-based) of the fields of Data.dat.
namespace line {
inline constexpr int ProjectName = 1;
inline constexpr int ProjectSection = 2;
inline constexpr int BannerText = 3;
inline constexpr int WebAddress = 4;
inline constexpr int WebCaption = 5;
inline constexpr int EmailAddress = 6;
inline constexpr int EmailCaption = 7;
inline constexpr int UseMovieBackground = 9;
inline constexpr int BackgroundRed = 11;
inline constexpr int BackgroundGreen = 12;
inline constexpr int BackgroundBlue = 13;
inline constexpr int Reserved14 = 14;
inline constexpr int BannerRed = 15;
inline constexpr int BannerGreen = 16;
inline constexpr int BannerBlue = 17;
inline constexpr int BannerTextRed = 18;
inline constexpr int BannerTextGreen = 19;
inline constexpr int BannerTextBlue = 20;
inline constexpr int InteractiveMovie = 21;
inline constexpr int MovieQuality = 23;
inline constexpr int SoundMode = 24;
inline constexpr int HideCursor = 25;
inline constexpr int PreviewMovie = 26;
inline constexpr int MovieSource = 28;
inline constexpr int PathStartsAtOnce = 29;
inline constexpr int PathRepeats = 30;
inline constexpr int RestartDelay = 31;
inline constexpr int SettingsPicture = 32;
inline constexpr int MovieScale = 33;
inline constexpr int DisplayMode = 34;
inline constexpr int F12Address = 39;
inline constexpr int MovieDigest = 49;
inline constexpr int Count = 50;  // lines the authoring tool writes
}  // namespace line

// Field name of a line ("ProjectName", "Reserved8", ...); "" outside 1..50.
std::string_view DataFieldName(int lineNumber);

// Lines of a text file, split at CR LF, a lone LF or a lone CR; a final line
// without a line end counts. At most maxLines are taken (0: all).
std::vector<std::string> SplitLines(std::string_view text, std::size_t maxLines = 0);

// Colour parts use their low 8 bits. The control order puts red in the high
// byte (BackgroundColor); the Windows order puts red in the low byte.
std::uint32_t ControlColor(std::int32_t red, std::int32_t green, std::int32_t blue);
std::uint32_t WindowsColor(std::int32_t red, std::int32_t green, std::int32_t blue);

// MovieQuality line -> Quality2 text; MovieScale line -> ScaleMode number.
std::string Quality2FromLine(std::string_view text);
std::int32_t ScaleModeFromLine(std::string_view text);

// Line 9 holds the movie's own background when, upper-cased a-z, it is "TRUE".
bool IsUseMovieBackground(std::string_view text);

// An error met while reading, kept so that the caller can first apply what was
// read and then show the error once (ThrowError raises it as the right type).
struct ReadError {
  enum class Kind { Convert, File };
  Kind kind = Kind::Convert;
  int line = 0;  // Data.dat line where reading stopped; 0 when the file itself failed
  std::string text;  // the user-visible message
  [[noreturn]] void Throw() const;  // ConvertError or FileError
};

// What the full-screen window takes from lines 1 to 50. Fields start in the
// window's initial state; an optional stays empty when its line was not
// reached (or, for the colours, when that triple was not used).
struct FullScreenData {
  int linesRead = 0;  // lines acted on; reading stops before a line that fails

  std::string BannerText;                      // 3; the banner shows when not empty
  std::optional<std::uint32_t> BackgroundColor;  // 11-13, control order; empty: movie's own
  std::optional<std::int32_t> Reserved14;      // 14, parsed, unused
  std::optional<std::uint32_t> BannerColor;      // 15-17, Windows order
  std::optional<std::uint32_t> BannerTextColor;  // 18-20, Windows order
  bool InteractiveMovie = false;                 // 21 == "True"
  std::optional<std::string> Quality2;           // 23
  std::optional<std::int32_t> SoundMode;         // 24
  bool HideCursor = false;                       // 25 == "True"
  std::optional<std::string> MovieSource;        // 28 as written
  bool PathStartsAtOnce = false;                 // 29 == "0"
  bool PathRepeats = false;                      // 30 == "0"
  std::optional<std::int32_t> RestartDelay;      // 31 in seconds; 30 when not a number
  std::optional<std::vector<std::string>> PathLines;  // Path.Dat, loaded right after line 31
  std::optional<std::int32_t> ScaleMode;         // 33
  std::int32_t DisplayMode = 0;                  // 34 (0 until read); -1 when empty or not a number
  std::string F12Address;                        // 39

  enum class Digest { NotReached, NoMovie, Passed, Failed };
  Digest digest = Digest::NotReached;  // 49
  std::optional<std::uint32_t> movieDigest;  // computed value when tested

  std::optional<ReadError> error;

  bool DigestFailed() const { return digest == Digest::Failed; }
  // The path is in use only with at least 3 lines.
  bool PathPresent() const { return PathLines && PathLines->size() >= 3; }
};

// File work the full-screen reader does between lines. Either may throw
// common::Error, which stops the reading like a bad number does.
struct FullScreenHooks {
  // Called right after line 31: the lines of Path.Dat (empty when absent).
  std::function<std::vector<std::string>()> loadPath;
  // Called at line 49: the digest of Movie.swf, or nothing when it is absent.
  std::function<std::optional<std::uint32_t>()> movieDigest;
};

FullScreenData ParseFullScreen(std::string_view dataText, const FullScreenHooks& hooks);

// What the settings dialog takes from lines 1 to 47.
struct SettingsDialogData {
  int linesRead = 0;
  std::string WebAddress, WebCaption, EmailAddress, EmailCaption;  // 4-7
  std::optional<std::uint32_t> BackgroundColor;  // 11-13, control order
  std::optional<std::int32_t> SoundMode;         // 24
  std::optional<std::string> MovieSource;        // 28 as written
  std::optional<std::string> SettingsPicture;    // 32 as written
  std::optional<ReadError> error;
};

SettingsDialogData ParseSettingsDialog(std::string_view dataText);

// What the preview takes from lines 1 to 26, and 27 to 28 when 26 is "True".
struct PreviewData {
  bool PreviewMovie = false;
  // Line 28 when it is not "file" in any case; else empty.
  std::string FallbackMovie;
};

PreviewData ParsePreview(std::string_view dataText);

// What the install wizard takes from lines 1 to 22.
struct InstallData {
  std::string ProjectName, ProjectSection;
};

InstallData ParseInstall(std::string_view dataText);

// Line 1 only (making the saver the current screen saver).
std::string ParseProjectName(std::string_view dataText);

// The unsigned decimal text line 49 must equal.
std::string DigestText(std::uint32_t digest);

// File-backed readers. folder is the package (or setup) folder text, to which
// "Data.dat" is appended as it is. The file is read as text (ANSI code-page
// texts come out as UTF-8). Empty result: Data.dat does not exist.
// The full-screen and settings readers put a read failure of Data.dat into
// error (line 0) instead of throwing; the others throw common::FileError.
std::optional<FullScreenData> LoadFullScreen(FileSource& files, const std::string& folder);
std::optional<SettingsDialogData> LoadSettingsDialog(FileSource& files, const std::string& folder);
std::optional<PreviewData> LoadPreview(FileSource& files, const std::string& folder);
std::optional<InstallData> LoadInstall(FileSource& files, const std::string& folder);
// No existence test: a missing file throws common::FileError.
std::string LoadProjectName(FileSource& files, const std::string& folder);

}  // namespace common
