// glintrex-pack end to end in a temporary folder: build, check, digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "Pack.h"
#include "common/DataFile.h"
#include "common/Digest.h"

namespace {

namespace fs = std::filesystem;

// The exit code, plus everything the tool wrote to its output and error streams for one run.
struct Result {
  int code;
  std::string out, err;
};

class PackTool : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    // A random suffix keeps each test's folder apart in the shared temporary directory; TearDown
    // removes the whole tree.
    root = fs::temp_directory_path() / ("glintrex-pack-test-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "programs");
    // The movie starts with the FWS header and is filled to 4000 bytes, which is 1000 words, so
    // its digest window is words 500 to 998.
    std::string movie = std::string("FWS\x06", 4);
    for (int i = 0; movie.size() < 4000; ++i) movie += static_cast<char>(i * 31 + 7);
    Write("Ocean.swf", movie);
    Write("Config.bmp", "BM" + std::string(60, '\0'));
    Write("TaskTray.exe", "MZ tray");
    // Three CRLF path lines, which the round trip and the check tests expect to be copied to
    // Path.Dat.
    Write("path.txt", "10:10:20\r\nCLICK\r\n90:90:40\r\n");
    Write("programs/saver.exe", "MZ saver");
    Write("programs/setup.exe", "MZ setup");
  }
  void TearDown() override { fs::remove_all(root); }

  void Write(const std::string& name, const std::string& bytes) { pack::WriteFile(root / name, bytes); }
  std::string Read(const fs::path& p) { return pack::ReadFile(p); }
  std::string P(const std::string& name) { return (root / name).string(); }

  Result Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    // The tool location points at a path that does not exist, so a build naming neither --programs
    // nor --no-programs finds no saver.exe; the 'programs not beside the tool' case relies on
    // this.
    const int code = pack::PackMain(args, root / "no-tool-here", out, err);
    return {code, out.str(), err.str()};
  }
  Result Build(std::vector<std::string> extra) {
    std::vector<std::string> args = {"build", "--movie", P("Ocean.swf"), "--out", P("pkg")};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
  // Relative names of everything under root; comparing two snapshots shows that a failed build
  // created nothing and exposes leftover staging names.
  std::set<std::string> Entries() {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) names.insert(fs::relative(e.path(), root).string());
    return names;
  }
  // Reads a package the way the full-screen window does.
  common::FullScreenData Play(const fs::path& folder) {
    common::FullScreenHooks hooks;
    hooks.loadPath = [&] { return common::SplitLines(Read(folder / "Path.Dat")); };
    hooks.movieDigest = [&] { return std::optional(common::MovieDigestOfBytes(Read(folder / "Movie.swf"))); };
    return common::ParseFullScreen(Read(folder / "Data.dat"), hooks);
  }
};

TEST_F(PackTool, BuildThenCheckRoundTrip) {
  // The = form and the spaces after commas in --banner-text-color are accepted, as well as
  // separate values.
  const Result r = Build({"--programs", P("programs"), "--name", "Deep Sea", "--banner-text", "Press F12",
                          "--banner-color", "255,0,0", "--banner-text-color=0, 0, 255", "--background", "0,0,255",
                          "--quality", "best", "--sound", "silent", "--hide-cursor", "no", "--display-mode",
                          "800x600", "--restart-delay", "45", "--f12-address", "http://example.com/",
                          "--config-bmp", P("Config.bmp"), "--path-dat", P("path.txt"), "--file", P("TaskTray.exe")});
  ASSERT_EQ(r.code, 0) << r.err;
  const fs::path pkg = root / "pkg";
  for (const char* name : {"Deep Sea.scr", "INSTALL.EXE", "Data.dat", "Movie.swf", "Config.bmp", "Path.Dat", "TaskTray.exe"})
    EXPECT_TRUE(fs::is_regular_file(pkg / name)) << name;
  EXPECT_EQ(Read(pkg / "Deep Sea.scr"), "MZ saver");
  EXPECT_EQ(Read(pkg / "Movie.swf"), Read(root / "Ocean.swf"));

  const std::string data = Read(pkg / "Data.dat");
  // Data.dat holds 50 lines; the CRLF count equalling the line count shows that every line, the
  // last included, ends in CRLF and that no value carries a stray break.
  EXPECT_EQ(common::SplitLines(data).size(), 50u);
  EXPECT_EQ(data.size() - data.rfind("\r\n"), 2u);  // ends with CR LF
  std::size_t crlf = 0;
  for (std::size_t at = 0; (at = data.find("\r\n", at)) != std::string::npos; at += 2) ++crlf;
  EXPECT_EQ(crlf, 50u);

  const common::FullScreenData d = Play(pkg);
  EXPECT_FALSE(d.error);
  EXPECT_EQ(d.digest, common::FullScreenData::Digest::Passed);
  EXPECT_EQ(d.BannerText, "Press F12");
  // Banner colours 255,0,0 and 0,0,255 come out as 255 and 0xFF0000, with red in the low byte,
  // while background 0,0,255 comes out as 255, with blue in the low byte.
  EXPECT_EQ(d.BannerColor, 255u);
  EXPECT_EQ(d.BannerTextColor, 0xFF0000u);
  EXPECT_EQ(d.BackgroundColor, 255u);
  // Option words map to stored values: best to Best, silent to sound mode 0, and 800x600 to
  // display mode 1.
  EXPECT_EQ(d.Quality2, "Best");
  EXPECT_EQ(d.SoundMode, 0);
  EXPECT_FALSE(d.HideCursor);
  EXPECT_EQ(d.DisplayMode, 1);
  EXPECT_EQ(d.RestartDelay, 45);
  EXPECT_EQ(d.ScaleMode, 0);
  EXPECT_EQ(d.F12Address, "http://example.com/");
  EXPECT_TRUE(d.PathPresent());
  EXPECT_TRUE(d.PathStartsAtOnce);
  EXPECT_EQ(common::ParseSettingsDialog(data).SettingsPicture, "1");
  EXPECT_EQ(common::ParseInstall(data).ProjectSection, "Deep Sea");

  // The check must pass on a fresh build and must leave no staging entry named .pkg or containing
  // .tmp-.
  const Result c = Run({"check", pkg.string()});
  EXPECT_EQ(c.code, 0) << c.out;
  EXPECT_NE(c.out.find("the package will play"), std::string::npos);
  EXPECT_EQ(Entries().count(".pkg"), 0u);
  for (const auto& e : Entries()) EXPECT_EQ(e.find(".tmp-"), std::string::npos) << e;
}

TEST_F(PackTool, SettingsFileWithCommandLineOverride) {
  // Settings files allow # comments and blanks around '=', and quotes keep the spaces inside a
  // value.
  Write("ocean.pack", "# Ocean saver\n"
                      "movie = Ocean.swf\n"
                      "name=Ocean\n"
                      "banner-text = \"  F12 to leave \"\n"
                      "quality = 4\n"
                      "config-bmp = Config.bmp\n"
                      "file = TaskTray.exe\n");
  const Result r = Run({"build", "--settings", P("ocean.pack"), "--out", P("pkg"), "--quality", "0", "--no-programs"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto lines = common::SplitLines(Read(root / "pkg" / "Data.dat"));
  EXPECT_EQ(lines[0], "Ocean");
  EXPECT_EQ(lines[2], "  F12 to leave ");
  EXPECT_EQ(lines[22], "0");
  EXPECT_EQ(lines[31], "1");
  EXPECT_TRUE(fs::exists(root / "pkg" / "TaskTray.exe"));
}

TEST_F(PackTool, BadInputLeavesNothingBehind) {
  Write("unknown.pack", "colour = 1,2,3\n");
  Write("noequals.pack", "name Ocean\n");
  fs::create_directories(root / "empty-programs");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
    bool programs = false;
  } cases[] = {
      {"missing movie", {"--movie", P("nothere.swf")}, "does not exist"},
      {"not a movie", {"--movie", P("Config.bmp")}, "is not a Flash movie"},
      {"colon in name", {"--name", "a:b"}, "forbids ':'"},
      {"question mark in name", {"--name", "why?"}, "forbids '?'"},
      {"empty name", {"--name="}, "is empty"},
      {"control character", {"--name", "a\tb"}, "control character"},
      {"device name", {"--name", "con"}, "device name"},
      {"trailing dot", {"--name", "Ocean."}, "trailing dot"},
      {"colour part 300", {"--banner-color", "300,0,0"}, "colour part 300 is outside 0 to 255"},
      {"colour of two parts", {"--background", "1,2"}, "is not R,G,B"},
      {"colour letters", {"--banner-text-color", "a,0,0"}, "'a' is not a number"},
      {"delay letters", {"--restart-delay", "soon"}, "'soon' is not a number"},
      {"negative delay", {"--restart-delay", "-1"}, "outside 0 to 2147483"},
      {"quality 7", {"--quality", "7"}, "'7' is not one of"},
      {"unknown option", {"--colour", "1,2,3"}, "unknown option '--colour'"},
      {"missing value", {"--name"}, "--name needs a value"},
      {"line break in text", {"--banner-text", "a\nb"}, "line break"},
      {"unknown key", {"--settings", P("unknown.pack")}, "line 1: unknown key 'colour'"},
      {"key without value", {"--settings", P("noequals.pack")}, "expected 'key = value'"},
      {"missing settings file", {"--settings", P("none.pack")}, "none.pack"},
      {"picture without bitmap", {"--settings-picture", "picture"}, "needs --config-bmp"},
      {"two files of one name", {"--config-bmp", P("Config.bmp"), "--file", P("Config.bmp")}, "two files named"},
      {"bitmap that is not one", {"--preview-bmp", P("TaskTray.exe")}, "is not a Windows bitmap"},
      {"programs missing", {"--programs", P("empty-programs")}, "saver.exe not found", true},
      {"programs not beside the tool", {}, "saver.exe not found", true},
  };
  // Every case must fail with a one-line error that names the problem, and must leave the tree
  // exactly as in this snapshot.
  const auto before = Entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"build", "--out", P("pkg")};
    // Cases add --no-programs unless they test the programs lookup, and get the good movie unless
    // they supply their own, so only the case's own option can be at fault.
    if (!c.programs) args.push_back("--no-programs");
    if (std::find(c.args.begin(), c.args.end(), "--movie") == c.args.end()) args.insert(args.end(), {"--movie", P("Ocean.swf")});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Entries(), before);
  }
}

TEST_F(PackTool, ExistingFolderNeedsForce) {
  fs::create_directories(root / "pkg");
  // An existing empty folder is filled, but one holding files is refused without --force and left
  // as it was, including the earlier Data.dat whose name came from Ocean.swf.
  ASSERT_EQ(Build({"--no-programs"}).code, 0);  // an empty folder is filled
  Write("pkg/keep.txt", "mine");
  const Result refused = Build({"--no-programs", "--name", "Other"});
  EXPECT_NE(refused.code, 0);
  EXPECT_NE(refused.err.find("--force"), std::string::npos);
  EXPECT_EQ(Read(root / "pkg" / "keep.txt"), "mine");
  EXPECT_EQ(common::ParseProjectName(Read(root / "pkg" / "Data.dat")), "Ocean");

  // With --force the old contents are replaced wholesale, so keep.txt goes and no .old- entry
  // remains.
  ASSERT_EQ(Build({"--no-programs", "--name", "Other", "--force"}).code, 0);
  EXPECT_FALSE(fs::exists(root / "pkg" / "keep.txt"));
  EXPECT_EQ(common::ParseProjectName(Read(root / "pkg" / "Data.dat")), "Other");
  for (const auto& e : Entries()) EXPECT_EQ(e.find(".old-"), std::string::npos) << e;

  Write("afile", "x");
  // An --out that names a file fails without touching that file.
  const Result notFolder = Run({"build", "--movie", P("Ocean.swf"), "--out", P("afile"), "--no-programs"});
  EXPECT_NE(notFolder.code, 0);
  EXPECT_EQ(Read(root / "afile"), "x");
}

TEST_F(PackTool, CreatesMissingParentFolders) {
  const Result r = Run({"build", "--movie", P("Ocean.swf"), "--out", P("a/b/pkg"), "--no-programs"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(root / "a" / "b" / "pkg" / "Data.dat"));
}

TEST_F(PackTool, CheckReportsWhatTheProgramsWillDo) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    int code;
    const char* message;
  } cases[] = {
      {"untouched", [](const fs::path&) {}, 0, "the package will play"},
      {"movie changed in the window",
       [&](const fs::path& pkg) {
         std::string m = Read(pkg / "Movie.swf");
         m[m.size() / 2 + 10] ^= 0x40;
         pack::WriteFile(pkg / "Movie.swf", m);
       },
       1, "the saver closes at once"},
      {"movie changed at its start",
       [&](const fs::path& pkg) {
         std::string m = Read(pkg / "Movie.swf");
         m[5] ^= 0x40;
         pack::WriteFile(pkg / "Movie.swf", m);
       },
       0, "matches line 49"},
      {"movie name in another case", [](const fs::path& pkg) { fs::rename(pkg / "Movie.swf", pkg / "movie.SWF"); }, 0,
       "matches line 49"},
      {"line 14 letters",
       [&](const fs::path& pkg) {
         auto lines = common::SplitLines(Read(pkg / "Data.dat"));
         lines[13] = "abc";
         std::string text;
         for (auto& l : lines) text += l + "\r\n";
         pack::WriteFile(pkg / "Data.dat", text);
       },
       1, "Data.dat line 14 (Reserved14): 'abc' is not a valid integer value"},
      {"no Data.dat", [](const fs::path& pkg) { fs::remove(pkg / "Data.dat"); }, 1, "Data.dat is missing"},
      {"no Movie.swf", [](const fs::path& pkg) { fs::remove(pkg / "Movie.swf"); }, 1, "black screen"},
      {"no Config.bmp", [](const fs::path& pkg) { fs::remove(pkg / "Config.bmp"); }, 0, "Config.bmp is missing"},
      {"no setup", [](const fs::path& pkg) { fs::remove(pkg / "INSTALL.EXE"); }, 1, "INSTALL.EXE (setup) is missing"},
      {"short path", [&](const fs::path& pkg) { pack::WriteFile(pkg / "Path.Dat", "1:1:1\r\nCLICK\r\n"); }, 0,
       "the saver does not use it"},
      {"unplayable path line",
       [&](const fs::path& pkg) { pack::WriteFile(pkg / "Path.Dat", "1:1:1\r\n1:2\r\nCLICK\r\n"); }, 0,
       "Path.Dat line 2 '1:2' cannot be played"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "pkg");
    // Each case starts from a freshly built package with programs, bitmap and path, so a single
    // change is measured against a package that passes.
    ASSERT_EQ(Build({"--programs", P("programs"), "--config-bmp", P("Config.bmp"), "--path-dat", P("path.txt")}).code, 0);
    c.change(root / "pkg");
    const Result r = Run({"check", P("pkg")});
    // Exit code 1 marks a package the programs cannot play; warnings such as a missing Config.bmp
    // or a short or unplayable Path.Dat keep 0.
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST_F(PackTool, CheckWithoutPrograms) {
  ASSERT_EQ(Build({"--no-programs"}).code, 0);
  // Without programs the check fails, as a missing INSTALL.EXE does above, unless the check is
  // also given --no-programs.
  EXPECT_EQ(Run({"check", P("pkg")}).code, 1);
  EXPECT_EQ(Run({"check", P("pkg"), "--no-programs"}).code, 0);
}

TEST_F(PackTool, CheckFlagsExtrasNamesOutsideThePackage) {
  ASSERT_EQ(Build({"--no-programs"}).code, 0);
  Write("outside.txt", "x");
  fs::create_directories(root / "pkg" / "sub");
  Write("pkg/sub/inside.txt", "x");
  // a..b is a plain name containing dots, kept to show that only a whole '..' component is
  // refused.
  Write("pkg/a..b", "x");
  const struct {
    std::string name;
    const char* problem;  // nullptr: accepted
  } cases[] = {
      {"../outside.txt", "climbs out with '..'"},
      {"..\\outside.txt", "climbs out with '..'"},
      {"sub/../../outside.txt", "climbs out with '..'"},
      {"sub\\..", "climbs out with '..'"},
      {"..", "climbs out with '..'"},
      {P("outside.txt"), "is absolute"},
      {"\\outside.txt", "is absolute"},
      {"\\\\server\\share\\outside.txt", "is absolute"},
      {"C:\\Windows\\win.ini", "carries a drive"},
      {"c:outside.txt", "carries a drive"},
      {"sub/inside.txt", nullptr},
      {"a..b", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("pkg/Extras.txt", c.name + "\r\n");
    const Result r = Run({"check", P("pkg"), "--no-programs"});
    if (c.problem) {
      EXPECT_EQ(r.code, 1) << r.out;
      EXPECT_NE(r.out.find("error: Extras.txt names '" + c.name + "', which " + c.problem), std::string::npos)
          << r.out;
    } else {
      EXPECT_EQ(r.code, 0) << r.out;
      EXPECT_EQ(r.out.find("Extras.txt"), std::string::npos) << r.out;
    }
  }
}

TEST_F(PackTool, DigestCommand) {
  const Result r = Run({"digest", P("Ocean.swf")});
  EXPECT_EQ(r.code, 0);
  // The digest command prints DigestText of the movie's digest followed by a newline; a file that
  // cannot be read exits with 1.
  EXPECT_EQ(r.out, common::DigestText(common::MovieDigestOfBytes(Read(root / "Ocean.swf"))) + "\n");
  EXPECT_EQ(Run({"digest", P("nothere.swf")}).code, 1);
}

TEST_F(PackTool, HelpAndUsage) {
  for (const char* command : {"build", "check", "digest"}) {
    const Result r = Run({command, "--help"});
    EXPECT_EQ(r.code, 0) << command;
    EXPECT_NE(r.out.find(std::string("usage: glintrex-pack ") + command), std::string::npos);
  }
  EXPECT_EQ(Run({"--help"}).code, 0);
  // Exit 2 marks usage mistakes (no command, an unknown command, an unknown option), apart from 1
  // for a failed check.
  EXPECT_EQ(Run({}).code, 2);
  EXPECT_EQ(Run({"pack"}).code, 2);
  EXPECT_EQ(Run({"check", P("pkg"), "--deep"}).code, 2);
}

}  // namespace
