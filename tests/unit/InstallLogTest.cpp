/*
 * Tests the install log kept under a setup folder, using a fake platform in place of the file
 * system. An InstallLogWriter writes key/value pairs into named sections of the log.
 * ReadLogSection then collects a section's numbered keys as (number, value) pairs, and
 * ReadLogValue fetches one key. The tests check three things: keys keep their first position when
 * rewritten, a refused write is reported with the log's path, and the reader applies its bounds on
 * numbers, value length and missing data.
 */
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "setup/InstallLog.h"
#include "tests/support/FakePlatform.h"

namespace {

using testing_support::FakePlatform;

// The full path the tests expect LogPath("D:\\Savers") to produce, with the log's file name joined
// to the folder by a backslash.
const std::string kLog = "D:\\Savers\\UNINSTALL.INI";

TEST(InstallLog, WriterKeepsKeyOrderAndUpdatesInPlace) {
  FakePlatform fake;
  fake.PutFolder("D:\\Savers");
  setup::InstallLogWriter w(fake, setup::LogPath("D:\\Savers"));
  EXPECT_EQ(w.Path(), kLog);
  w.Write("FILES", setup::LogKey("FILE", 1), "C:\\WINDOWS\\Aqua.scr");
  w.Write("FILES", setup::LogKey("FILE", 3), "Saver.exe");
  w.Write("DIRECTORIES", "DIRECTORY1", "D:\\Savers");
  // This rewrites the FILE1 key from the LogKey("FILE", 1) call above. The read below still finds
  // two keys with FILE1 first, so a rewrite replaces the value in its old place rather than
  // appending.
  w.Write("FILES", "FILE1", "C:\\WINDOWS\\Other.scr");
  auto files = setup::ReadLogSection(fake, kLog, "FILES", "FILE");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], std::make_pair(1, std::string("C:\\WINDOWS\\Other.scr")));
  EXPECT_EQ(files[1], std::make_pair(3, std::string("Saver.exe")));
  // A section written later comes after the first one in the file.
  EXPECT_LT(fake.FileText(kLog).find("[FILES]"), fake.FileText(kLog).find("[DIRECTORIES]"));
}

TEST(InstallLog, RefusedWriteNamesTheLog) {
  FakePlatform fake;
  fake.PutFolder("D:\\Savers");
  // Marking the log read-only in the fake makes the first Write fail with a FileError that carries
  // the log's full path.
  fake.readOnlyFiles.insert(fake.Key(kLog));
  // Here the writer takes the finished path directly instead of going through LogPath.
  setup::InstallLogWriter w(fake, kLog);
  try {
    w.Write("FILES", "FILE1", "x");
    FAIL() << "no error";
  } catch (const common::FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + kLog);
  }
}

TEST(InstallLog, ReaderTakesNumbersOneTo999AndSkipsAbsentOnes) {
  FakePlatform fake;
  // Only unpadded numbers from 1 to 999 count. FILE1000 and FILE07 are dropped, and FILE41, whose
  // value is NONE, is left out as if absent. The 1500-character SHORTCUT2 value tests the length
  // limit.
  fake.PutFile(kLog,
               "[FILES]\r\nFILE1=a.txt\r\nFILE3=b.txt\r\nFILE40=c.txt\r\nFILE41=NONE\r\nFILE999=last.txt\r\n"
               "FILE1000=never.txt\r\nFILE07=padded.txt\r\n[SHORTCUTS]\r\nSHORTCUT2=" +
                   std::string(1500, 'x') + "\r\n");
  auto files = setup::ReadLogSection(fake, kLog, "FILES", "FILE");
  std::vector<std::pair<int, std::string>> expected{{1, "a.txt"}, {3, "b.txt"}, {40, "c.txt"}, {999, "last.txt"}};
  EXPECT_EQ(files, expected);
  // FILE2 is missing, so the reader falls back to the text NONE; a missing section gives the same.
  EXPECT_EQ(setup::ReadLogValue(fake, kLog, "FILES", "FILE", 2), "NONE");
  EXPECT_EQ(setup::ReadLogValue(fake, kLog, "REGISTRY", "KEY", 1), "NONE");
  // A value longer than the limit comes back cut to its first 1023 characters.
  EXPECT_EQ(setup::ReadLogValue(fake, kLog, "SHORTCUTS", "SHORTCUT", 2).size(), 1023u);
  // A log file that does not exist yields an empty list, not an error.
  EXPECT_TRUE(setup::ReadLogSection(fake, "D:\\Nowhere\\UNINSTALL.INI", "FILES", "FILE").empty());
}

}  // namespace
