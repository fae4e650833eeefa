/*
 * Builds the install log's path and numbered keys, and reads and writes its values through a
 * platform profile.
 */
#include "setup/InstallLog.h"

#include "common/Errors.h"

namespace setup {

std::string LogPath(const std::string& installFolder) { return installFolder + "\\" + kLogFile; }

// For example, word File and number 12 give File12.
std::string LogKey(const std::string& word, int number) { return word + std::to_string(number); }

void InstallLogWriter::Write(const std::string& section, const std::string& key, const std::string& value) {
  // A refused write throws, so a caller stops at the first key it could not log.
  if (!profile_.WriteProfileString(path_, section, key, value)) throw common::FileError("Unable to write to " + path_);
}

std::string ReadLogValue(platform::Profile& profile, const std::string& path, const std::string& section,
                         const std::string& word, int number) {
  return profile.ReadProfileString(path, section, LogKey(word, number), kLogAbsent, kLogValueBuffer);
}

std::vector<std::pair<int, std::string>> ReadLogSection(platform::Profile& profile, const std::string& path,
                                                        const std::string& section, const std::string& word) {
  std::vector<std::pair<int, std::string>> out;
  // Tries all 999 numbers, so gaps never end the scan; a stored value of NONE cannot be told apart
  // from an absent key.
  for (int n = 1; n <= kLogLastNumber; ++n) {
    std::string v = ReadLogValue(profile, path, section, word, n);
    if (v != kLogAbsent) out.emplace_back(n, std::move(v));
  }
  return out;
}

}  // namespace setup
