#pragma once
// The install log UNINSTALL.INI in the install folder: written key by key by
// the install and finish steps, read by number by the uninstaller.
#include <string>
#include <utility>
#include <vector>

#include "platform/Profile.h"

namespace setup {

inline constexpr const char* kLogFile = "UNINSTALL.INI";
inline constexpr const char* kLogAbsent = "NONE";
inline constexpr int kLogLastNumber = 999;
// Values are read through a buffer of this many characters (one for the end).
inline constexpr std::size_t kLogValueBuffer = 1024;

// install folder + "\UNINSTALL.INI".
std::string LogPath(const std::string& installFolder);
// A numbered key: the word and the number without leading zeros.
std::string LogKey(const std::string& word, int number);

// Writes one key at a time; a write the system refuses throws
// common::FileError "Unable to write to " + the log's path.
class InstallLogWriter {
 public:
  InstallLogWriter(platform::Profile& profile, std::string path) : profile_(profile), path_(std::move(path)) {}
  void Write(const std::string& section, const std::string& key, const std::string& value);
  const std::string& Path() const { return path_; }

 private:
  platform::Profile& profile_;
  std::string path_;
};

// One key; "NONE" when absent.
std::string ReadLogValue(platform::Profile& profile, const std::string& path, const std::string& section,
                         const std::string& word, int number);
// The numbers 1 to 999 of one section in order, without the absent ones
// (and those reading exactly "NONE").
std::vector<std::pair<int, std::string>> ReadLogSection(platform::Profile& profile, const std::string& path,
                                                        const std::string& section, const std::string& word);

}  // namespace setup
