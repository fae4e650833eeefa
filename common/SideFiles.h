#pragma once
// The files around Data.dat: the saver INI, the package file names and the
// scripted mouse path Path.Dat.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/FileSource.h"

namespace common {

// Package files, relative to the package folder.
inline constexpr const char* kDataFile = "Data.dat";
inline constexpr const char* kMovieFile = "Movie.swf";
inline constexpr const char* kPathFile = "Path.Dat";
inline constexpr const char* kSettingsTextFile = "Settings.txt";
inline constexpr const char* kConfigBitmapFile = "Config.bmp";
inline constexpr const char* kConfigMovieFile = "Config.swf";
inline constexpr const char* kPreviewBitmapFile = "Preview.bmp";
inline constexpr const char* kContactsBitmapFile = "Contacts.bmp";
inline constexpr const char* kReadmeFile = "Readme.txt";
// Read by setup from the setup folder.
inline constexpr const char* kWizardSettingsFile = "Install.dat";
inline constexpr const char* kAfterFile = "After.txt";
inline constexpr const char* kExtrasFile = "Extras.txt";
// Programs as shipped in a package: the saver as ProjectName + kSaverExtension.
inline constexpr const char* kSetupProgramFile = "INSTALL.EXE";
inline constexpr const char* kSaverExtension = ".scr";
inline constexpr const char* kIconExtension = ".ico";
// INI in the Windows folder shared by all installed packages.
inline constexpr const char* kSharedIniFile = "GlintrexSaver.ini";

// Section and keys of the saver INI.
inline constexpr const char* kSaverIniSection = "Data";
inline constexpr const char* kSaverIniPathKey = "Path";
inline constexpr const char* kSaverIniVolumeKey = "Volume";

// File name without its folder (after the last '\', '/' or ':').
std::string_view FileNameOf(std::string_view path);

// Saver INI name of a program file: its bare name less its last four
// characters, plus ".ini" (Ocean.scr -> Ocean.ini).
std::string SaverIniName(std::string_view programFile);
// Icon of the same program: bare name less four characters, plus ".ico".
std::string SaverIconName(std::string_view programFile);

struct SaverIni {
  std::string Path;          // package folder, normally ending with a backslash; "" when missing
  std::int32_t Volume = -1;  // -1 when missing or not a number
};

// Section Data from the texts the profile functions read ("" when missing).
SaverIni SaverIniFromValues(const std::string& pathValue, const std::string& volumeText);

// All lines of folder + "Path.Dat", uninterpreted; empty when the file is
// absent. Throws common::FileError when it exists but cannot be read.
std::vector<std::string> LoadPathLines(FileSource& files, const std::string& folder);

// One line of Path.Dat.
struct PathStep {
  enum class Kind { Click, Point, Unplayable };
  Kind kind = Kind::Unplayable;
  std::int32_t x = 0, y = 0;  // per cent of the screen width and height
  std::int32_t n = 0;         // ticks to hold; 1 or less means one tick
};

// "CLICK" in any case, or X:Y:N (cut at the first colon, the rest at its
// first colon, each part by the integer-text rule). Anything else is
// Unplayable; never throws.
PathStep ParsePathLine(std::string_view text) noexcept;

// Pointer position for a per-cent value: size / 100 * percent, rounded to the
// nearest integer with halves to the even neighbour, in floating point.
std::int32_t PathPixel(std::int32_t size, std::int32_t percent);
// Absolute mouse-input coordinate (0..65535 across the screen) for a click:
// [screenSize / 100 * [65535 / currentSize * percent]], same rounding. 0 when
// currentSize is not positive.
std::int32_t PathMouseAbsolute(std::int32_t screenSize, std::int32_t currentSize, std::int32_t percent);

}  // namespace common
