// The file-backed readers, through the in-memory platform.
#include <gtest/gtest.h>

#include "TestData.h"
#include "common/DataFile.h"
#include "common/Digest.h"
#include "common/Errors.h"
#include "common/SideFiles.h"
#include "tests/support/FakePlatform.h"

namespace {

using test_data::DataText;

class PlatformReaders : public ::testing::Test {
 protected:
  testing_support::FakePlatform fake;
  const std::string folder = "C:\\Savers\\Ocean\\";
  std::string movie = std::string("FWS\x06", 4) + std::string(400, '\x11');
};

TEST_F(PlatformReaders, SaverIniValues) {
  fake.moduleFileName = "C:\\WINDOWS\\Ocean.scr";
  EXPECT_EQ(common::SaverIniName(), "Ocean.ini");
  EXPECT_EQ(common::SaverIconName(), "Ocean.ico");
  auto ini = common::ReadSaverIni("Ocean.ini");
  EXPECT_EQ(ini.Path, "");
  EXPECT_EQ(ini.Volume, -1);
  struct Case {
    const char* text;
    int volume;
  } cases[] = {{"1234", 1234}, {"$FF", 255}, {"loud", -1}, {"", -1}, {"0", 0}};
  for (const auto& c : cases) {
    fake.WriteProfileString("Ocean.ini", "Data", "Volume", c.text);
    EXPECT_EQ(common::ReadSaverIni("Ocean.ini").Volume, c.volume) << c.text;
  }
  fake.WriteProfileString("Ocean.ini", "Data", "Path", folder);
  EXPECT_EQ(common::ReadSaverIni("Ocean.ini").Path, folder);
  common::WriteSaverVolume("Ocean.ini", 40000);
  EXPECT_EQ(common::ReadSaverIni("Ocean.ini").Volume, 40000);
}

TEST_F(PlatformReaders, VolumeWriteFailureCarriesTheMessage) {
  fake.readOnlyFiles.insert(fake.ProfilePath("Ocean.ini"));
  try {
    common::WriteSaverVolume("Ocean.ini", 5);
    FAIL() << "no error";
  } catch (const common::FileError& e) {
    EXPECT_STREQ(e.what(), "Unable to write to Ocean.ini");
  }
}

TEST_F(PlatformReaders, PathDatLines) {
  EXPECT_TRUE(common::LoadPathLines(folder).empty());
  fake.PutFile(folder + "path.dat", "10:10:20\r\nCLICK\r\n90:90:40\r\n");
  EXPECT_EQ(common::LoadPathLines(folder), (std::vector<std::string>{"10:10:20", "CLICK", "90:90:40"}));
}

TEST_F(PlatformReaders, FullScreenFromThePackageFolder) {
  EXPECT_FALSE(common::LoadFullScreen(folder));  // no Data.dat: close at once
  const std::string digest = common::DigestText(common::MovieDigestOfBytes(movie));
  fake.PutFile(folder + "Data.dat", DataText({{49, digest}}));
  fake.PutFile(folder + "Path.Dat", "1:1:1\r\n2:2:2\r\n3:3:3\r\n");

  auto noMovie = common::LoadFullScreen(folder);
  ASSERT_TRUE(noMovie);
  EXPECT_EQ(noMovie->digest, common::FullScreenData::Digest::NoMovie);
  EXPECT_TRUE(noMovie->PathPresent());

  fake.PutFile(folder + "Movie.swf", movie);
  EXPECT_EQ(common::LoadFullScreen(folder)->digest, common::FullScreenData::Digest::Passed);
  movie[300] ^= 1;
  fake.PutFile(folder + "Movie.swf", movie);
  EXPECT_TRUE(common::LoadFullScreen(folder)->DigestFailed());
}

TEST_F(PlatformReaders, OtherReaders) {
  EXPECT_FALSE(common::LoadSettingsDialog(folder));
  EXPECT_FALSE(common::LoadPreview(folder));
  EXPECT_FALSE(common::LoadInstall(folder));
  EXPECT_THROW(common::LoadProjectName(folder), common::FileError);
  fake.PutFile(folder + "Data.dat", DataText({}, 22));
  EXPECT_EQ(common::LoadInstall(folder)->ProjectSection, "OceanSection");
  EXPECT_EQ(common::LoadProjectName(folder), "Ocean");
  EXPECT_TRUE(common::LoadPreview(folder)->PreviewMovie == false);  // line 26 missing
  EXPECT_EQ(common::LoadSettingsDialog(folder)->error->line, 24);
}

TEST_F(PlatformReaders, MissingMovieFileIsAFileError) {
  EXPECT_THROW(common::ComputeMovieDigest(folder + "Movie.swf"), common::FileError);
}

}  // namespace
