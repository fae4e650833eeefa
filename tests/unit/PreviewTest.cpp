/*
 * Tests the screen saver's preview, which draws into a host window named by saver::ArgWindow and
 * runs until that window is hidden or gone. Each test installs the headless UI, an in-memory
 * platform with a Sleep hook, and headless drawing. It also sets up an INI whose Path is kFolder
 * and a 152 by 112 window. Tests end RunPreview's loop by hiding the window from onFrame
 * (HideAfterFrames) or from onSleep on a chosen pass. Loops over cases call SetUp and TearDown
 * themselves to start each case from a fresh machine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "saver/savGlobal.h"
#include "saver/savInit.h"
#include "saver/savMain.h"
#include "saver/savPreview.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessDrawing.h"
#include "tests/support/HeadlessUi.h"
#include "ui/Application.h"

namespace {

using testing_support::FakePlatform;
using testing_support::HeadlessDrawing;

const std::string kFolder = "C:\\Savers\\Ocean\\";

// The fake machine, with a hook into each pause of the preview's loops.
struct PreviewMachine : FakePlatform {
  std::function<void()> onSleep;
  int sleeps = 0;
  // Counts each pause and runs onSleep after the base pause, so a test can change a window at an
  // exact pass of a loop.
  void Sleep(std::uint32_t ms) override {
    FakePlatform::Sleep(ms);
    ++sleeps;
    if (onSleep) onSleep();
  }
};

// Builds a 50-line Data.dat with CRLF line ends, where index i is line i+1. Only the lines the
// preview reads here are filled; the others are left empty.
std::string DataText(const std::string& previewMovie, const std::string& movieSource) {
  std::vector<std::string> lines(50);
  lines[0] = "Ocean";
  lines[23] = "2";
  lines[25] = previewMovie;
  lines[27] = movieSource;
  std::string t;
  for (auto& l : lines) t += l + "\r\n";
  return t;
}

class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = &testing_support::InstallHeadlessUi();
    saver::ResetPlaybackState();
    fake = std::make_unique<PreviewMachine>();
    platform::Install(fake.get());
    drawing = std::make_unique<HeadlessDrawing>();
    ui::SetDrawing(drawing.get());
    fake->moduleFileName = "C:\\WINDOWS\\Ocean.scr";
    fake->PutFile("C:\\WINDOWS\\Ocean.ini", "[Data]\r\nPath=" + kFolder + "\r\n");
    fake->PutFolder(kFolder);
    window = fake->AddWindow("PreviewWnd", "");
    // The rect is 352-200 = 152 wide and 212-100 = 112 high; MeasurePreview adds one to each,
    // giving 153 by 113.
    fake->windows[window].rect = platform::Rect{200, 100, 352, 212};  // 152 x 112
    saver::ArgWindow = window;
  }
  void TearDown() override {
    ui::SetDrawing(nullptr);
    ui::App().Reset();
    saver::ArgWindow = 0;
  }
  // The window is hidden once this many frames were shown.
  void HideAfterFrames(std::size_t n) {
    drawing->onFrame = [this, n](const HeadlessDrawing::Frame&) {
      // onFrame runs after each frame is recorded, so hiding at size n stops the loop after
      // exactly n frames.
      if (drawing->frames.size() >= n) fake->windows[window].visible = false;
    };
  }
  // The icon's top-left corner in a frame: the first pixel of its colour
  // (its own corner pixel is transparent, so one row down, then one left).
  static std::pair<int, int> IconAt(const HeadlessDrawing::Pixels& p, std::uint32_t color) {
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if (p.At(x, y) == color) return {x - 1, y};
    // A colour that is not found gives a corner far off the frame, so any position check fails
    // visibly.
    return {-1000, -1000};
  }

  testing_support::HeadlessBackend* ui_ = nullptr;
  std::unique_ptr<PreviewMachine> fake;
  std::unique_ptr<HeadlessDrawing> drawing;
  platform::WindowHandle window = 0;
};

TEST_F(Preview, SizeIsOneMoreThanTheWindowAndTheIconBouncesOffTheEdges) {
  const saver::PreviewSize s = saver::MeasurePreview(window);
  EXPECT_EQ(s.width, 153);
  EXPECT_EQ(s.height, 113);
  // A handle that names no window measures as zero width.
  EXPECT_EQ(saver::MeasurePreview(0x7777).width, 0);

  saver::IconBounce b = saver::IconBounce::Start(s);
  // The icon starts at (60, 40) and may reach 120 across and 80 down, which is 33 short of the 153
  // and 113 sides.
  EXPECT_EQ(std::make_pair(b.x, b.y), std::make_pair(60, 40));
  std::set<int> xTurns, yTurns;
  // Over 2000 steps the icon moves exactly one pixel on each axis per step. Its direction flips
  // only at 0 and at the far limit, and each of these is reached.
  for (int i = 0; i < 2000; ++i) {
    const saver::IconBounce before = b;
    b.Step(s);
    if (b.dx != before.dx) xTurns.insert(before.x);
    if (b.dy != before.dy) yTurns.insert(before.y);
    ASSERT_TRUE(b.x >= 0 && b.x <= 120 && b.y >= 0 && b.y <= 80) << b.x << "," << b.y;
    ASSERT_EQ(std::abs(b.x - before.x), 1);
    ASSERT_EQ(std::abs(b.y - before.y), 1);
  }
  EXPECT_EQ(xTurns, (std::set<int>{0, 120}));
  EXPECT_EQ(yTurns, (std::set<int>{0, 80}));
}

// Without Ocean.ico the program's own icon is drawn with a 10 ms pause per pass; a loaded icon
// file is drawn with a 20 ms pause.
TEST_F(Preview, IconFramesAreComposedOverBlackAndMoveOnePixelEachPass) {
  struct Case {
    bool iconFile;
    std::uint32_t color, pause;
  };
  for (const Case c : {Case{false, HeadlessDrawing::kProgramIconColor, 10},
                       Case{true, HeadlessDrawing::kLoadedIconColor, 20}}) {
    // SetUp runs again for each case, replacing the machine, the drawing and the window, so no
    // frames or pauses carry over.
    SetUp();
    if (c.iconFile) fake->PutFile(kFolder + "Ocean.ico", std::string("\0\0\1\0", 4) + "icon");
    HideAfterFrames(3);
    saver::RunPreview();
    ASSERT_EQ(drawing->frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& f = drawing->frames[i];
      EXPECT_EQ(f.window, window);
      EXPECT_EQ(f.pixels.w, 153);
      EXPECT_EQ(f.pixels.h, 113);
      const int at = static_cast<int>(i);
      // Frame i shows the icon moved i pixels along both axes from (60, 40).
      EXPECT_EQ(IconAt(f.pixels, c.color), std::make_pair(60 + at, 40 + at));
      // The last pass's icon was wiped: only one icon, on black.
      EXPECT_EQ(f.pixels.At(60 + at - 1, 40 + at + 5), 0u);
      EXPECT_EQ(f.pixels.At(60 + at, 40 + at), 0u);  // its transparent corner
      EXPECT_EQ(f.pixels.At(60 + at + 31, 40 + at + 31), 0u);
      EXPECT_EQ(f.pixels.At(60 + at + 30, 40 + at + 31), c.color);
      EXPECT_EQ(f.pixels.At(0, 0), 0u);
    }
    // One pause per frame drawn: 3 frames at 10 ms gives 30, at 20 ms gives 60.
    EXPECT_EQ(fake->sleptMilliseconds, 3 * c.pause);
    EXPECT_EQ(ui::App().Icon(), c.iconFile ? kFolder + "Ocean.ico" : "");
    // Every device context opened for drawing has been released again.
    EXPECT_EQ(drawing->openDCs, 0);
    TearDown();
  }
}

TEST_F(Preview, PictureIsDrawnUnscaledFromItsTopLeftCornerAndBlackBeyond) {
  // x is shifted into the upper bits and y kept in the low byte, with a high bit set, so every
  // picture pixel differs from black (0) and each position has its own value.
  auto colour = [](int x, int y) { return static_cast<std::uint32_t>((x << 8) | y | 0x800000); };
  // One picture is smaller than the 153 by 113 area and one larger, to check both the cropping and
  // the black fill.
  for (const auto& [w, h] : {std::pair{100, 50}, std::pair{200, 150}}) {
    SetUp();
    fake->PutFile(kFolder + "Preview.bmp", HeadlessDrawing::BitmapFile(w, h, colour));
    // An icon file is present, but loadedIcons stays 0: a picture takes the icon's place.
    fake->PutFile(kFolder + "Ocean.ico", std::string("\0\0\1\0", 4));  // not used beside a picture
    HideAfterFrames(2);
    saver::RunPreview();
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ASSERT_EQ(drawing->frames.size(), 2u);
    const auto& p = drawing->frames[1].pixels;
    ASSERT_EQ(std::make_pair(p.w, p.h), std::make_pair(153, 113));
    // The samples are the two picture corners of the 100 by 50 case, the far area corner, and
    // points past only the height or only the width.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{99, 49}, std::pair{152, 112}, std::pair{99, 112}, std::pair{152, 0}})
      EXPECT_EQ(p.At(x, y), x < w && y < h ? colour(x, y) : 0u) << x << "," << y;
    EXPECT_EQ(drawing->loadedIcons, 0);
    // A picture pauses 20 ms per pass, like a loaded icon.
    EXPECT_EQ(fake->sleptMilliseconds, 2 * 20u);
    TearDown();
  }
}

TEST_F(Preview, UnreadablePreviewBitmapIsAnError) {
  // The file starts as a bitmap but holds no valid data, so RunPreview throws before drawing and
  // leaves no device context open.
  fake->PutFile(kFolder + "Preview.bmp", "BMnothing");
  EXPECT_THROW(saver::RunPreview(), std::exception);
  EXPECT_TRUE(drawing->frames.empty());
  EXPECT_EQ(drawing->openDCs, 0);
}

TEST_F(Preview, WaitsForTheWindowWithoutSpinningAndGivesUpOnAMissingOne) {
  // The window starts hidden, so the preview waits and pauses on each pass. It becomes visible
  // during the 5th pause, and the one frame drawn after that adds a 6th.
  fake->windows[window].visible = false;
  fake->onSleep = [this] {
    if (fake->sleeps == 5) fake->windows[window].visible = true;
  };
  HideAfterFrames(1);
  saver::RunPreview();
  EXPECT_EQ(drawing->frames.size(), 1u);
  EXPECT_EQ(fake->sleeps, 5 + 1);  // every pass of the wait paused

  // A handle that names no window, or one destroyed while waiting: nothing drawn, no endless wait.
  for (bool destroyLater : {false, true}) {
    SetUp();
    fake->windows[window].visible = false;
    if (destroyLater)
      fake->onSleep = [this] {
        if (fake->sleeps == 3) fake->windows.erase(window);
      };
    else
      saver::ArgWindow = 0x7777;
    saver::RunPreview();
    EXPECT_TRUE(drawing->frames.empty());
    // A handle that names no window ends the routine without a pause, while a window destroyed
    // during the 3rd pause ends the wait right there.
    EXPECT_EQ(fake->sleeps, destroyLater ? 3 : 0);
    TearDown();
  }
}

TEST_F(Preview, MovieKindIsAChildOfThePreviewWindowAndEndsWithIt) {
  fake->PutFile(kFolder + "Movie.swf", "FWS");
  {
    // MoviePreview puts a container inside the preview window covering 153 by 113, with a movie
    // control filling it at scale mode 0. A Movie.swf in the folder is used whatever source is
    // passed.
    saver::MoviePreview m(window, saver::MeasurePreview(window), kFolder, "");
    EXPECT_EQ(m.container.ParentWindow(), window);
    EXPECT_EQ(m.container.Bounds(), (ui::Rect{0, 0, 153, 113}));
    EXPECT_EQ(m.movie->Parent(), &m.container);
    EXPECT_EQ(m.movie->Bounds(), (ui::Rect{0, 0, 153, 113}));
    EXPECT_TRUE(m.container.HandleAllocated());
    EXPECT_EQ(m.movie->ScaleMode(), 0);
    EXPECT_EQ(m.movie->Movie(), kFolder + "Movie.swf");
  }
  struct Case {
    bool movieFile;
    std::string previewMovie, source, expected;
  };
  // Without Movie.swf the source is the address unless it reads "file" in any case.
  const Case cases[] = {{false, "True", "http://x.example/a.swf", "http://x.example/a.swf"},
                        {false, "True", "File", ""},
                        {true, "True", "http://x.example/a.swf", kFolder + "Movie.swf"}};
  for (const Case& c : cases) {
    SetUp();
    if (c.movieFile) fake->PutFile(kFolder + "Movie.swf", "FWS");
    fake->PutFile(kFolder + "Data.dat", DataText(c.previewMovie, c.source));
    // A source of "File" is passed as empty, and with no Movie.swf the control's movie then stays
    // empty.
    saver::MoviePreview m(window, saver::MeasurePreview(window), kFolder,
                          c.source == "File" ? "" : c.source);
    EXPECT_EQ(m.movie->Movie(), c.expected);
    TearDown();
  }
  // Through the whole routine: the window hidden ends the loop within a pass.
  SetUp();
  fake->PutFile(kFolder + "Data.dat", DataText("True", "FILE"));
  fake->onSleep = [this] {
    if (fake->sleeps == 4) fake->windows[window].visible = false;
  };
  saver::RunPreview();
  EXPECT_EQ(fake->sleeps, 4);
  EXPECT_TRUE(drawing->frames.empty());
}

TEST_F(Preview, LowerCaseTrueDoesNotChooseTheMovie) {
  // The movie kind is chosen only by exactly "True"; "true" falls back to drawing the icon, so one
  // frame appears.
  fake->PutFile(kFolder + "Data.dat", DataText("true", "FILE"));
  HideAfterFrames(1);
  saver::RunPreview();
  EXPECT_EQ(drawing->frames.size(), 1u);
}

TEST_F(Preview, StartedBesideARunningSaverEndsAtOnceAndLeavesTheActivationAlone) {
  // With the mutex held by another process, SaverMain given /p returns 0 without drawing, and the
  // application window's show command stays Hide.
  fake->mutexesHeldElsewhere.insert("SSaverSaverMutex");
  saver::ParseCommandLine({"/p", std::to_string(window)});
  EXPECT_EQ(saver::SaverMain(), 0);
  EXPECT_TRUE(drawing->frames.empty());
  EXPECT_EQ(ui::App().AppWindowShow(), platform::ShowCommand::Hide);
}

TEST_F(Preview, PasswordChangeGoesToTheSystemLibraryWithTheWindow) {
  // A system folder with or without a trailing backslash must give the same library path.
  for (const std::string folder : {"C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\SYSTEM\\"}) {
    SetUp();
    fake->systemFolder = folder;
    fake->libraries[fake->Key("C:\\WINDOWS\\SYSTEM\\MPR.DLL")] = std::nullopt;
    fake->passwordChangers.insert(fake->Key("C:\\WINDOWS\\SYSTEM\\MPR.DLL"));
    saver::ParseCommandLine({"/a", "4711"});
    EXPECT_EQ(saver::SaverMain(), 0);
    // The change is called with "SCRSAVE" and the window handle parsed from the /a argument, and
    // the library is freed afterwards.
    EXPECT_EQ(fake->passwordChanges,
              (std::vector<std::pair<std::string, platform::WindowHandle>>{{"SCRSAVE", 4711}}));
    EXPECT_EQ(fake->loadedLibraries, 0);  // freed again
    TearDown();
  }
  // Without the export, or without the library: nothing is called, nothing shown.
  for (bool library : {true, false}) {
    SetUp();
    if (library) fake->libraries[fake->Key("C:\\WINDOWS\\SYSTEM\\MPR.DLL")] = std::nullopt;
    saver::ParseCommandLine({"/a", "4711"});
    EXPECT_EQ(saver::SaverMain(), 0);
    EXPECT_TRUE(fake->passwordChanges.empty());
    EXPECT_EQ(fake->loadedLibraries, 0);
    EXPECT_TRUE(ui_->boxes.empty());
    TearDown();
  }
}

}  // namespace
