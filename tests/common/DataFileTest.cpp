#include "common/DataFile.h"

#include <gtest/gtest.h>

#include <functional>

#include "TestData.h"
#include "common/Errors.h"

namespace {

using common::FullScreenData;
using test_data::DataText;

// Hooks that count their calls; the movie digest is 1234 unless told.
struct CountingHooks {
  int pathCalls = 0, digestCalls = 0;
  std::vector<std::string> path = {"10:10:20", "CLICK", "90:90:40"};
  std::optional<std::uint32_t> digest = 1234;
  common::FullScreenHooks Make() {
    common::FullScreenHooks h;
    h.loadPath = [this] { ++pathCalls; return path; };
    h.movieDigest = [this] { ++digestCalls; return digest; };
    return h;
  }
};

FullScreenData FullScreen(const std::string& text) {
  CountingHooks hooks;
  return common::ParseFullScreen(text, hooks.Make());
}

struct FieldCase {
  const char* what;
  std::map<int, std::string> lines;
  std::function<void(const FullScreenData&)> expect;
};

TEST(FullScreenReader, FieldMapping) {
  const FieldCase cases[] = {
      {"quality 0", {{23, "0"}}, [](auto& d) { EXPECT_EQ(d.Quality2, "Low"); }},
      {"quality 1", {{23, "1"}}, [](auto& d) { EXPECT_EQ(d.Quality2, "AutoLow"); }},
      {"quality 2", {{23, "2"}}, [](auto& d) { EXPECT_EQ(d.Quality2, "AutoHigh"); }},
      {"quality 3", {{23, "3"}}, [](auto& d) { EXPECT_EQ(d.Quality2, "High"); }},
      {"quality 4", {{23, "4"}}, [](auto& d) { EXPECT_EQ(d.Quality2, "Best"); }},
      {"quality 5", {{23, "5"}}, [](auto& d) { EXPECT_EQ(d.Quality2, "AutoHigh"); }},
      {"quality empty", {{23, ""}}, [](auto& d) { EXPECT_EQ(d.Quality2, "AutoHigh"); }},
      {"quality word", {{23, "Best"}}, [](auto& d) { EXPECT_EQ(d.Quality2, "AutoHigh"); }},
      {"quality blank", {{23, " 4"}}, [](auto& d) { EXPECT_EQ(d.Quality2, "AutoHigh"); }},
      {"scale 1", {{33, "1"}}, [](auto& d) { EXPECT_EQ(d.ScaleMode, 2); }},
      {"scale 2", {{33, "2"}}, [](auto& d) { EXPECT_EQ(d.ScaleMode, 0); }},
      {"scale 0", {{33, "0"}}, [](auto& d) { EXPECT_EQ(d.ScaleMode, 3); }},
      {"line 9 True", {{9, "True"}, {11, "abc"}}, [](auto& d) {
         EXPECT_FALSE(d.BackgroundColor);
         EXPECT_FALSE(d.error);
       }},
      {"line 9 lower case", {{9, "true"}}, [](auto& d) { EXPECT_FALSE(d.BackgroundColor); }},
      {"line 9 Yes", {{9, "Yes"}}, [](auto& d) { EXPECT_EQ(d.BackgroundColor, 16711680u); }},
      {"line 9 empty", {{9, ""}, {11, "0"}, {13, "255"}}, [](auto& d) { EXPECT_EQ(d.BackgroundColor, 255u); }},
      {"background part 300", {{9, "No"}, {11, "300"}}, [](auto& d) { EXPECT_EQ(d.BackgroundColor, 44u << 16); }},
      {"background hex", {{9, "No"}, {11, "$FF"}, {12, "0x10"}}, [](auto& d) {
         EXPECT_EQ(d.BackgroundColor, 0xFF1000u);
       }},
      {"banner colours", {}, [](auto& d) {
         EXPECT_EQ(d.BannerColor, 255u);
         EXPECT_EQ(d.BannerTextColor, 0xFF0000u);
       }},
      {"banner part 300", {{15, "300"}}, [](auto& d) { EXPECT_EQ(d.BannerColor, 44u); }},
      {"banner part -1", {{17, "-1"}}, [](auto& d) { EXPECT_EQ(d.BannerColor, 0xFF00FFu); }},
      {"interactive True", {{21, "True"}}, [](auto& d) { EXPECT_TRUE(d.InteractiveMovie); }},
      {"interactive true", {{21, "true"}}, [](auto& d) { EXPECT_FALSE(d.InteractiveMovie); }},
      {"hide cursor TRUE", {{25, "TRUE"}}, [](auto& d) { EXPECT_FALSE(d.HideCursor); }},
      {"path flags 0", {{29, "0"}, {30, "0"}}, [](auto& d) {
         EXPECT_TRUE(d.PathStartsAtOnce);
         EXPECT_TRUE(d.PathRepeats);
       }},
      {"path flags other", {{29, "00"}, {30, ""}}, [](auto& d) {
         EXPECT_FALSE(d.PathStartsAtOnce);
         EXPECT_FALSE(d.PathRepeats);
       }},
      {"restart abc", {{31, "abc"}}, [](auto& d) { EXPECT_EQ(d.RestartDelay, 30); }},
      {"restart 0", {{31, "0"}}, [](auto& d) { EXPECT_EQ(d.RestartDelay, 0); }},
      {"restart empty", {{31, ""}}, [](auto& d) { EXPECT_EQ(d.RestartDelay, 30); }},
      {"display empty", {{34, ""}}, [](auto& d) { EXPECT_EQ(d.DisplayMode, -1); }},
      {"display 7", {{34, "7"}}, [](auto& d) { EXPECT_EQ(d.DisplayMode, 7); }},
      {"display letters", {{34, "big"}}, [](auto& d) { EXPECT_EQ(d.DisplayMode, -1); }},
      {"movie source kept as written", {{28, "file"}}, [](auto& d) { EXPECT_EQ(d.MovieSource, "file"); }},
      {"texts keep blanks", {{3, " Press F12 "}, {39, ""}}, [](auto& d) {
         EXPECT_EQ(d.BannerText, " Press F12 ");
         EXPECT_EQ(d.F12Address, "");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FullScreenData d = FullScreen(DataText(c.lines));
    c.expect(d);
    EXPECT_FALSE(d.error) << (d.error ? d.error->text : "");
  }
}

TEST(FullScreenReader, CompleteFileReadsEveryField) {
  CountingHooks hooks;
  const FullScreenData d = common::ParseFullScreen(DataText(), hooks.Make());
  EXPECT_EQ(d.linesRead, 50);
  EXPECT_FALSE(d.error);
  EXPECT_EQ(d.BannerText, "Press F12");
  EXPECT_EQ(d.SoundMode, 2);
  EXPECT_TRUE(d.HideCursor);
  EXPECT_EQ(d.MovieSource, "FILE");
  EXPECT_EQ(d.F12Address, "http://example.com/f12");
  EXPECT_EQ(d.digest, FullScreenData::Digest::Passed);
  EXPECT_EQ(hooks.pathCalls, 1);
  EXPECT_TRUE(d.PathPresent());
}

struct StopCase {
  const char* what;
  std::map<int, std::string> lines;
  int line;
  const char* message;
};

// A bad number ends the reading at its line: what came before stays, the rest
// keeps its initial state, and the error is kept for the caller to show.
TEST(FullScreenReader, StopsAtTheBadNumber) {
  const StopCase cases[] = {
      {"line 14 letters", {{14, "abc"}}, 14, "'abc' is not a valid integer value"},
      {"line 12 with own background", {{9, "No"}, {12, "y1"}}, 12, "'y1' is not a valid integer value"},
      {"line 17 decimal point", {{17, "1.5"}}, 17, "'1.5' is not a valid integer value"},
      {"line 20 trailing blank", {{20, "255 "}}, 20, "'255 ' is not a valid integer value"},
      {"line 24 empty", {{24, ""}}, 24, "'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CountingHooks hooks;
    const FullScreenData d = common::ParseFullScreen(DataText(c.lines), hooks.Make());
    ASSERT_TRUE(d.error);
    EXPECT_EQ(d.error->kind, common::ReadError::Kind::Convert);
    EXPECT_EQ(d.error->line, c.line);
    EXPECT_EQ(d.error->text, c.message);
    EXPECT_EQ(d.linesRead, c.line - 1);
    EXPECT_EQ(d.BannerText, "Press F12");  // line 3 came before
    // Nothing after the bad line: no path, no digest test, initial values.
    EXPECT_EQ(hooks.pathCalls, 0);
    EXPECT_EQ(hooks.digestCalls, 0);
    EXPECT_EQ(d.digest, FullScreenData::Digest::NotReached);
    EXPECT_FALSE(d.DigestFailed());
    EXPECT_EQ(d.Quality2.has_value(), c.line > 23);
    EXPECT_FALSE(d.MovieSource);
    EXPECT_FALSE(d.RestartDelay);
    EXPECT_EQ(d.DisplayMode, 0);
    EXPECT_EQ(d.F12Address, "");
    EXPECT_EQ(d.SoundMode.has_value(), c.line > 24);
    EXPECT_THROW(d.error->Throw(), common::ConvertError);
  }
}

TEST(FullScreenReader, KeepsWhatCameBeforeTheStop) {
  const FullScreenData d = FullScreen(DataText({{9, "No"}, {14, "abc"}, {21, "True"}}));
  EXPECT_EQ(d.BackgroundColor, 16711680u);
  EXPECT_FALSE(d.BannerColor);
  EXPECT_FALSE(d.InteractiveMovie);  // line 21 not reached
  // An incomplete colour triple sets nothing.
  EXPECT_FALSE(FullScreen(DataText({{9, "No"}, {13, "z"}})).BackgroundColor);
}

TEST(FullScreenReader, FileShapes) {
  const FullScreenData crlf = FullScreen(DataText());
  struct Shape {
    const char* what;
    std::string text;
  } shapes[] = {
      {"lone LF", DataText({}, 50, "\n")},
      {"60 lines", DataText({{51, "junk"}, {55, "abc"}}, 60)},
      {"last line without line end", DataText({}, 49).substr(0, DataText({}, 49).size() - 2)},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.what);
    const FullScreenData d = FullScreen(s.text);
    EXPECT_FALSE(d.error);
    EXPECT_EQ(d.digest, FullScreenData::Digest::Passed);
    EXPECT_EQ(d.BannerText, crlf.BannerText);
    EXPECT_EQ(d.F12Address, crlf.F12Address);
  }
}

TEST(FullScreenReader, ShortFilesReadMissingLinesAsEmpty) {
  // 30 lines: line 31 and after read as empty, all fine (no number parsed there).
  const FullScreenData d = FullScreen(DataText({}, 30));
  EXPECT_FALSE(d.error);
  EXPECT_EQ(d.RestartDelay, 30);
  EXPECT_EQ(d.DisplayMode, -1);
  EXPECT_EQ(d.ScaleMode, 3);
  EXPECT_EQ(d.digest, FullScreenData::Digest::Failed);  // empty line 49 never matches
  // 22 lines: the empty line 24 is a number line and fails.
  const FullScreenData s = FullScreen(DataText({}, 22));
  ASSERT_TRUE(s.error);
  EXPECT_EQ(s.error->line, 24);
  EXPECT_EQ(s.Quality2, "AutoHigh");
  // An empty file: line 9 is not TRUE, so the empty line 11 fails.
  const FullScreenData e = FullScreen("");
  ASSERT_TRUE(e.error);
  EXPECT_EQ(e.error->line, 11);
}

TEST(FullScreenReader, DigestTest) {
  struct Case {
    const char* line49;
    std::optional<std::uint32_t> digest;
    FullScreenData::Digest result;
  } cases[] = {
      {"1234", 1234, FullScreenData::Digest::Passed},
      {"01234", 1234, FullScreenData::Digest::Failed},
      {" 1234", 1234, FullScreenData::Digest::Failed},
      {"1234 ", 1234, FullScreenData::Digest::Failed},
      {"", 0, FullScreenData::Digest::Failed},
      {"0", 0, FullScreenData::Digest::Passed},
      {"4294967295", 0xFFFFFFFFu, FullScreenData::Digest::Passed},
      {"-1", 0xFFFFFFFFu, FullScreenData::Digest::Failed},
      {"junk", std::nullopt, FullScreenData::Digest::NoMovie},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line49);
    CountingHooks hooks;
    hooks.digest = c.digest;
    const FullScreenData d = common::ParseFullScreen(DataText({{49, c.line49}}), hooks.Make());
    EXPECT_EQ(d.digest, c.result);
    EXPECT_EQ(d.DigestFailed(), c.result == FullScreenData::Digest::Failed);
  }
}

TEST(FullScreenReader, MovieReadErrorLeavesTheTestWithoutResult) {
  common::FullScreenHooks hooks;
  hooks.movieDigest = []() -> std::optional<std::uint32_t> { throw common::FileError("Cannot read Movie.swf"); };
  const FullScreenData d = common::ParseFullScreen(DataText({{49, "garbage"}}), hooks);
  ASSERT_TRUE(d.error);
  EXPECT_EQ(d.error->kind, common::ReadError::Kind::File);
  EXPECT_EQ(d.error->line, 49);
  EXPECT_EQ(d.error->text, "Cannot read Movie.swf");
  EXPECT_FALSE(d.DigestFailed());
  EXPECT_EQ(d.F12Address, "http://example.com/f12");  // earlier lines stay
  EXPECT_THROW(d.error->Throw(), common::FileError);
}

TEST(FullScreenReader, PathPresentNeedsThreeLines) {
  for (std::size_t count : {0u, 2u, 3u, 5u}) {
    CountingHooks hooks;
    hooks.path.assign(count, "50:50:20");
    const FullScreenData d = common::ParseFullScreen(DataText(), hooks.Make());
    EXPECT_EQ(d.PathPresent(), count >= 3) << count;
  }
}

TEST(SettingsDialogReader, ReadsItsLines) {
  const auto d = common::ParseSettingsDialog(DataText({{9, "No"}, {14, "abc"}, {28, "file"}}));
  EXPECT_FALSE(d.error);  // line 14 is not its business
  EXPECT_EQ(d.WebAddress, "www.example.com");
  EXPECT_EQ(d.WebCaption, "Web");
  EXPECT_EQ(d.EmailAddress, "me@example.com");
  EXPECT_EQ(d.EmailCaption, "Mail");
  EXPECT_EQ(d.BackgroundColor, 16711680u);
  EXPECT_EQ(d.SoundMode, 2);
  EXPECT_EQ(d.MovieSource, "file");
  EXPECT_EQ(d.SettingsPicture, "1");
  EXPECT_EQ(d.linesRead, 47);
}

TEST(SettingsDialogReader, StopsAtTheBadNumber) {
  const auto d = common::ParseSettingsDialog(DataText({{24, "loud"}}));
  ASSERT_TRUE(d.error);
  EXPECT_EQ(d.error->line, 24);
  EXPECT_EQ(d.error->text, "'loud' is not a valid integer value");
  EXPECT_EQ(d.WebAddress, "www.example.com");
  EXPECT_FALSE(d.SoundMode);
  EXPECT_FALSE(d.MovieSource);
  EXPECT_FALSE(d.SettingsPicture);
}

TEST(PreviewReader, MovieChoiceAndFallback) {
  struct Case {
    const char* line26;
    const char* line28;
    bool movie;
    const char* fallback;
  } cases[] = {
      {"True", "FILE", true, ""},
      {"True", "file", true, ""},
      {"True", "File", true, ""},
      {"True", "http://example.com/m.swf", true, "http://example.com/m.swf"},
      {"True", "", true, ""},
      {"true", "http://example.com/m.swf", false, ""},
      {"", "C:\\m.swf", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line26) + "/" + c.line28);
    // A line 14 of letters does not matter to the preview.
    const auto d = common::ParsePreview(DataText({{14, "abc"}, {26, c.line26}, {28, c.line28}}));
    EXPECT_EQ(d.PreviewMovie, c.movie);
    EXPECT_EQ(d.FallbackMovie, c.fallback);
  }
}

TEST(SetupReaders, TwentyTwoLinesAreEnough) {
  const std::string text = DataText({}, 22);
  const auto d = common::ParseInstall(text);
  EXPECT_EQ(d.ProjectName, "Ocean");
  EXPECT_EQ(d.ProjectSection, "OceanSection");
  EXPECT_EQ(common::ParseProjectName(text), "Ocean");
  EXPECT_EQ(common::ParseProjectName("Aquarium"), "Aquarium");
  EXPECT_EQ(common::ParseInstall("Aquarium\n").ProjectSection, "");
  EXPECT_EQ(common::ParseProjectName(""), "");
}

TEST(SplitLines, LineEnds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(common::SplitLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(common::SplitLines("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
  EXPECT_EQ(common::SplitLines("\n\n"), (V{"", ""}));
  EXPECT_EQ(common::SplitLines(""), V{});
  EXPECT_EQ(common::SplitLines("a\nb\nc", 2), (V{"a", "b"}));
}

TEST(DataFieldNames, EveryLineHasItsName) {
  EXPECT_EQ(common::DataFieldName(1), "ProjectName");
  EXPECT_EQ(common::DataFieldName(14), "Reserved14");
  EXPECT_EQ(common::DataFieldName(39), "F12Address");
  EXPECT_EQ(common::DataFieldName(49), "MovieDigest");
  EXPECT_EQ(common::DataFieldName(50), "Reserved50");
  EXPECT_EQ(common::DataFieldName(51), "");
}

}  // namespace
