#pragma once
// glintrex-pack: builds a package folder from a movie and settings, checks a
// package as the programs will read it, prints a movie's digest.
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pack {

namespace fs = std::filesystem;

// A problem with the user's input, shown as one line.
struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs one command line (args without the program name). exeDir is the folder
// of the tool itself, used to find the Windows programs by default.
int PackMain(const std::vector<std::string>& args, const fs::path& exeDir, std::ostream& out,
             std::ostream& err);

// --- files ---------------------------------------------------------------
std::string ReadFile(const fs::path& path);                    // throws PackError
void WriteFile(const fs::path& path, const std::string& bytes);  // throws PackError
// A file of the folder by name, case-insensitive for a-z as on Windows.
std::optional<fs::path> FindFile(const fs::path& folder, const std::string& name);
// Lower-case a-z compare of two file names.
bool SameFileName(const std::string& a, const std::string& b);

// --- check ---------------------------------------------------------------
struct Finding {
  enum class Level { Error, Warning, Note };
  Level level;
  std::string text;
};
struct CheckOptions {
  bool programs = true;  // expect <ProjectName>.scr and INSTALL.EXE
};
std::vector<Finding> CheckPackage(const fs::path& folder, const CheckOptions& options);
bool HasErrors(const std::vector<Finding>& findings);

// --- build ---------------------------------------------------------------
// Values by option name (without dashes); "file" may repeat.
struct BuildRequest {
  std::map<std::string, std::string> values;
  std::map<std::string, std::string> origins;  // where each value came from, for messages
  std::vector<std::string> extraFiles;
  bool force = false;
  bool noPrograms = false;
};
// Problem with a name that must also be a Windows file name; "" when fine.
std::string FileNameProblem(const std::string& name);

}  // namespace pack
