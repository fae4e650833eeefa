// The movie control headless: loading from files and addresses, failures,
// settings, the frame timer and ticks, movie commands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessUi.h"
#include "tests/support/SwfWriter.h"
#include "ui/Application.h"
#include "ui/MovieControl.h"

namespace {

using swf::test::Actions;
using swf::test::MovieWriter;

// Colours as Render writes them, with full alpha in the top byte and then red, green and blue.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

// Turns the writer's bytes into the string form that the fake platform stores as file content.
std::string Str(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

// 100 x 100 on blue at 20 fps; a red box over the top-right quarter whose
// left edge (50.2 px) falls between the samples of a pixel. Frame 2 sends "hello", frame 3
// "restart" and "last"; the timeline loops.
std::string Movie() {
  MovieWriter m(6, 100, 100, 20);
  m.Background({0, 0, 255, 255});
  swf::test::ShapeBuilder b;
  // The units are twentieths of a pixel. The box starts at x 1004 (50.2 px) and is 996 wide, so it
  // ends at 2000, the stage's right edge, and covers the top 1000 units (50 px).
  b.Rectangle(1004, 0, 996, 1000, b.AddSolidFill({255, 0, 0, 255}));
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1).ShowFrame();
  // A GetURL whose target starts with FSCommand: reaches OnFSCommand as a command and argument
  // pair, here hello and world.
  m.DoAction(Actions().GetURL("FSCommand:hello", "world")).ShowFrame();
  m.DoAction(Actions().GetURL("FSCommand:restart", "").GetURL("FSCommand:last", "x")).ShowFrame();
  return Str(m.Bytes());
}

// Stops itself in frame 1; frame 2 moves the box.
std::string SelfStoppingMovie() {
  // 10 fps, so the frame timer interval is 100 ms.
  MovieWriter m(6, 100, 100, 10);
  swf::test::ShapeBuilder b;
  b.Rectangle(0, 0, 200, 200, b.AddSolidFill({255, 0, 0, 255}));
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1).DoAction(Actions().Stop()).ShowFrame();
  // The box moves 400 units, which is 20 px.
  m.Move(1, swf::test::Translate(400, 400)).ShowFrame();
  return Str(m.Bytes());
}

// Records what reaches the peers, as a window backend would see it.
struct Recorder {
  // Counts Invalidate changes on movie control peers only; peers of other controls are ignored.
  int invalidates = 0;
  std::vector<std::pair<bool, unsigned>> timerChanges;  // enabled, interval
};

class RecordingBackend : public ui::Backend {
 public:
  explicit RecordingBackend(Recorder& r) : rec_(r) {}
  struct Peer : ui::ControlPeer {
    Peer(Recorder& r, bool movie, ui::WindowHandle h) : rec(r), movie(movie), h(h) {}
    ui::WindowHandle Handle() const override { return h; }
    void Changed(ui::Prop p) override {
      if (movie && p == ui::Prop::Invalidate) ++rec.invalidates;
    }
    Recorder& rec;
    bool movie;
    ui::WindowHandle h;
  };
  struct TimerPeer : ui::TimerPeer {
    TimerPeer(Recorder& r, ui::Timer& t) : rec(r), t(t) {}
    void Changed() override { rec.timerChanges.emplace_back(t.Enabled(), t.Interval()); }
    Recorder& rec;
    ui::Timer& t;
  };
  std::unique_ptr<ui::ControlPeer> CreatePeer(ui::Control& c) override {
    // Each peer gets its own handle, counting up by 4 from 0x104.
    return std::make_unique<Peer>(rec_, c.GetKind() == ui::Control::Kind::Movie, next_ += 4);
  }
  std::unique_ptr<ui::TimerPeer> CreateTimerPeer(ui::Timer& t) override {
    auto p = std::make_unique<TimerPeer>(rec_, t);
    // Records the timer's state once at creation, so the list starts with its initial enabled flag
    // and interval.
    p->Changed();
    return p;
  }
  ui::WindowHandle AppHandle() override { return 4; }
  void AppTitleChanged() override {}
  void AppIconChanged() override {}
  void ShowAppWindow(ui::ShowCommand) override {}
  void Run() override {}
  void ProcessMessages() override {}
  bool HandleMessage() override { return false; }
  void Wake() override {}
  // Keeps the text so tests can see what was shown, and always answers 1.
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    boxes.push_back(text);
    return 1;
  }
  std::vector<std::string> boxes;

 private:
  Recorder& rec_;
  ui::WindowHandle next_ = 0x100;
};

class TFlashForm : public ui::Form {
 public:
  // The form is passed as the control's owner, which is why the frame timer's Owner is the form.
  TFlashForm() : ui::Form("TFlashForm"), ShockwaveFlash1(this) { ShockwaveFlash1.Name = "ShockwaveFlash1"; }
  ui::MovieControl ShockwaveFlash1;
};

class MovieControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = &testing_support::InstallHeadlessUi();
    fake.PutFile("C:\\Movies\\Ocean.swf", Movie());
  }
  // Resetting the application drops forms and any backend swapped in, so the next test starts
  // fresh.
  void TearDown() override { ui::App().Reset(); }

  ui::MovieControl& Flash() {
    // The form is created on first use, so a test that installs a backend beforehand gets its
    // peers from that backend.
    if (!form_) form_ = &ui::App().CreateForm<TFlashForm>();
    return form_->ShockwaveFlash1;
  }
  static std::vector<std::uint32_t> Picture(ui::MovieControl& c, int w, int h) {
    // The buffer starts at zero, and Render fills it at width w, height h and a row stride of w
    // pixels.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, 0);
    c.Render(px.data(), w, h, w);
    return px;
  }

  testing_support::FakePlatform fake;
  testing_support::HeadlessBackend* ui_ = nullptr;
  TFlashForm* form_ = nullptr;
};

TEST_F(MovieControlTest, FileLoadsAndPlaysByItselfAtItsFrameRate) {
  auto& f = Flash();
  // The path differs in case from the stored file and still loads, while Movie() keeps the text
  // exactly as set.
  f.SetMovie("c:\\movies\\OCEAN.SWF");
  EXPECT_EQ(f.Movie(), "c:\\movies\\OCEAN.SWF");
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_EQ(f.LastError(), "");
  EXPECT_TRUE(f.IsPlaying());
  EXPECT_EQ(f.FrameRate(), 20);
  ASSERT_NE(f.FrameTimer(), nullptr);
  EXPECT_TRUE(f.FrameTimer()->Enabled());
  // 1000 ms / 20 fps = 50 ms.
  EXPECT_EQ(f.FrameTimer()->Interval(), 50u);
  EXPECT_EQ(f.FrameTimer()->Owner(), form_);
  // Play on a movie that already plays neither restarts nor advances it, so the ticks below show
  // 1, 2, 3 and then loop to 1.
  f.Play();  // the usual call order: Movie, then Play
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    f.Tick();
    frames.push_back(f.CurrentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 1, 2}));
}

TEST_F(MovieControlTest, WithPlayOnOffTheMovieWaitsForPlay) {
  auto& f = Flash();
  f.PlayOn = false;
  f.SetMovie("C:\\Movies\\Ocean.swf");
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_FALSE(f.IsPlaying());
  // Tick returns false when no frame was advanced, and frame 0 means no frame has been shown yet.
  EXPECT_FALSE(f.Tick());
  EXPECT_EQ(f.CurrentFrame(), 0);
  f.Play();
  EXPECT_TRUE(f.IsPlaying());
  EXPECT_TRUE(f.Tick());
  EXPECT_EQ(f.CurrentFrame(), 1);
}

TEST_F(MovieControlTest, LocationsWithoutAMovieUnloadAndLeaveTheBackground) {
  fake.PutFile("C:\\Movies\\notes.txt", "just some text, not a movie");
  // Cut inside the header (a movie cut later plays the frames it has).
  fake.PutFile("C:\\Movies\\cut.swf", Movie().substr(0, 12));
  fake.PutFile("C:\\Movies\\empty.swf", "");
  struct Case {
    std::string location;
  };
  // The cases are a folder, an empty location, a missing file, text that is not a movie, a cut
  // header, an empty file, and downloads that fail over http and https.
  const Case cases[] = {
      {"C:\\"}, {""}, {"C:\\Movies\\missing.swf"}, {"C:\\Movies\\notes.txt"},
      {"C:\\Movies\\cut.swf"}, {"C:\\Movies\\empty.swf"}, {"http://example.com/gone.swf"},
      {"https://example.com/gone.swf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    // With no owner the control still loads and renders.
    ui::MovieControl f(nullptr);
    f.SetBackgroundColor(0x102030);
    f.SetMovie("C:\\Movies\\Ocean.swf");
    ASSERT_TRUE(f.IsLoaded());
    // Failures are reported through LastError, not exceptions, and Movie() still keeps the failed
    // location.
    EXPECT_NO_THROW(f.SetMovie(c.location));
    EXPECT_EQ(f.Movie(), c.location);
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(f.IsPlaying());
    EXPECT_NE(f.LastError(), "");
    EXPECT_FALSE(f.FrameTimer()->Enabled());
    EXPECT_FALSE(f.Tick());
    // The background's red, green and blue come through with full alpha once no movie covers it.
    for (std::uint32_t p : Picture(f, 4, 3)) ASSERT_EQ(p, 0xFF102030u);
    // The control stays usable.
    f.SetMovie("C:\\Movies\\Ocean.swf");
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.LastError(), "");
  }
}

TEST_F(MovieControlTest, WebAddressesAreDownloadedAndEverythingElseIsAFile) {
  fake.urls["http://example.com/a.swf"] = Movie();
  // Matching the scheme ignores case; http.swf and C:\http\c.swf merely contain http and are read
  // as files.
  fake.urls["HTTPS://Example.com/b.swf"] = Movie();
  fake.PutFile("http.swf", Movie());
  fake.PutFile("C:\\http\\c.swf", Movie());
  for (const std::string location :
       {"http://example.com/a.swf", "HTTPS://Example.com/b.swf", "http.swf", "C:\\http\\c.swf"}) {
    SCOPED_TRACE(location);
    ui::MovieControl f(nullptr);
    f.SetMovie(location);
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_EQ(f.LastError(), "");
  }
  // An address is never looked up as a file, nor a path as an address.
  fake.PutFile("http://example.com/only-a-file.swf", Movie());
  fake.urls["C:\\only-an-address.swf"] = Movie();
  for (const std::string location : {"http://example.com/only-a-file.swf", "C:\\only-an-address.swf"}) {
    ui::MovieControl f(nullptr);
    f.SetMovie(location);
    EXPECT_FALSE(f.IsLoaded()) << location;
  }
}

TEST_F(MovieControlTest, SettingsReachThePictureBeforeAndAfterLoading) {
  struct Pixels {
    std::uint32_t left, right;  // background area under show all / stretched box
    bool edgePureRed;           // the box edge pixel: no anti-aliasing at Low
  };
  struct Case {
    const char* name;
    bool setAfterLoad;
    const char* quality;
    int scale;
    std::int32_t background;
    Pixels want;
  };
  // A background of -1 keeps the movie's own blue. Scale mode 0 shows the stage whole, 2 stretches
  // it to the view, and 3 leaves it unscaled.
  const Case cases[] = {
      {"defaults", false, "High", 0, -1, {kBlue, kBlue, false}},
      {"before load", false, "Low", 2, 0x00FF00, {kGreen, kRed, true}},
      {"after load", true, "Low", 2, 0x00FF00, {kGreen, kRed, true}},
      {"no scale keeps the box small", true, "AutoLow", 3, 0x00FF00, {kGreen, kGreen, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MovieControl f(nullptr);
    auto apply = [&] {
      f.SetQuality2(c.quality);
      f.SetScaleMode(c.scale);
      f.SetBackgroundColor(c.background);
    };
    if (!c.setAfterLoad) apply();
    f.SetMovie("C:\\Movies\\Ocean.swf");
    // One tick draws frame 1, where the box is placed.
    f.Tick();
    if (c.setAfterLoad) apply();
    EXPECT_EQ(f.Quality2(), c.quality);
    EXPECT_EQ(f.ScaleMode(), c.scale);
    EXPECT_EQ(f.BackgroundColor(), c.background);
    // 200 x 100: shown whole the stage sits at x 50..150, stretched it fills the width.
    auto px = Picture(f, 200, 100);
    // At x 25 there is always background, because the stage starts at x 50 when shown whole or
    // unscaled. At x 175 it is outside the stage unless stretched, where stage x 87.5 lies inside
    // the box.
    EXPECT_EQ(px[25 * 200 + 25], c.want.left);
    EXPECT_EQ(px[25 * 200 + 175], c.want.right);
    // In each mode the box's left edge lands inside output pixel 100, at 100.2 or 100.4, so only
    // Low quality gives a pure colour there.
    std::uint32_t edge = px[25 * 200 + 100];
    EXPECT_EQ(edge == kRed, c.want.edgePureRed) << std::hex << edge;
    EXPECT_NE(edge, c.want.left);
  }
}

TEST_F(MovieControlTest, ASelfStoppedMovieCostsNoRepaintUntilPlayedAgain) {
  Recorder rec;
  // The recording backend goes in before Flash() creates the form, so every peer reports to rec.
  ui::App().SetBackend(std::make_unique<RecordingBackend>(rec));
  fake.PutFile("C:\\stop.swf", SelfStoppingMovie());
  auto& f = Flash();
  // Asking for the form's handle creates its peers before the movie loads.
  form_->Handle();
  f.SetMovie("C:\\stop.swf");
  ASSERT_FALSE(rec.timerChanges.empty());
  EXPECT_EQ(rec.timerChanges.back(), std::make_pair(true, 100u));
  // The first tick shows frame 1, whose Stop action halts playback.
  EXPECT_TRUE(f.Tick());
  EXPECT_FALSE(f.IsPlaying());
  Picture(f, 10, 10);  // the paint
  int before = rec.invalidates;
  // While stopped, ticks return false and mark nothing for repainting.
  EXPECT_FALSE(f.Tick());
  EXPECT_FALSE(f.Tick());
  EXPECT_EQ(rec.invalidates, before);
  EXPECT_EQ(f.CurrentFrame(), 1);
  f.Play();
  EXPECT_TRUE(f.Tick());
  EXPECT_EQ(f.CurrentFrame(), 2);
  // Playing again costs exactly one invalidate for the one advanced frame.
  EXPECT_EQ(rec.invalidates, before + 1);
  // Unloading disables the frame timer and invalidates again so the background gets repainted.
  f.SetMovie("C:\\");
  EXPECT_EQ(rec.timerChanges.back().first, false);
  EXPECT_GT(rec.invalidates, before + 1);
}

TEST_F(MovieControlTest, MovieCommandsReachTheHandlerInOrderWithinTheHandlerBoundary) {
  auto& f = Flash();
  std::vector<std::string> got;
  f.OnFSCommand = [&](const std::string& command, const std::string& args) {
    got.push_back(command + "|" + args);
    // The exception stays inside this one call: its message is shown in a box with a period added,
    // later commands still arrive, and playback goes on.
    if (command == "restart") throw common::Error("restart refused");
  };
  f.SetMovie("C:\\Movies\\Ocean.swf");
  f.Tick();
  EXPECT_TRUE(got.empty());
  f.Tick();
  EXPECT_EQ(got, std::vector<std::string>{"hello|world"});
  f.Tick();
  EXPECT_EQ(got, (std::vector<std::string>{"hello|world", "restart|", "last|x"}));
  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_EQ(ui_->boxes[0].text, "restart refused.");
  EXPECT_TRUE(f.IsPlaying());
}

TEST_F(MovieControlTest, AHandlerMayRestartOrUnloadTheMovieThatSentTheCommand) {
  struct Case {
    const char* name;
    std::function<void(ui::MovieControl&)> onRestart;
    bool loadedAfter;
  };
  const Case cases[] = {
      {"restart", [](ui::MovieControl& f) { f.SetMovie("C:\\"); f.SetMovie("C:\\Movies\\Ocean.swf"); f.Play(); }, true},
      {"unload", [](ui::MovieControl& f) { f.SetMovie("C:\\"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::MovieControl f(nullptr);
    std::vector<std::string> got;
    f.OnFSCommand = [&](const std::string& command, const std::string&) {
      got.push_back(command);
      if (command == "restart") c.onRestart(f);
    };
    f.SetMovie("C:\\Movies\\Ocean.swf");
    for (int i = 0; i < 3; ++i) f.Tick();
    // What the old movie sent in that tick still arrives.
    EXPECT_EQ(got, (std::vector<std::string>{"hello", "restart", "last"}));
    EXPECT_EQ(f.IsLoaded(), c.loadedAfter);
    EXPECT_EQ(f.CurrentFrame(), 0);
    EXPECT_EQ(f.Tick(), c.loadedAfter);
    EXPECT_EQ(f.CurrentFrame(), c.loadedAfter ? 1 : 0);
  }
}

// A download in progress: nothing plays and the loop goes on; the movie
// loads when the bytes are in, a failed one leaves the background, and a
// movie set meanwhile wins over a late download.
TEST_F(MovieControlTest, AWebMovieLoadsWhenItsDownloadIsIn) {
  fake.urls["http://example.com/a.swf"] = Movie();
  // While held, fake downloads stay pending until ReleaseDownloads.
  fake.holdDownloads = true;
  struct Case {
    const char* location;
    const char* setMeanwhile;  // nullptr: nothing
    bool loaded;
    bool error;
  } cases[] = {
      {"http://example.com/a.swf", nullptr, true, false},
      {"http://example.com/gone.swf", nullptr, false, true},
      {"http://example.com/a.swf", "C:\\", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    ui::MovieControl f(nullptr);
    f.SetMovie(c.location);
    EXPECT_TRUE(f.IsDownloading());
    EXPECT_FALSE(f.IsLoaded());
    ASSERT_NE(f.DownloadTimer(), nullptr);
    EXPECT_TRUE(f.DownloadTimer()->Enabled());
    // fire() polls the download; before the release nothing arrives.
    f.DownloadTimer()->fire();  // not in yet
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_FALSE(f.Tick());
    if (c.setMeanwhile) f.SetMovie(c.setMeanwhile);
    fake.ReleaseDownloads();
    f.DownloadTimer()->fire();
    EXPECT_FALSE(f.IsDownloading());
    EXPECT_FALSE(f.DownloadTimer()->Enabled());
    EXPECT_EQ(f.IsLoaded(), c.loaded);
    EXPECT_EQ(!f.LastError().empty(), c.error) << f.LastError();
    if (c.loaded) EXPECT_TRUE(f.IsPlaying());
  }
}

// After the first picture only what changed is marked for repainting;
// a frame that changes nothing marks nothing.
TEST_F(MovieControlTest, OnlyWhatChangedIsMarkedForRepainting) {
  MovieWriter m(6, 100, 100, 20);
  m.Background({0, 0, 255, 255});
  swf::test::ShapeBuilder b;
  // 200 units is 10 px on the stage, or 20 px once rendered at 200 x 200.
  b.Rectangle(0, 0, 200, 200, b.AddSolidFill({255, 0, 0, 255}));  // 10 x 10 px
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1, swf::test::Translate(200, 200)).ShowFrame();
  m.Move(1, swf::test::Translate(400, 200)).ShowFrame();  // 10 px to the right
  m.ShowFrame();                                          // still
  fake.PutFile("C:\\box.swf", Str(m.Bytes()));
  ui::MovieControl& f = Flash();
  f.SetMovie("C:\\box.swf");
  EXPECT_EQ(f.TakeDamage(), std::nullopt);  // a new movie: all of it
  std::vector<std::uint32_t> px(200 * 200);
  ASSERT_TRUE(f.Tick());
  f.Render(px.data(), 200, 200, 200);
  ASSERT_TRUE(f.Tick());
  // The damage is taken after the move and holds rectangles that stay inside the 200 x 200 view.
  auto damage = f.TakeDamage();
  ASSERT_TRUE(damage.has_value());
  long long area = 0;
  for (const ui::Rect& r : *damage) {
    area += static_cast<long long>(r.width) * r.height;
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.left + r.width <= 200 && r.top + r.height <= 200);
  }
  // The box is 20 px at this scale and moves 20: its old and new places and a rim.
  EXPECT_GT(area, 0);
  // The old place spans x 20..40 and the new one x 40..60, both at y 20..40. Together they make 40
  // x 20, and a 4 px rim on every side gives at most 48 x 28.
  EXPECT_LE(area, 48 * 28);
  f.Render(px.data(), 200, 200, 200);
  EXPECT_EQ(px[30 * 200 + 50], 0xFFFF0000u);  // where it is now
  EXPECT_EQ(px[30 * 200 + 25], 0xFF0000FFu);  // where it was
  EXPECT_FALSE(f.Tick());
  EXPECT_EQ(f.TakeDamage(), std::nullopt);
}

}  // namespace
