// The saver INI of the running program, through the in-memory platform.
#include <gtest/gtest.h>

#include "common/Errors.h"
#include "saver/savGlobal.h"
#include "tests/support/FakePlatform.h"

namespace {

// The INI and icon names come from the module file's name with its extension replaced. With no
// INI, Path is empty and Volume is -1; "$FF" is read as hexadecimal 255. The file is written in
// the Windows folder and found in any case.
TEST(SaverIni, NamedAfterTheProgramReadAndWritten) {
  testing_support::FakePlatform fake;
  fake.moduleFileName = "C:\\WINDOWS\\Ocean.scr";
  EXPECT_EQ(saver::SaverIniName(), "Ocean.ini");
  EXPECT_EQ(saver::SaverIconName(), "Ocean.ico");
  auto ini = saver::ReadSaverIni("Ocean.ini");
  EXPECT_EQ(ini.Path, "");
  EXPECT_EQ(ini.Volume, -1);
  fake.WriteProfileString("Ocean.ini", "Data", "Volume", "$FF");
  EXPECT_EQ(saver::ReadSaverIni("Ocean.ini").Volume, 255);
  const std::string folder = "C:\\Ünïcødé 名前\\Ocean\\";
  fake.WriteProfileString("Ocean.ini", "Data", "Path", folder);
  EXPECT_EQ(saver::ReadSaverIni("Ocean.ini").Path, folder);
  saver::WriteSaverVolume("Ocean.ini", 40000);
  EXPECT_EQ(saver::ReadSaverIni("Ocean.ini").Volume, 40000);
  EXPECT_TRUE(fake.HasFile("C:\\windows\\OCEAN.INI"));
}

// When the INI is read-only, WriteSaverVolume throws FileError, and its message names the bare INI
// file name.
TEST(SaverIni, VolumeWriteFailureCarriesTheMessage) {
  testing_support::FakePlatform fake;
  fake.readOnlyFiles.insert(fake.ProfilePath("Ocean.ini"));
  try {
    saver::WriteSaverVolume("Ocean.ini", 5);
    FAIL() << "no error";
  } catch (const common::FileError& e) {
    EXPECT_STREQ(e.what(), "Unable to write to Ocean.ini");
  }
}

}  // namespace
