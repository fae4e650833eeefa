#pragma once
// The movie player the host drives: load a movie, tick it at its frame rate,
// draw it into a canvas. Plays SWF 1 to 8 timeline movies with frame scripts.
//
// Host loop: Load(); Play(); every 1000/FrameRate() ms call Advance(), and
// when NeedsRender() call Render(). Errors in the movie data throw swf::Error
// from Load(); nothing a loaded movie does can throw or hang Advance().
//
// Render draws only what changed since the last Render into the same
// canvas, and says where; a host that shows the canvas copies just those
// rectangles. PendingDamage tells the host beforehand which rectangles of
// its window to mark for repainting.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "swf/Error.h"
#include "swf/UrlRequest.h"
#include "swf/format/Types.h"
#include "swf/media/SoundDecoder.h"
#include "swf/raster/Raster.h"

namespace swf {

class Stage;
class Renderer;
class DeviceFonts;
struct Movie;
namespace audio {
class Mixer;
class Sink;
}

enum class ScaleMode : int { ShowAll = 0, NoBorder = 1, ExactFit = 2, NoScale = 3 };

// The path under the movie's folder that a script's URL names, with '/'
// between its parts; nothing for a URL that names no such file: another
// scheme than file:, an absolute path, a drive, a ".." that leaves the
// folder, a ':' or a control character in a name.
std::optional<std::string> LocalFilePath(const std::string& url);

class Player {
 public:
  Player();
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Replaces the current movie. Throws swf::Error (UnsupportedError for
  // ActionScript 3); on failure the player is left unloaded.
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
  // The same, with the milliseconds the host's clock says have passed
  // since the movie started: the scripts' clock (getTimer, intervals) never
  // runs behind it, however late frames come.
  void Advance(double elapsedMs);
  // Draws the current frame scaled into the canvas (its whole size is the
  // viewport) and returns the rectangles it drew. The canvas must hold what
  // the last Render drew into it; only what changed since is drawn again.
  // A different canvas (buffer, size or stride), a new movie or new
  // settings, or RedrawAll, has it drawn whole.
  const std::vector<raster::IntRect>& Render(raster::Canvas& canvas);
  // The rectangles the next Render into a width x height canvas draws
  // (empty when the picture is unchanged); works the changes out now.
  const std::vector<raster::IntRect>& PendingDamage(int width, int height);
  // The next Render draws the whole canvas.
  void RedrawAll();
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

  // The bottom of the stage that stayed unchanged through this many damage
  // checks (each Render and PendingDamage is one) is kept as a bitmap at
  // the canvas's size and copied in, not drawn again; 0 keeps nothing.
  void SetStillCache(unsigned checks);
  // Files scripts load (Sound.loadSound) are named relative to the movie;
  // the host reads them from the movie's folder. The player hands over only
  // relative paths that stay inside that folder ('/' separated, no "..",
  // no drive or scheme: see LocalFilePath); without a reader loads fail.
  using FileReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)>;
  void SetFileReader(FileReader reader);

  // Where shared objects persist: the host reads and writes bytes under
  // relative names ('/' separated, no "..", no drive, no device names) in a
  // folder of its own. Without a store they last only while the movie plays.
  // Takes effect when a movie is next loaded or rewound; what the movie
  // holds is written when it unloads and when it flushes.
  struct SharedObjectStore {
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)> read;
    std::function<bool(const std::string& name, const std::vector<std::uint8_t>& bytes)> write;
  };
  void SetSharedObjectStore(SharedObjectStore store);

  // Actions per frame tick before a runaway script is stopped.
  void SetActionBudget(std::size_t n);

  // Pointer input in canvas pixels (the viewport of the last Render, or the
  // stage size before the first): buttons change state and run their actions.
  void MouseMove(int x, int y);
  void MouseDown(int x, int y);
  void MouseUp(int x, int y);
  // Keys as Windows virtual-key codes (arrows, Home, End, Insert, Delete,
  // Backspace, Enter, Page Up/Down, Tab, Esc), characters as typed. A key
  // down may bring the character it types (0: none known), which scripts
  // read back while they hear the key.
  void KeyDown(int keyCode, int character = 0);
  void KeyUp(int keyCode);
  void KeyChar(int character);
  // The wheel turned: `delta` lines to scroll (the system's lines per
  // notch times the notches), positive away from the user.
  void MouseWheel(int delta);
  // The pointer rests on a button: the host shows a hand.
  bool OverButton() const;

  // Sound, mixed at 44.1 kHz 16-bit stereo. A host that plays it attaches
  // its sink and pulls the mix with MixAudio from its own thread; the
  // stream sounds then lead the timelines. Without a sink time passes
  // silently with each Advance.
  void SetAudioSink(audio::Sink* sink);
  void MixAudio(std::int16_t* out, std::size_t frames);
  void SetVolume(double v);  // 0 to 1
  void SetMp3Decoder(media::Mp3Factory f);
  void StopAllSounds();
  audio::Mixer& Mixer() { return *mixer_; }

  // The running movie, for tools and tests that look inside (null when unloaded).
  Stage* GetStage() { return stage_.get(); }

  std::function<void(const std::string& command, const std::string& args)> onFSCommand;
  std::function<void(const std::string& text)> onTrace;
  std::function<void(const std::string& url, const std::string& target)> onGetURL;
  // The same request with its method and variables, for hosts that send them.
  std::function<void(const UrlRequest& request)> onNavigate;
  // What the movie's $version and System.capabilities.version say (taken at load).
  std::string playerVersion = "WIN 8,0,0,0";
  // Wall clock (milliseconds since 1970 UTC) and the local zone's offset
  // from UTC in minutes at a time, for the scripts' Date; the system clock
  // and UTC when unset.
  std::function<double()> wallClock;
  std::function<double(double utcMs)> zoneOffsetMinutes;

 private:
  void Start();
  void KeepSharedObjects();
  // Runs one input event on the stage, as Advance runs a tick.
  template <class F>
  void Input(F&& f);
  bool ToStage(int x, int y, double& sx, double& sy) const;
  // The movie in a view of w x h pixels: the scale mode in force (the
  // host's or the script's) and the script's alignment.
  Matrix View(int w, int h) const;
  Matrix lastView_;  // of the last damage tracked: a new one redraws all

  std::unique_ptr<audio::Mixer> mixer_;  // outlives every stage
  audio::Sink* sink_ = nullptr;
  double silentFrames_ = 0;  // output frames owed to the silent clock
  std::shared_ptr<const Movie> movie_;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<Renderer> renderer_;
  FontLoader fontLoader_;
  FileReader fileReader_;
  SharedObjectStore sharedStore_;
  std::string quality_ = "High";
  bool antialias_ = true;
  ScaleMode scaleMode_ = ScaleMode::ShowAll;
  std::int32_t background_ = -1;
  std::size_t actionBudget_;
  bool dirty_ = true;
  unsigned stillChecks_ = 24;
  // Damage: what the next Render draws, for a viewport of the tracked size.
  std::vector<raster::IntRect> pending_;
  std::vector<raster::IntRect> drawn_;
  bool whole_ = true;
  int trackedW_ = -1, trackedH_ = -1;
  // The canvas last drawn into, and a few of its pixels as drawn: a fresh
  // buffer at the same address is told apart by them (frames are opaque).
  const std::uint32_t* lastPixels_ = nullptr;
  int lastStride_ = 0;
  std::vector<std::uint32_t> samples_;
  void Sample(raster::Canvas& canvas, std::vector<std::uint32_t>& out) const;
  int viewW_ = 0, viewH_ = 0;  // canvas size of the last Render
  // A callback may load or unload while the movie is running: the old stage
  // stays alive until Advance returns and its later callbacks are dropped.
  int advancing_ = 0;
  unsigned generation_ = 0;
  std::vector<std::unique_ptr<Stage>> retired_;
};

}  // namespace swf
