#pragma once
// What the file-backed readers of common/ read through. The platform's file
// service is one; common/ itself knows nothing above it.
#include <string>

namespace common {

class FileSource {
 public:
  virtual ~FileSource() = default;
  virtual bool FileExists(const std::string& path) = 0;
  // Whole file as bytes; throws common::FileError when it cannot be read.
  virtual std::string ReadFileBytes(const std::string& path) = 0;
  // Whole file as UTF-8 text (see TextFileToUtf8); throws common::FileError.
  virtual std::string ReadText(const std::string& path) = 0;
};

}  // namespace common
