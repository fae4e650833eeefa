#include "common/SideFiles.h"

#include <cmath>
#include <limits>

#include "common/DataFile.h"
#include "common/Errors.h"
#include "common/IntText.h"
#include "common/Text.h"

namespace common {

namespace {

std::string BaseOfProgram(std::string_view programFile) {
  std::string_view name = FileNameOf(programFile);
  return std::string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
}

// Nearest integer, halves to the even neighbour, kept inside 32 bits.
std::int32_t RoundHalfEven(double v) {
  double r = std::floor(v);
  const double diff = v - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
  const auto cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string SaverIniName(std::string_view programFile) { return BaseOfProgram(programFile) + ".ini"; }
std::string SaverIconName(std::string_view programFile) { return BaseOfProgram(programFile) + kIconExtension; }

SaverIni SaverIniFromValues(const std::string& pathValue, const std::string& volumeText) {
  SaverIni ini;
  ini.Path = pathValue;
  ini.Volume = TryStrToInt(volumeText).value_or(-1);
  return ini;
}

std::vector<std::string> LoadPathLines(FileSource& files, const std::string& folder) {
  const std::string path = folder + kPathFile;
  if (!files.FileExists(path)) return {};
  return SplitLines(files.ReadText(path));
}

PathStep ParsePathLine(std::string_view text) noexcept {
  PathStep step;
  if (text.size() == 5 && UpperAZ(text) == "CLICK") {
    step.kind = PathStep::Kind::Click;
    return step;
  }
  const auto first = text.find(':');
  if (first == std::string_view::npos) return step;
  const std::string_view rest = text.substr(first + 1);
  const auto second = rest.find(':');
  if (second == std::string_view::npos) return step;
  const auto x = TryStrToInt(text.substr(0, first));
  const auto y = TryStrToInt(rest.substr(0, second));
  const auto n = TryStrToInt(rest.substr(second + 1));
  if (!x || !y || !n) return step;
  step = PathStep{PathStep::Kind::Point, *x, *y, *n};
  return step;
}

std::int32_t PathPixel(std::int32_t size, std::int32_t percent) {
  return RoundHalfEven(static_cast<double>(size) / 100.0 * percent);
}

std::int32_t PathMouseAbsolute(std::int32_t screenSize, std::int32_t currentSize, std::int32_t percent) {
  if (currentSize <= 0) return 0;
  const std::int32_t inner = RoundHalfEven(65535.0 / currentSize * percent);
  return RoundHalfEven(static_cast<double>(screenSize) / 100.0 * inner);
}

}  // namespace common
