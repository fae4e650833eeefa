// Path.Dat as the saver reads and plays it: the file's lines from an
// in-memory package folder, each line parsed and turned into pointer
// positions on a few screen sizes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "common/DataFile.h"
#include "common/SideFiles.h"
#include "common/Text.h"
#include "tests/support/FakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A fresh platform per input: what one input leaves behind would look like
  // a leak to the fuzzer and cost a leak scan on every run.
  testing_support::FakePlatform fake;
  fake.PutFile(std::string("C:\\Savers\\Fuzz\\") + common::kPathFile, text);
  const std::vector<std::string> lines = common::LoadPathLines(fake.Files(), "C:\\Savers\\Fuzz\\");
  fuzz::Require(lines == common::SplitLines(fake.ReadText(std::string("C:\\Savers\\Fuzz\\") + common::kPathFile)),
                "Path.Dat: file lines are the text's lines");

  static const int kScreens[][2] = {{1024, 768}, {1920, 1080}, {640, 480}, {1, 1}, {0, 0}, {-800, 2147483647}};
  for (const std::string& line : lines) {
    const common::PathStep step = common::ParsePathLine(line);
    fuzz::Require((step.kind == common::PathStep::Kind::Click) == (common::UpperAZ(line) == "CLICK"),
                  "Path.Dat: CLICK in any case and nothing else clicks");
    if (step.kind != common::PathStep::Kind::Point) continue;
    const common::PathStep again = common::ParsePathLine(std::to_string(step.x) + ":" + std::to_string(step.y) +
                                                         ":" + std::to_string(step.n));
    fuzz::Require(again.kind == step.kind && again.x == step.x && again.y == step.y && again.n == step.n,
                  "Path.Dat: a point reads back from its numbers");
    for (const auto& screen : kScreens) {
      const int w = screen[0], h = screen[1];
      const std::int32_t px = common::PathPixel(w, step.x), py = common::PathPixel(h, step.y);
      if (w >= 0 && step.x >= 0 && step.x <= 100) fuzz::Require(px >= 0 && px <= w, "Path.Dat: x inside the screen");
      if (h >= 0 && step.y >= 0 && step.y <= 100) fuzz::Require(py >= 0 && py <= h, "Path.Dat: y inside the screen");
      (void)common::PathMouseAbsolute(w, w / 2, step.x);
      (void)common::PathMouseAbsolute(h, h, step.y);
    }
  }
  return 0;
}
