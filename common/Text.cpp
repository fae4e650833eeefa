#include "common/Text.h"

namespace common {

std::string UpperAZ(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerAZ(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string Format1(std::string_view pattern, std::string_view value) {
  std::string r(pattern);
  auto at = r.find("%s");
  if (at != std::string::npos) r.replace(at, 2, value);
  return r;
}

}  // namespace common
