// The file-backed readers, through the in-memory file service.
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
  // The trailing backslash lets file names be appended directly, as every PutFile call does.
  const std::string folder = "C:\\Savers\\Ocean\\";
  // 404 bytes make 101 whole words, so the digest window is words 50 to 99, which are bytes 200 to
  // 399.
  std::string movie = std::string("FWS\x06", 4) + std::string(400, '\x11');
};

TEST(SaverIniValues, PathAsReadVolumeByTheIntegerRule) {
  struct Case {
    const char* text;
    int volume;
  } cases[] = {{"1234", 1234}, {"$FF", 255}, {"loud", -1}, {"", -1}, {"0", 0}};
  // Volume follows the integer rule: decimal or $ hex, while anything else, empty included, gives
  // -1; the path passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(common::SaverIniFromValues("", c.text).Volume, c.volume) << c.text;
  EXPECT_EQ(common::SaverIniFromValues("C:\\Savers\\", "").Path, "C:\\Savers\\");
}

TEST_F(PlatformReaders, PathDatLines) {
  EXPECT_TRUE(common::LoadPathLines(fake.Files(), folder).empty());
  fake.PutFile(folder + "path.dat", "10:10:20\r\nCLICK\r\n90:90:40\r\n");
  EXPECT_EQ(common::LoadPathLines(fake.Files(), folder), (std::vector<std::string>{"10:10:20", "CLICK", "90:90:40"}));
}

TEST_F(PlatformReaders, FullScreenFromThePackageFolder) {
  EXPECT_FALSE(common::LoadFullScreen(fake.Files(), folder));  // no Data.dat: close at once
  const std::string digest = common::DigestText(common::MovieDigestOfBytes(movie));
  fake.PutFile(folder + "Data.dat", DataText({{49, digest}}));
  fake.PutFile(folder + "Path.Dat", "1:1:1\r\n2:2:2\r\n3:3:3\r\n");

  auto noMovie = common::LoadFullScreen(fake.Files(), folder);
  ASSERT_TRUE(noMovie);
  EXPECT_EQ(noMovie->digest, common::FullScreenData::Digest::NoMovie);
  EXPECT_TRUE(noMovie->PathPresent());

  fake.PutFile(folder + "Movie.swf", movie);
  EXPECT_EQ(common::LoadFullScreen(fake.Files(), folder)->digest, common::FullScreenData::Digest::Passed);
  // Byte 300 lies in word 75, inside the window, so the stored digest no longer matches.
  movie[300] ^= 1;
  fake.PutFile(folder + "Movie.swf", movie);
  EXPECT_TRUE(common::LoadFullScreen(fake.Files(), folder)->DigestFailed());
}

TEST_F(PlatformReaders, OtherReaders) {
  EXPECT_FALSE(common::LoadSettingsDialog(fake.Files(), folder));
  EXPECT_FALSE(common::LoadPreview(fake.Files(), folder));
  EXPECT_FALSE(common::LoadInstall(fake.Files(), folder));
  EXPECT_THROW(common::LoadProjectName(fake.Files(), folder), common::FileError);
  fake.PutFile(folder + "Data.dat", DataText({}, 22));
  EXPECT_EQ(common::LoadInstall(fake.Files(), folder)->ProjectSection, "OceanSection");
  EXPECT_EQ(common::LoadProjectName(fake.Files(), folder), "Ocean");
  EXPECT_TRUE(common::LoadPreview(fake.Files(), folder)->PreviewMovie == false);  // line 26 missing
  EXPECT_EQ(common::LoadSettingsDialog(fake.Files(), folder)->error->line, 24);
}

TEST_F(PlatformReaders, MissingMovieFileIsAFileError) {
  // Unlike LoadFullScreen, which reports NoMovie, the direct digest call throws FileError for a
  // missing movie.
  EXPECT_THROW(common::ComputeMovieDigest(fake.Files(), folder + "Movie.swf"), common::FileError);
}

}  // namespace
