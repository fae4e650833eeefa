#pragma once
// The system's INI functions, with their semantics: a bare file name lives in
// the Windows folder; a missing file or key reads as the default; a write
// creates the file, section and key; a new key goes to the end of its
// section, a new section to the end of the file.
#include <cstddef>
#include <string>

namespace platform {

class Profile {
 public:
  virtual ~Profile() = default;
  // At most maxChars - 1 characters of a value are seen (the buffer's size).
  virtual std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                                        const std::string& def, std::size_t maxChars) = 0;
  std::string ReadProfileString(const std::string& file, const std::string& section, const std::string& key,
                                const std::string& def) {
    return ReadProfileString(file, section, key, def, 2048);
  }
  // A file the programs create is kept as UTF-16 so that any value survives.
  virtual bool WriteProfileString(const std::string& file, const std::string& section, const std::string& key,
                                  const std::string& value) = 0;
  // Removes the section and its keys.
  virtual bool EraseProfileSection(const std::string& file, const std::string& section) = 0;
};

}  // namespace platform
