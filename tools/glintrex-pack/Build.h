#pragma once
#include <iosfwd>
#include <vector>

#include "Pack.h"

namespace pack {

// An option naming a file copied into the package under a fixed name
// (name null: the icon, named after the project).
struct FileOption {
  const char* option;
  const char* name;
  const char* help;
};
const std::vector<FileOption>& FileOptions();

// Builds the package of a parsed request; throws PackError (or a filesystem
// error) with nothing left behind.
int Build(const BuildRequest& request, const fs::path& exeDir, std::ostream& out, std::ostream& err);

}  // namespace pack
