// glintrex-pack check on a package folder built from the input. Input parts
// (cut at 0xFF) become, in order, Data.dat, Path.Dat, Extras.txt, After.txt,
// Movie.swf and Config.bmp; a file is written only when its part is there.
// The folder also holds a tray program and a file in a subfolder, and sits
// inside a parent folder with a file of its own, for names to point at.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "FuzzInput.h"
#include "Pack.h"

namespace {

namespace fs = std::filesystem;

const char* const kNames[] = {"Data.dat", "Path.Dat", "Extras.txt", "After.txt", "Movie.swf", "Config.bmp"};

struct Folder {
  fs::path parent, package;
  Folder() {
    parent = fs::temp_directory_path() / ("glintrex-packcheck-fuzz-" + std::to_string(getpid()));
    package = parent / "pkg";
    fs::remove_all(parent);
    fs::create_directories(package / "sub");
    pack::WriteFile(parent / "outside.txt", "outside");
    pack::WriteFile(package / "sub" / "inside.txt", "inside");
    pack::WriteFile(package / "TaskTray.exe", "MZ");
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(parent, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  const auto parts = fuzz::SplitInput(data, size, std::size(kNames));
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (i < parts.size())
      pack::WriteFile(folder.package / kNames[i], parts[i]);
    else
      fs::remove(folder.package / kNames[i]);
  }
  std::ostringstream out, err;
  std::vector<std::string> args = {"check", folder.package.string()};
  if (size % 2) args.push_back("--no-programs");
  const int code = pack::PackMain(args, folder.parent, out, err);
  fuzz::Require(code == 0 || code == 1, "check answers 0 or 1");
  fuzz::Require(err.str().empty(), "check reports problems as findings, never fails itself");
  const std::string report = out.str();
  const std::string last = code == 0 ? "the package will play\n" : "the package will not play\n";
  fuzz::Require(report.size() >= last.size() && report.compare(report.size() - last.size(), last.size(), last) == 0,
                "check ends with its verdict");
  return 0;
}
