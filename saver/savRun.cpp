/*
 * Runs the full-screen saver window. FormCreate records the screen size, colour depth and master
 * volume. LoadSettings then applies the project's data file, line by line, to the movie control,
 * banner, timers and path. FormShow sizes everything to the screen, starts the movie and starts
 * either the path timer Timer2 or the restart timer Timer1, and FormActivate installs WatchInput
 * as the application's message filter. An end request from input or from the movie unloads the
 * movie and asks for the password: acceptance sets CanEnd and starts CloseTimer, while refusal
 * resumes the movie. FormClose and FormDestroy restore the taskbar, cursor, display mode and
 * volume, and may open a web address.
 */
#include "saver/savRun.h"

#include <algorithm>
#include <string_view>

#include "common/DataFile.h"
#include "common/IntText.h"
#include "common/SideFiles.h"
#include "common/Text.h"
#include "platform/Platform.h"
#include "saver/savGlobal.h"
#include "saver/savVolume.h"

namespace saver {

namespace {
// Banner height before Scale; FormShow lays the banner across the top of the screen at this
// height.
constexpr int kBannerHeight = 25;
// Movie location that UnloadMovie hands to the control in place of the playing movie.
constexpr const char* kNoMovie = "C:\\";

// Read fresh on each call, so these values change once SetDisplayMode has switched the resolution.
int ScreenW() { return platform::Get().Desktop().GetSystemMetrics(platform::sm::CxScreen); }
int ScreenH() { return platform::Get().Desktop().GetSystemMetrics(platform::sm::CyScreen); }

// The size a DisplayMode value asks for, if any.
bool ModeSize(int mode, int& w, int& h) {
  switch (mode) {
    case 0: w = 640, h = 480; return true;
    case 1: w = 800, h = 600; return true;
    case 2: w = 1024, h = 768; return true;
    default: return false;
  }
}

// A movie may come from anywhere, so its WEBLINK opens only a web page or a
// mail address, never a file, a program or a script address. A quote or a
// control character could break out of the address on the handler's command
// line, so neither is allowed anywhere.
bool IsWebLinkAddress(std::string_view address) {
  // Checked on the raw address before any scheme test, so a control byte or quote fails every
  // scheme.
  for (unsigned char c : address)
    if (c < 0x20 || c == 0x7F || c == '"') return false;
  // Only the scheme is compared in lower case; the host and the rest keep their own case.
  const std::string lower = common::LowerAZ(address);
  for (std::string_view scheme : {"http://", "https://"}) {
    if (lower.compare(0, scheme.size(), scheme) != 0) continue;
    const std::string_view rest = address.substr(scheme.size());
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // A scheme match returns at once, so a refused http address never falls through to the mailto
    // test.
    return !host.empty() && host.find_first_of(" \\") == std::string_view::npos;
  }
  constexpr std::string_view mailto = "mailto:";
  if (lower.compare(0, mailto.size(), mailto) == 0)
    return address.size() > mailto.size() && address[mailto.size()] != ' ';
  return false;
}
}  // namespace

// backPanel is the parent of the movie control and the banner. All three timers start disabled.
TfrmFullScreen::TfrmFullScreen()
    : ui::Form("TfrmFullScreen"),
      backPanel(this),
      ShockwaveFlash1(&backPanel),
      panPressF12(&backPanel),
      Memo1(this),
      CloseTimer(this),
      Timer1(this),
      Timer2(this) {
  SetCaption("Full Screen - Screen Saver Window ");
  SetBorderStyle(ui::BorderStyle::None);
  SetColor(ui::clBlack);
  SetFormStyle(ui::FormStyle::StayOnTop);
  KeyPreview = true;

  backPanel.Name = "backPanel";
  backPanel.SetColor(ui::clBlack);
  ShockwaveFlash1.Name = "ShockwaveFlash1";
  ShockwaveFlash1.SetQuality2("High");
  ShockwaveFlash1.SetScaleMode(0);
  panPressF12.Name = "panPressF12";
  panPressF12.SetColor(ui::clBlack);
  panPressF12.SetFont(ui::Font{"Arial", 12, ui::clWhite, true, 16});
  panPressF12.SetVisible(false);
  Memo1.Name = "Memo1";
  Memo1.WordWrap = false;
  Memo1.SetVisible(false);

  CloseTimer.Name = "CloseTimer";
  CloseTimer.SetEnabled(false);
  // CloseTimer's enabled state doubles as the close-pending flag read by ClosePending.
  CloseTimer.SetInterval(100);
  Timer1.Name = "Timer1";
  Timer1.SetEnabled(false);
  // Restart delay; LoadSettings may replace these 1000 ms with the project's RestartDelay.
  Timer1.SetInterval(1000);
  Timer2.Name = "Timer2";
  Timer2.SetEnabled(false);
  // Path timer: each 50 ms tick advances or holds the current path line.
  Timer2.SetInterval(50);

  OnCreate = [this] { FormCreate(); };
  OnShow = [this] { FormShow(); };
  OnActivate = [this] { FormActivate(); };
  OnCloseQuery = [this](bool& can) { FormCloseQuery(can); };
  OnClose = [this](ui::CloseAction& a) { FormClose(a); };
  OnDestroy = [this] { FormDestroy(); };
  ShockwaveFlash1.OnFSCommand = [this](const std::string& c, const std::string& a) { ShockwaveFlash1FSCommand(c, a); };
  CloseTimer.OnTimer = [this] { CloseTimerTimer(); };
  Timer1.OnTimer = [this] { Timer1Timer(); };
  Timer2.OnTimer = [this] { Timer2Timer(); };
}

void TfrmFullScreen::FormCreate() {
  auto& p = platform::Get();
  // The form starts off screen so that nothing shows until FormShow moves it to 0,0.
  SetBounds(-1000, -1000, ScreenW(), ScreenH());
  backPanel.SetBounds(0, 0, ScreenW(), ScreenH());
  // The resolution before any mode change; FormDestroy switches back to it.
  ReturnWidth = ScreenW();
  ReturnHeight = ScreenH();
  ColourDepth = p.Display().ColourDepth();
  // Saved before LoadSettings, which may change the volume through SoundMode.
  SavedVolume = GetMasterVolume();
  LoadSettings();
  // When LoadSettings started a close, the saver is not marked running and the display mode is
  // left alone.
  if (ClosePending()) return;
  // WatchInput ignores most input until FormActivate clears InputBusy.
  InputBusy = true;
  p.Desktop().SetScreenSaverRunning(true);
  int w = 0, h = 0;
  // For example, DisplayMode 1 on a 1280x1024 screen switches to 800x600; a screen already at that
  // size is not switched.
  if (ModeSize(DisplayMode, w, h) && (ScreenW() != w || ScreenH() != h)) SetDisplayMode(w, h);
  // The resolution in use after any switch; the path code maps its points from these values.
  ScreenWidth = ScreenW();
  ScreenHeight = ScreenH();
}

void TfrmFullScreen::LoadSettings() {
  auto& p = platform::Get();
  const common::SaverIni ini = ReadSaverIni(SaverIniName());
  const std::string& folder = ini.Path;

  // A movie file beside the settings takes precedence: MovieSource becomes "FILE" and the banner
  // and interactive mode are off, though later data lines may still change them.
  if (p.Files().FileExists(folder + common::kMovieFile)) {
    MoviePath = folder + common::kMovieFile;
    panPressF12.SetVisible(false);
    showBanner_ = false;
    MovieSource = "FILE";
    InteractiveMovie = false;
  }
  std::optional<common::FullScreenData> loaded = common::LoadFullScreen(p.Files(), folder);
  // Without readable data the saver closes at once and every setting keeps its initial value.
  if (!loaded) {
    StartClose();
    return;
  }
  const common::FullScreenData& d = *loaded;
  // linesRead limits the plain fields to lines actually reached, while the optional fields carry
  // their own presence.
  const int read = d.linesRead;

  // Each setting takes effect in line order; lines after a failure keep
  // their initial state.
  if (read >= common::line::BannerText) {
    // An empty banner text turns the banner off.
    showBanner_ = !d.BannerText.empty();
    BannerText = d.BannerText;
    if (!showBanner_) panPressF12.SetVisible(false);
  }
  if (d.BackgroundColor) ShockwaveFlash1.SetBackgroundColor(static_cast<std::int32_t>(*d.BackgroundColor));
  if (d.Reserved14) ShockwaveFlash1.Tag = *d.Reserved14;
  if (d.BannerColor) panPressF12.SetColor(static_cast<ui::Color>(*d.BannerColor));
  if (d.BannerTextColor) panPressF12.SetFontColor(static_cast<ui::Color>(*d.BannerTextColor));
  if (read >= common::line::InteractiveMovie) InteractiveMovie = d.InteractiveMovie;
  if (d.Quality2) ShockwaveFlash1.SetQuality2(*d.Quality2);
  // SoundMode 0 mutes by writing volume 0, and 1 leaves the mixer alone. Any other value writes
  // the ini volume, or the volume saved at start when the ini volume is -1.
  if (d.SoundMode) {
    SoundMode = *d.SoundMode;
    if (SoundMode == 0)
      SetMasterVolume(0);
    else if (SoundMode != 1)
      SetMasterVolume(ini.Volume != -1 ? ini.Volume : SavedVolume);
  }
  if (read >= common::line::HideCursor) {
    HideCursor = d.HideCursor;
    if (HideCursor) HideCursorExact();
  }
  if (d.MovieSource) MovieSource = *d.MovieSource;
  if (read >= common::line::PathRepeats) {
    PathStartsAtOnce = d.PathStartsAtOnce;
    PathRepeats = d.PathRepeats;
  }
  if (d.RestartDelay) {
    // A negative delay would wrap around in the timer; it restarts at once instead.
    long long ms = std::clamp<long long>(static_cast<long long>(*d.RestartDelay) * 1000, 0, 0x7FFFFFFF);
    Timer1.SetInterval(static_cast<unsigned>(ms));
  }
  if (d.PathLines) {
    Memo1.Lines = *d.PathLines;
    // A path needs at least three lines to count as present; fewer lines are kept in Memo1 but
    // never played.
    PathPresent = Memo1.Lines.size() >= 3;
  }
  if (d.ScaleMode) ShockwaveFlash1.SetScaleMode(*d.ScaleMode);
  if (read >= common::line::DisplayMode) DisplayMode = d.DisplayMode;
  if (read >= common::line::F12Address) F12Address = d.F12Address;
  // The error is raised only after every setting read before it has been applied.
  if (d.error) d.error->Throw();
  // A failed digest check lets the rest of this method run, but starts the close.
  if (d.DigestFailed()) StartClose();
  // The movie's shared objects stay per user, in a folder of their own for
  // each movie (by its digest); without one they last while it plays.
  if (d.movieDigest) {
    const std::string appData = p.Shell().SpecialFolderPath(platform::SpecialFolder::AppData);
    // No per-movie folder is set when the AppData path comes back empty.
    if (!appData.empty())
      ShockwaveFlash1.SetSharedObjectFolder(appData + "\\Glintrex Saver\\SharedObjects\\" + std::to_string(*d.movieDigest));
  }
}

// CanEnd makes FormCloseQuery agree. The close itself comes on CloseTimer's next tick, up to 100
// ms later, outside the current handler.
void TfrmFullScreen::StartClose() {
  CanEnd = true;
  CloseTimer.SetEnabled(true);
}

void TfrmFullScreen::FormShow() {
  if (ClosePending()) return;
  // Each show starts the path again from its first line.
  PathRunning = false;
  PathStep = 0;
  Pump();
  const int w = ScreenW(), h = ScreenH();
  // Moves the form from its off-screen start to cover the screen at the current resolution.
  SetBounds(0, 0, w, h);
  backPanel.SetBounds(0, 0, w, h);
  if (showBanner_) {
    panPressF12.SetCaption(BannerText);
    panPressF12.SetBounds(0, 0, w, Scale(kBannerHeight));
    panPressF12.SetVisible(true);
  }
  ShockwaveFlash1.SetBounds(0, 0, w, h);
  // The movie control is sized after the banner, so the banner is raised above it again.
  if (showBanner_) panPressF12.BringToFront();
  StartMovie();
  ShowTaskbar(false);
  // PathStartsAtOnce runs the path right away. Otherwise Timer1 waits its delay, and its tick
  // restarts the movie and then the path.
  if (PathPresent) {
    if (PathStartsAtOnce) {
      PathRunning = true;
      Timer2.SetEnabled(true);
    } else {
      Timer1.SetEnabled(true);
    }
  }
}

void TfrmFullScreen::FormActivate() {
  // The setup below runs only on the first activation and never while a close is pending.
  if (ClosePending() || ActivatedOnce) return;
  ActivatedOnce = true;
  WebLinkTarget.clear();
  EndedByF12 = false;
  // Zero marks that no pointer position has been seen, so PointerMoved does not count the first
  // move.
  LastMouseX = LastMouseY = 0;
  ui::App().OnMessage = [this](ui::Message& m, bool& handled) { WatchInput(m, handled); };
  auto& p = platform::Get();
  platform::WindowHandle app = ui::App().Handle();
  platform::WindowHandle top = app;
  // Follows GetPreviousWindow until it returns none, then hands that last window to SetWindowPos
  // for the application window.
  for (platform::WindowHandle prev = p.Desktop().GetPreviousWindow(top); prev; prev = p.Desktop().GetPreviousWindow(top)) top = prev;
  p.Desktop().SetWindowPos(app, top, 0, 0, 0, 0, 0);
  InputBusy = false;
}

void TfrmFullScreen::ShowTaskbar(bool show) {
  auto& p = platform::Get();
  platform::WindowHandle tray = p.Desktop().FindWindow("Shell_TrayWnd", std::nullopt);
  // Nothing happens when no taskbar window is found.
  if (tray) p.Desktop().ShowWindow(tray, show ? platform::ShowCommand::Normal : platform::ShowCommand::Hide);
}

// A movie file on disk plays first; otherwise a MovieSource other than "FILE" plays as a location;
// with neither, the control is hidden.
void TfrmFullScreen::StartMovie() {
  if (platform::Get().Files().FileExists(MoviePath)) {
    ShockwaveFlash1.SetMovie(MoviePath);
    ShockwaveFlash1.Play();
  } else if (MovieSource != "FILE") {
    ShockwaveFlash1.SetMovie(MovieSource);
    ShockwaveFlash1.Play();
  } else {
    ShockwaveFlash1.SetVisible(false);
  }
}

void TfrmFullScreen::UnloadMovie() { ShockwaveFlash1.SetMovie(kNoMovie); }

void TfrmFullScreen::ResumeMovie() {
  Pump();
  if (platform::Get().Files().FileExists(MoviePath)) {
    ShockwaveFlash1.SetMovie(MoviePath);
    ShockwaveFlash1.Play();
    // Only the file case restarts Timer1, whose tick later reloads the movie and restarts the
    // path.
    Timer1.SetEnabled(true);
  } else if (MovieSource != "FILE") {
    // A movie named by its location comes back too, rather than leaving
    // the screen empty after a refused ending.
    ShockwaveFlash1.SetMovie(MovieSource);
    ShockwaveFlash1.Play();
  }
}

bool TfrmFullScreen::PointerMoved(int x, int y) {
  // A move counts only when either axis changes by more than 5 pixels. For example, 100,100 to
  // 104,106 counts, but any reading taken while LastMouseX is 0 never does.
  bool moved = LastMouseX != 0 && (std::abs(LastMouseX - x) > 5 || std::abs(LastMouseY - y) > 5);
  // Stored on every message, so small steps never add up to a counted move.
  LastMouseX = x;
  LastMouseY = y;
  return moved;
}

bool TfrmFullScreen::AskToEnd() {
  // Returns whether the password was accepted; a refusal brings the movie back.
  if (CheckPassword()) {
    StartClose();
    return true;
  }
  ResumeMovie();
  return false;
}

void TfrmFullScreen::WatchInput(ui::Message& msg, bool&) {
  namespace m = ui::msg;
  // A refused check ends the filtering of the message too, so that one key
  // press never asks for the password twice.
  if (msg.message == m::RButtonDown) msg.message = m::LButtonDown;
  const bool keyDown = msg.message == m::KeyDown;
  const bool press = msg.message == m::LButtonDown || msg.message == m::MButtonDown;
  const bool moveOrClick = msg.message == m::MouseMove || msg.message == m::LButtonDown;

  // Escape attempts an end even during a path or while InputBusy is set.
  if (keyDown && msg.wParam == ui::vk::Escape) {
    AttemptEnd();
    return;
  }
  if (PathPresent) {
    // Input is dropped while a Timer2 tick is running, including the mouse events that tick sends
    // itself.
    if (!PathStepDone) return;
    // With a path, moves and clicks never end the saver. A running path stops and waits the
    // restart delay, while an idle one has that delay started over.
    if (moveOrClick) {
      if (PathRunning) {
        PathRunning = false;
        Timer2.SetEnabled(false);
        Timer1.SetEnabled(true);
      } else {
        Timer1.SetEnabled(false);
        Timer1.SetEnabled(true);
      }
      return;
    }
  }
  // Set during an end attempt and before FormActivate, when input goes no further.
  if (InputBusy) return;
  // Moves and presses end only a non-interactive movie. F12 works either way and selects the F12
  // address for FormDestroy.
  if (msg.message == m::MouseMove && !InteractiveMovie && PointerMoved(msg.ptX, msg.ptY)) {
    EndedByF12 = false;
    AttemptEndHoldingInput(true);
  } else if (keyDown && msg.wParam == ui::vk::F12) {
    EndedByF12 = true;
    AttemptEndHoldingInput(true);
  } else if (press && !InteractiveMovie) {
    AttemptEndHoldingInput(false);
  } else if (keyDown && !InteractiveMovie) {
    AttemptEnd();
  }
}

void TfrmFullScreen::AttemptEnd() {
  // Leaves InputBusy unchanged, unlike AttemptEndHoldingInput.
  Timer2.SetEnabled(false);
  UnloadMovie();
  Pump();
  AskToEnd();
}

void TfrmFullScreen::AttemptEndHoldingInput(bool stopPath) {
  // InputBusy stays set after an accepted password, so no further input reaches the end checks
  // while CloseTimer waits.
  InputBusy = true;
  if (stopPath) Timer2.SetEnabled(false);
  UnloadMovie();
  Pump();
  if (!AskToEnd()) InputBusy = false;
}

// Close still asks FormCloseQuery, which allows it once CanEnd is set.
void TfrmFullScreen::CloseTimerTimer() { Close(); }

void TfrmFullScreen::FormCloseQuery(bool& canClose) { canClose = CanEnd; }

void TfrmFullScreen::FormClose(ui::CloseAction&) {
  platform::Get().Desktop().SetScreenSaverRunning(false);
  ShowCursorExact();
  ShowTaskbar(true);
}

void TfrmFullScreen::FormDestroy() {
  auto& p = platform::Get();
  if (ScreenW() != ReturnWidth || ScreenH() != ReturnHeight) SetDisplayMode(ReturnWidth, ReturnHeight);
  // SoundMode 1 never changed the volume, so the volume is not restored.
  if (SoundMode != 1) SetMasterVolume(SavedVolume);
  // F12 picks the project's F12 address; otherwise a WEBLINK target kept after an accepted
  // password is opened, after the display and volume are restored.
  const std::string& address = EndedByF12 ? F12Address : WebLinkTarget;
  if (!address.empty()) p.Shell().ShellOpen(address, platform::ShowCommand::Maximized);
}

void TfrmFullScreen::ShockwaveFlash1FSCommand(const std::string& command, const std::string& args) {
  // Command names compare without regard to case. CLOSE needs the argument TRUE in any case, and
  // other commands or refused addresses are ignored.
  const std::string cmd = common::UpperAZ(command);
  if (cmd == "CLOSE" && common::UpperAZ(args) == "TRUE") {
    AttemptEnd();
  } else if (cmd == "WEBLINK" && IsWebLinkAddress(args)) {
    Timer2.SetEnabled(false);
    UnloadMovie();
    Pump();
    // Set before the password check and cleared on refusal, so FormDestroy opens it only after an
    // accepted end.
    WebLinkTarget = args;
    if (CheckPassword()) {
      StartClose();
    } else {
      WebLinkTarget.clear();
      ResumeMovie();
    }
  }
}

void TfrmFullScreen::Timer1Timer() {
  // Fires once per delay: it restarts the movie from its start and, with a path, starts the path
  // from its first line.
  Timer1.SetEnabled(false);
  PathStep = 0;
  UnloadMovie();
  StartMovie();
  PathRunning = true;
  if (PathPresent) Timer2.SetEnabled(true);
}

void TfrmFullScreen::Timer2Timer() {
  auto& p = platform::Get();
  // Stays false for the whole tick, so WatchInput drops the input this tick produces.
  PathStepDone = false;
  // Counts the ticks spent on the current line; 0 means the line has not been started yet.
  std::int32_t& stepTicks = Timer2.Tag;
  const auto& lines = Memo1.Lines;
  if (PathRunning && PathStep < static_cast<int>(lines.size())) {
    bool lineDone = false;
    if (stepTicks == 0) {
      const common::PathStep step = common::ParsePathLine(lines[PathStep]);
      // A click line clicks at the point of the previous position line, mapped to absolute mouse
      // coordinates, and moves on within this tick.
      if (step.kind == common::PathStep::Kind::Click) {
        Pump();
        const int ax = common::PathMouseAbsolute(ScreenWidth, ScreenW(), PathPointX);
        const int ay = common::PathMouseAbsolute(ScreenHeight, ScreenH(), PathPointY);
        Pump();
        p.Desktop().SendMouseInput(platform::Desktop::MouseEvent::Move, ax, ay);
        Pump();
        p.Desktop().SendMouseInput(platform::Desktop::MouseEvent::LeftDown, ax, ay);
        Pump();
        p.Desktop().SendMouseInput(platform::Desktop::MouseEvent::LeftUp, ax, ay);
        Pump();
        stepTicks = 0;
        ++PathStep;
        return;  // the step stays unfinished until a later tick completes
      }
      if (step.kind == common::PathStep::Kind::Unplayable) {
        // A line that cannot be played is passed over quietly.
        ++PathStep;
        lineDone = true;
      } else {
        PathPointX = step.x;
        PathPointY = step.y;
        PathHoldTicks = step.n;
        p.Desktop().SetCursorPos(common::PathPixel(ScreenWidth, PathPointX), common::PathPixel(ScreenHeight, PathPointY));
        stepTicks = 1;
      }
    }
    if (!lineDone) {
      if (stepTicks < PathHoldTicks) {
        ++stepTicks;
      } else {
        // The point is set once more before the path moves to the next line.
        p.Desktop().SetCursorPos(common::PathPixel(ScreenWidth, PathPointX), common::PathPixel(ScreenHeight, PathPointY));
        ++PathStep;
        stepTicks = 0;
      }
    }
  } else if (PathRepeats) {
    PathStep = 0;
  } else {
    PathRunning = false;
    Timer2.SetEnabled(false);
    Timer1.SetEnabled(true);
  }
  // Lets the movie handle the cursor and click messages before input is accepted again.
  for (int i = 0; i < 10; ++i) Pump();
  PathStepDone = true;
}

}  // namespace saver
