/*
 * Pins down the side-file rules: parsing one path line into a click, a point or an unplayable
 * step, turning a percentage of a screen size into a pixel or a mouse coordinate, and deriving the
 * ini and icon names from the saver program's path. Each test walks a table of inputs through one
 * function and checks every field that the case defines.
 */
#include "common/SideFiles.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Kind = common::PathStep::Kind;

TEST(PathLine, Forms) {
  // CLICK matches in any letter case but must be exact; a point is three colon-separated integers
  // in decimal or $, 0x or x hex, with an optional sign and leading blanks, and an out-of-range
  // number makes the line unplayable.
  struct Case {
    const char* text;
    Kind kind;
    int x, y, n;
  } cases[] = {
      {"CLICK", Kind::Click, 0, 0, 0},
      {"click", Kind::Click, 0, 0, 0},
      {"cLiCk", Kind::Click, 0, 0, 0},
      {"CLICK ", Kind::Unplayable, 0, 0, 0},
      {"CLICKS", Kind::Unplayable, 0, 0, 0},
      {"50:50:20", Kind::Point, 50, 50, 20},
      {"0:0:1", Kind::Point, 0, 0, 1},
      {"100:100:0", Kind::Point, 100, 100, 0},
      {"-5:+7:-1", Kind::Point, -5, 7, -1},
      {" 10: 20: 30", Kind::Point, 10, 20, 30},  // leading blanks are allowed
      {"$A:0x14:x1E", Kind::Point, 10, 20, 30},
      {"10 :20:30", Kind::Unplayable, 0, 0, 0},  // nothing may follow the digits
      {"1:2", Kind::Unplayable, 0, 0, 0},
      {"1:2:3:4", Kind::Unplayable, 0, 0, 0},
      {"1:2:", Kind::Unplayable, 0, 0, 0},
      {"::", Kind::Unplayable, 0, 0, 0},
      {"", Kind::Unplayable, 0, 0, 0},
      {"   ", Kind::Unplayable, 0, 0, 0},
      {"left:top:long", Kind::Unplayable, 0, 0, 0},
      {"99999999999:1:1", Kind::Unplayable, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    const common::PathStep s = common::ParsePathLine(c.text);
    EXPECT_EQ(s.kind, c.kind);
    // Coordinates are checked only for points, since the other kinds leave x, y and n unspecified.
    if (c.kind == Kind::Point) {
      EXPECT_EQ(s.x, c.x);
      EXPECT_EQ(s.y, c.y);
      EXPECT_EQ(s.n, c.n);
    }
  }
}

TEST(PathPixel, RoundsToNearestHalfToEven) {
  struct Case {
    int size, percent, pixel;
  } cases[] = {
      {1024, 50, 512}, {768, 50, 384}, {1024, 0, 0}, {1024, 100, 1024}, {800, 33, 264},
      {250, 1, 2},     // 2.5 -> 2
      {350, 1, 4},     // 3.5 -> 4
      {250, -1, -2},   // -2.5 -> -2
      {1366, 51, 697},  // 696.66
      {0, 50, 0},
  };
  // The result is size x percent / 100 rounded half to even, e.g. 1366 x 51 = 69666, and 696.66
  // rounds to 697, while 800 x 33 / 100 is exactly 264.
  for (const auto& c : cases) EXPECT_EQ(common::PathPixel(c.size, c.percent), c.pixel) << c.size << " " << c.percent;
  // A product far beyond 32 bits must saturate at the largest int rather than wrap.
  EXPECT_EQ(common::PathPixel(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()),
            std::numeric_limits<std::int32_t>::max());
}

TEST(PathPixel, MouseAbsoluteCoordinates) {
  EXPECT_EQ(common::PathMouseAbsolute(1024, 1024, 50), 32768);  // [10.24 x [3199.95]]
  EXPECT_EQ(common::PathMouseAbsolute(1024, 1024, 0), 0);
  EXPECT_EQ(common::PathMouseAbsolute(768, 768, 100), 65533);  // [7.68 x [8533.2]]
  EXPECT_EQ(common::PathMouseAbsolute(1024, 0, 50), 0);
}

TEST(SaverIni, NameFromTheProgramFile) {
  struct Case {
    const char* program;
    const char* ini;
    const char* icon;
  } cases[] = {
      {"C:\\WINDOWS\\Ocean.scr", "Ocean.ini", "Ocean.ico"},
      {"Ocean.scr", "Ocean.ini", "Ocean.ico"},
      {"C:\\x\\Saver.exe", "Saver.ini", "Saver.ico"},
      {"C:\\x.y\\Deep Sea.SCR", "Deep Sea.ini", "Deep Sea.ico"},
      {"C:Ocean.scr", "Ocean.ini", "Ocean.ico"},
      {"C:\\x\\abc", ".ini", ".ico"},
  };
  // Names come from the stem of the file name: dots in the folder and a drive prefix without a
  // slash are ignored, an extension in any case is dropped, and a name without a dot leaves an
  // empty stem.
  for (const auto& c : cases) {
    EXPECT_EQ(common::SaverIniName(c.program), c.ini) << c.program;
    EXPECT_EQ(common::SaverIconName(c.program), c.icon) << c.program;
  }
}

}  // namespace
