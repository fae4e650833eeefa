#pragma once
// The movie player the host drives: load a movie, tick it at its frame rate,
// draw it into a canvas. Plays SWF 1 to 8 timeline movies with frame scripts.
//
// Host loop: Load(); Play(); every 1000/FrameRate() ms call Advance(), and
// when NeedsRender() call Render(). Errors in the movie data throw swf::Error
// from Load(); nothing a loaded movie does can throw or hang Advance().
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "swf/Error.h"
#include "swf/raster/Raster.h"

namespace swf {

class Stage;
class Renderer;
class DeviceFonts;
struct Movie;

enum class ScaleMode : int { ShowAll = 0, NoBorder = 1, ExactFit = 2, NoScale = 3 };

class Player {
 public:
  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Replaces the current movie. Throws swf::Error (UnsupportedError for ZWS
  // and ActionScript 3); on failure the player is left unloaded.
  void Load(std::span<const std::uint8_t> bytes);
  void Unload();
  bool IsLoaded() const;

  // Playback of the main timeline; a loaded movie starts playing.
  void Play();
  void Stop();
  bool IsPlaying() const;
  // Back to the first frame as if freshly loaded (the next Advance enters frame 1).
  void Rewind();

  double FrameRate() const;   // frames per second (12 when the file says 0)
  int StageWidth() const;     // pixels
  int StageHeight() const;
  int CurrentFrame() const;   // 1-based, 0 before the first Advance
  int TotalFrames() const;
  int SwfVersion() const;

  // One frame tick: timelines move on, frame scripts run, callbacks fire.
  void Advance();
  // Draws the current frame scaled into the canvas (its whole size is the viewport).
  void Render(raster::Canvas& canvas);
  // True when something visible changed since the last Render (or settings changed).
  bool NeedsRender() const;

  // "Low", "AutoLow" (no anti-aliasing), "AutoHigh", "High", "Best"; others are ignored.
  void SetQuality(const std::string& quality);
  const std::string& Quality() const { return quality_; }
  bool Antialiased() const { return antialias_; }
  void SetScaleMode(int mode);  // ScaleMode values; others are ignored
  int GetScaleMode() const { return static_cast<int>(scaleMode_); }
  // 0xRRGGBB; -1 uses the movie's own background (white when it has none).
  void SetBackgroundColor(std::int32_t rgb);
  std::int32_t BackgroundColor() const { return background_; }
  std::uint32_t EffectiveBackground() const;  // 0xRRGGBB in use now

  // Text without embedded outlines is drawn with TrueType fonts the host
  // hands over: bytes of a font file for a face name ("_sans", "_serif",
  // "_typewriter" or a font's name), empty when it has none. Takes effect
  // when a movie is next loaded or rewound.
  using FontLoader = std::function<std::vector<std::uint8_t>(const std::string& face, bool bold, bool italic)>;
  void SetDeviceFontLoader(FontLoader loader);

  // Actions per frame tick before a runaway script is stopped.
  void SetActionBudget(std::size_t n);

  // Pointer input in canvas pixels (the viewport of the last Render, or the
  // stage size before the first): buttons change state and run their actions.
  void MouseMove(int x, int y);
  void MouseDown(int x, int y);
  void MouseUp(int x, int y);
  // Keys as Windows virtual-key codes (arrows, Home, End, Insert, Delete,
  // Backspace, Enter, Page Up/Down, Tab, Esc), characters as typed.
  void KeyDown(int keyCode);
  void KeyUp(int keyCode);
  void KeyChar(int character);
  // The pointer rests on a button: the host shows a hand.
  bool OverButton() const;

  // The running movie, for tools and tests that look inside (null when unloaded).
  Stage* GetStage() { return stage_.get(); }

  std::function<void(const std::string& command, const std::string& args)> onFSCommand;
  std::function<void(const std::string& text)> onTrace;
  std::function<void(const std::string& url, const std::string& target)> onGetURL;

 private:
  void Start();
  // Runs one input event on the stage, as Advance runs a tick.
  template <class F>
  void Input(F&& f);
  bool ToStage(int x, int y, double& sx, double& sy) const;

  std::shared_ptr<const Movie> movie_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<Renderer> renderer_;
  FontLoader fontLoader_;
  std::string quality_ = "High";
  bool antialias_ = true;
  ScaleMode scaleMode_ = ScaleMode::ShowAll;
  std::int32_t background_ = -1;
  std::size_t actionBudget_;
  bool dirty_ = true;
  int viewW_ = 0, viewH_ = 0;  // canvas size of the last Render
  // A callback may load or unload while the movie is running: the old stage
  // stays alive until Advance returns and its later callbacks are dropped.
  int advancing_ = 0;
  unsigned generation_ = 0;
  std::vector<std::unique_ptr<Stage>> retired_;
};

}  // namespace swf
