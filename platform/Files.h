#pragma once
// Files and folders. Paths are UTF-8 text with Windows rules: case does not
// matter, "\" and "/" both separate, a relative path starts at the current folder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/FileSource.h"

namespace platform {

// File attributes as the system numbers them.
namespace attr {
constexpr std::uint32_t ReadOnly = 0x1;
constexpr std::uint32_t Hidden = 0x2;
constexpr std::uint32_t System = 0x4;
constexpr std::uint32_t Directory = 0x10;
constexpr std::uint32_t Archive = 0x20;
constexpr std::uint32_t Normal = 0x80;
}  // namespace attr

// The four parts of a file's fixed version information.
struct FileVersion {
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  bool operator==(const FileVersion&) const = default;
};

// FileExists, ReadFileBytes and ReadText come from common::FileSource.
// ReadText: a UTF-16LE or UTF-8 mark is honoured, valid UTF-8 is taken as it
// is, anything else is text of the ANSI code page.
// A download under way. Dropping it does not wait: an unfinished fetch
// ends on its own thread and its bytes are thrown away.
class Download {
 public:
  virtual ~Download() = default;
  // True once the bytes or the failure are in.
  virtual bool Finished() = 0;
  // After Finished: the bytes; throws common::FileError when the fetch failed.
  virtual std::string Take() = 0;
};

class Files : public common::FileSource {
 public:
  bool FileExists(const std::string& path) override = 0;
  std::string ReadFileBytes(const std::string& path) override = 0;
  std::string ReadText(const std::string& path) override = 0;

  virtual bool FolderExists(const std::string& path) = 0;
  // Creates or replaces the file; throws common::FileError on failure.
  virtual void WriteFileBytes(const std::string& path, const std::string& bytes) = 0;
  // Without overwrite an existing target makes the copy fail.
  virtual bool CopyFile(const std::string& from, const std::string& to, bool overwrite) = 0;
  // Fails when the target exists.
  virtual bool MoveFile(const std::string& from, const std::string& to) = 0;
  // A read-only file is not deleted.
  virtual bool DeleteFile(const std::string& path) = 0;
  // Creates the folder and every missing parent; true when it exists afterwards.
  virtual bool CreateFolder(const std::string& path) = 0;
  // Removes a folder only when it is empty.
  virtual bool RemoveFolder(const std::string& path) = 0;
  // Names (no folder part) of the files in a folder, every attribute, no subfolders.
  virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
  // nullopt when the file or folder does not exist.
  virtual std::optional<std::uint32_t> FileAttributes(const std::string& path) = 0;
  virtual bool SetFileAttributes(const std::string& path, std::uint32_t attributes) = 0;
  // The short (8.3) form of an existing path; "" when the system gives none.
  virtual std::string ShortPath(const std::string& path) = 0;
  // nullopt when the file has no fixed version information.
  virtual std::optional<FileVersion> GetFileVersion(const std::string& path) = 0;
  virtual std::string CurrentFolder() = 0;
  virtual bool SetCurrentFolder(const std::string& path) = 0;
  // Bytes behind an http or https address, fetched through the system;
  // throws common::FileError when it cannot be fetched.
  virtual std::string DownloadUrl(const std::string& url) = 0;
  // The same on a worker thread; the caller polls. Here: at once, on the
  // caller's thread.
  virtual std::unique_ptr<Download> StartDownload(const std::string& url);
};

}  // namespace platform
