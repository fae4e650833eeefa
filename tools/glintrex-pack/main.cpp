#include <iostream>
#include <system_error>

#include "Pack.h"

namespace {

// Folder of this program, to find the Windows programs beside the build.
pack::fs::path ExeDir(const char* argv0) {
  std::error_code ec;
  auto self = pack::fs::read_symlink("/proc/self/exe", ec);  // Linux; elsewhere argv[0]
  if (ec || self.empty()) self = pack::fs::absolute(argv0 ? argv0 : "", ec);
  return self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return pack::PackMain(args, ExeDir(argc > 0 ? argv[0] : nullptr), std::cout, std::cerr);
}
