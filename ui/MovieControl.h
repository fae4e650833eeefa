#pragma once
// The movie control: our own SWF player behind the members the forms use
// (Movie, Play, Quality2, ScaleMode, BackgroundColor, event FSCommand).
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/Control.h"
#include "ui/FramePacer.h"

namespace swf {
class Player;
}
namespace platform {
class Download;
}

namespace ui {

class MovieControl : public Control {
 public:
  explicit MovieControl(Control* parent);
  ~MovieControl() override;

  // A file path or an http/https address loads that movie; "C:\" or any
  // location without a movie stops and removes the current one, leaving the
  // background. Never throws: the reason goes to LastError. An address
  // downloads on a worker thread while the window goes on answering; the
  // movie loads when it is in (IsDownloading until then), and a failed
  // download leaves the background.
  const std::string& Movie() const { return movie_; }
  void SetMovie(const std::string& location);
  // Starts playback of the loaded movie at its frame rate (also resumes a
  // movie that stopped itself).
  void Play();
  // "Play on": a newly loaded movie starts by itself, as both the placed
  // control and one created at run time do; off, it waits for Play.
  bool PlayOn = true;

  // "Low", "AutoLow", "AutoHigh", "High", "Best".
  const std::string& Quality2() const { return quality_; }
  void SetQuality2(const std::string& q);
  // 0 show all, 1 no border, 2 exact fit, 3 no scale.
  int ScaleMode() const { return scaleMode_; }
  void SetScaleMode(int mode);
  // Red in the high byte; -1 leaves the movie's own background.
  std::int32_t BackgroundColor() const { return background_; }
  void SetBackgroundColor(std::int32_t rgb);

  std::function<void(const std::string& command, const std::string& args)> OnFSCommand;

  // For the host and tests.
  bool IsLoaded() const;
  bool IsPlaying() const;
  int CurrentFrame() const;
  double FrameRate() const;
  // One frame of playback; true when the picture now differs from the one
  // last rendered. A movie not playing costs nothing. The frame timer calls
  // it on the movie's own clock: frames come at the movie's rate on
  // average however coarse the system's timer is, and the scripts' clock
  // keeps up with real time.
  bool Tick();
  bool IsDownloading() const { return download_ != nullptr; }
  // Rectangles of the control that changed since the peer last asked
  // (nullopt: the whole control); the peer repaints only those.
  std::optional<std::vector<Rect>> TakeDamage();
  bool NeedsRender() const;
  // The frame timer while a movie plays (null before the first playback).
  const Timer* FrameTimer() const { return frameTimer_.get(); }
  Timer* FrameTimer() { return frameTimer_.get(); }
  // Where the movies' shared objects are kept between runs (each movie its
  // own folder); empty: in memory while a movie plays. Set before a movie loads.
  void SetSharedObjectFolder(const std::string& folder);
  // The movie's clock (the system's when null); set before a movie loads.
  void SetClock(FrameClock* clock) { clock_ = clock; }
  // Polls a download under way (null before the first one).
  Timer* DownloadTimer() { return downloadTimer_.get(); }
  // Draws the current picture into premultiplied 0xAARRGGBB pixels, which
  // hold the last picture drawn: only what changed is drawn again.
  void Render(std::uint32_t* pixels, int width, int height, int stride);
  // Pointer and keys over the control, in control pixels.
  void MouseMove(int x, int y);
  void MouseDown(int x, int y);
  void MouseUp(int x, int y);
  void KeyDown(int key, int character = 0);  // the character it types, when known
  void KeyUp(int key);
  void MouseWheel(int lines);  // lines to scroll, positive away from the user
  // The engine, for the backend's sound output.
  swf::Player& Engine() { return *player_; }
  // A typed character (buttons may answer keys by their character).
  void KeyChar(int character);
  // The pointer rests on one of the movie's buttons: the window shows a hand.
  bool OverButton() const;
  // What the last load failed with (empty after a good load).
  const std::string& LastError() const { return lastError_; }

 private:
  void ApplySettings();
  void UpdateFrameTimer();
  void Unload();
  void DispatchCommands();
  bool TickAt(double elapsedMs);
  void FrameDue();
  void DownloadDue();
  void LoadBytes(const std::string& bytes);
  void SetFileFolder(const std::string& location);
  bool ShowChanges();
  double ElapsedMs();
  // After input the movie handled: redraw and raise what it sent.
  void AfterInput();

  std::string movie_;
  std::string quality_ = "High";
  int scaleMode_ = 0;
  std::int32_t background_ = -1;
  std::string lastError_;
  bool running_ = false;  // playback started by load (play on) or Play
  // Commands the movie sent during a tick; raised after the engine returns,
  // so a handler may replace or unload the movie.
  std::vector<std::pair<std::string, std::string>> pending_;
  std::unique_ptr<swf::Player> player_;
  std::unique_ptr<Timer> frameTimer_;
  // The movie's clock: when it started and when the next frame is due.
  FrameClock* clock_ = nullptr;
  double started_ = 0;
  FramePacer pacer_;
  double Now() { return (clock_ ? *clock_ : SystemFrameClock()).NowMs(); }
  // Damage not yet handed to the peer; whole_ when all of it.
  std::vector<Rect> damage_;
  bool partial_ = false;
  int drawnW_ = 0, drawnH_ = 0;  // size of the last picture drawn
  std::unique_ptr<platform::Download> download_;
  std::unique_ptr<Timer> downloadTimer_;
};

}  // namespace ui
