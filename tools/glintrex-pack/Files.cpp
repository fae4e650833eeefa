#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "Pack.h"
#include "common/Text.h"

namespace pack {

std::string ReadFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw PackError("'" + path.string() + "' is not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError("cannot open '" + path.string() + "'");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw PackError("cannot read '" + path.string() + "'");
  return std::move(bytes).str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw PackError("cannot write '" + path.string() + "'");
}

bool SameFileName(const std::string& a, const std::string& b) {
  return common::LowerAZ(a) == common::LowerAZ(b);
}

std::optional<fs::path> FindFile(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  const fs::path exact = folder / name;
  if (fs::is_regular_file(exact, ec)) return exact;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameFileName(it->path().filename().string(), name) && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

}  // namespace pack
