/*
 * Player runs one parsed movie for a host. Load parses the bytes, and Start builds a fresh Stage,
 * Renderer and callback set. Advance ticks the stage, the input methods pass events through Input,
 * and PendingDamage and Render turn changes into rectangles that are repainted. A generation
 * counter silences the callbacks of any earlier stage. A stage that is replaced while it is being
 * ticked waits in retired_ until the outer call ends. Memory failures and reached limits are
 * caught at each entry point and reported through the stage, so the next tick or frame starts
 * afresh. Shared objects are saved before a stage is replaced or destroyed.
 */
#include "swf/Player.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <stdexcept>

#include "swf/audio/Mixer.h"
#include "swf/avm1/Runtime.h"
#include "swf/format/Movie.h"
#include "swf/render/Renderer.h"
#include "swf/display/DeviceFonts.h"
#include "swf/display/Stage.h"

namespace swf {

// The quality as scripts name it: LOW, MEDIUM, HIGH or BEST.
static std::string ScriptQuality(const std::string& q) {
  std::string low = ToLower(q);
  if (low == "low" || low == "autolow") return "LOW";
  if (low == "medium") return "MEDIUM";
  if (low == "best") return "BEST";
  // Anything else, including "autohigh", becomes HIGH.
  return "HIGH";
}

// The mixer outlives every load. The action budget is kept here and reapplied to each new stage.
Player::Player() : mixer_(std::make_unique<audio::Mixer>()), actionBudget_(Stage::kDefaultActionBudget) {
  mixer_->SetMp3Factory(media::BuiltInMp3Factory());
}

Player::~Player() {
  // Saving needs the live stage, so it comes first; the current stage then goes before the retired
  // ones.
  KeepSharedObjects();
  stage_.reset();
  retired_.clear();
}

void Player::SetAudioSink(audio::Sink* sink) {
  mixer_->StopAll();
  mixer_->SetSink(sink);
  // Advance checks sink_ to know whether anyone pulls the mix.
  sink_ = sink;
}

void Player::MixAudio(std::int16_t* out, std::size_t frames) { mixer_->Mix(out, frames); }
void Player::SetVolume(double v) { mixer_->SetVolume(v); }
void Player::SetMp3Decoder(media::Mp3Factory f) { mixer_->SetMp3Factory(std::move(f)); }

void Player::StopAllSounds() {
  if (stage_) stage_->StopAllSounds();
  else mixer_->StopAll();
}

void Player::Load(std::span<const std::uint8_t> bytes) {
  // Unloading first means a failed parse leaves nothing loaded and the old movie's shared objects
  // saved.
  Unload();
  try {
    // Error is rethrown as it is. Allocation failures become an Error with one message, and the
    // player is left unloaded.
    movie_ = std::make_shared<const Movie>(ParseMovie(bytes));
    Start();
  } catch (const Error&) {
    Unload();
    throw;
  } catch (const std::bad_alloc&) {
    Unload();
    throw Error("Not enough memory to load the movie");
  } catch (const std::length_error&) {
    Unload();
    throw Error("Not enough memory to load the movie");
  }
}

// Save failures are swallowed, so Start, Unload and the destructor never throw from here.
void Player::KeepSharedObjects() {
  if (!stage_) return;
  try {
    stage_->SaveSharedObjects();
  } catch (const ScriptHalt&) {
    // A limit met while encoding: closing goes on, the file stays as it was.
  } catch (const std::exception&) {
    // Likewise for a failure of the host's store or of memory.
  }
}

void Player::Start() {
  // Start also replaces a running stage (Rewind), so that stage's shared objects are saved first.
  KeepSharedObjects();
  StageCallbacks cb;
  // The callbacks are looked up at call time so the host may set them after Load.
  unsigned gen = ++generation_;
  cb.fsCommand = [this, gen](const std::string& c, const std::string& a) {
    if (gen == generation_ && onFSCommand) onFSCommand(c, a);
  };
  cb.trace = [this, gen](const std::string& t) {
    if (gen == generation_ && onTrace) onTrace(t);
  };
  cb.getURL = [this, gen](const UrlRequest& r) {
    if (gen != generation_) return;
    if (onGetURL) onGetURL(r.url, r.target);
    if (onNavigate) onNavigate(r);
  };
  cb.readFile = [this, gen](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
    if (gen != generation_ || !fileReader_) return std::nullopt;
    // The engine checks the path itself; a host need not trust its caller.
    auto checked = LocalFilePath(path);
    // The path must come back unchanged: "a/./b" becomes "a/b", and "file:x" becomes "x", so both
    // are refused here.
    if (!checked || *checked != path) return std::nullopt;
    return fileReader_(path);
  };
  // The stage gets shared-object callbacks only when the host gave both read and write.
  if (sharedStore_.read && sharedStore_.write) {
    cb.readShared = [this, gen](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
      if (gen != generation_) return std::nullopt;
      return sharedStore_.read(name);
    };
    cb.writeShared = [this, gen](const std::string& name, const std::vector<std::uint8_t>& bytes) {
      return gen == generation_ && sharedStore_.write(name, bytes);
    };
  }
  cb.wallClock = [this, gen]() -> double {
    if (gen == generation_ && wallClock) return wallClock();
    // NaN stands for "no clock", both without a host clock and for a stale stage.
    return std::nan("");
  };
  cb.zoneOffsetMinutes = [this, gen](double t) -> double {
    return gen == generation_ && zoneOffsetMinutes ? zoneOffsetMinutes(t) : 0.0;
  };
  // When Start runs inside Advance or Input, the stage still on the call stack is parked in
  // retired_ rather than destroyed. The outer call frees it once it returns.
  if (stage_ && advancing_) retired_.push_back(std::move(stage_));
  // Silences the old stage's sounds before the new stage takes the mixer.
  mixer_->Reset();
  stage_ = std::make_unique<Stage>(movie_, std::move(cb));
  stage_->SetMixer(mixer_.get());
  stage_->SetActionBudget(actionBudget_);
  stage_->quality = ScriptQuality(quality_);
  stage_->hostScaleMode = static_cast<int>(scaleMode_);
  stage_->Script().playerVersion = playerVersion;
  if (fontLoader_) stage_->SetDeviceFonts(std::make_unique<DeviceFonts>(fontLoader_));
  // A fresh renderer keeps nothing from the previous stage.
  renderer_ = std::make_unique<Renderer>();
  renderer_->SetStillPasses(stillChecks_);
  // The first frame of the new stage is painted whole.
  dirty_ = true;
  whole_ = true;
}

void Player::Unload() {
  KeepSharedObjects();
  mixer_->Reset();  // silent at once, whoever pulls the mix
  // Invalidates every callback handed to the stage being dropped.
  ++generation_;
  // The same parking as in Start, for an Unload made from a callback during a tick or an event.
  if (advancing_ && stage_) retired_.push_back(std::move(stage_));
  stage_.reset();
  renderer_.reset();
  movie_.reset();
  dirty_ = true;
  whole_ = true;
}

bool Player::IsLoaded() const { return stage_ != nullptr; }

void Player::Play() {
  if (stage_) stage_->SetPlaying(stage_->Root(), true);
}

void Player::Stop() {
  if (stage_) stage_->SetPlaying(stage_->Root(), false);
}

bool Player::IsPlaying() const { return stage_ && stage_->Root().playing; }

void Player::Rewind() {
  // Restarts from the movie already parsed, without parsing again.
  if (!movie_) return;
  try {
    Start();
  } catch (const std::bad_alloc&) {
    Unload();  // nothing half-made is left to play
    if (onTrace) onTrace(std::string("[player] stopped: ") + LimitReport::Describe(Limit::Memory));
  }
}

double Player::FrameRate() const {
  // Falls back to 12 fps without a movie or with a rate of zero or below.
  if (!movie_ || movie_->header.frameRate <= 0) return 12;
  return movie_->header.frameRate;
}

static int Pixels(std::int32_t lo, std::int32_t hi) {
  // Twips are twentieths of a pixel, and the difference is taken in 64 bits so extreme bounds
  // cannot overflow. For example 0..11000 gives 550, and an empty or inverted range gives 0.
  std::int64_t twips = static_cast<std::int64_t>(hi) - lo;
  return twips <= 0 ? 0 : static_cast<int>(twips / 20);
}

int Player::StageWidth() const {
  return movie_ ? Pixels(movie_->header.frameSize.xMin, movie_->header.frameSize.xMax) : 0;
}

int Player::StageHeight() const {
  return movie_ ? Pixels(movie_->header.frameSize.yMin, movie_->header.frameSize.yMax) : 0;
}

int Player::CurrentFrame() const { return stage_ ? stage_->Root().currentFrame : 0; }
int Player::TotalFrames() const { return stage_ ? stage_->Root().TotalFrames() : 0; }
int Player::SwfVersion() const { return movie_ ? movie_->header.version : 0; }

void Player::Advance() { Advance(-1); }

void Player::Advance(double elapsedMs) {
  // A call made from a callback during a tick or an event returns at once.
  if (!stage_ || advancing_) return;
  Stage* running = stage_.get();
  ++advancing_;
  try {
    // Hands the stage the size of the last render before each tick.
    if (viewW_ > 0 && viewH_ > 0) running->ViewResized(viewW_, viewH_);
    running->Tick(elapsedMs);
  } catch (const ScriptHalt&) {
    // A limit reached outside a running script (setting up the built-ins): already reported.
  } catch (const std::bad_alloc&) {
    // Out of memory outside a script: this tick ends, the next one starts afresh.
    running->ReportLimit(Limit::Memory);
  } catch (const std::length_error&) {
    running->ReportLimit(Limit::Memory);
  }
  --advancing_;
  // The stage's flags are acted on only if it is still current; a callback may have replaced or
  // unloaded it.
  if (stage_.get() == running && running->qualityFromScript) {
    // The movie chose its own quality.
    running->qualityFromScript = false;
    // SetQuality stores the script's name (for example "MEDIUM") as the host quality and may
    // change antialiasing.
    SetQuality(running->quality);
  }
  if (!sink_ && stage_.get() == running) {
    // Nobody plays the mix: sounds still run their course, unheard.
    silentFrames_ += audio::kOutputRate / FrameRate();
    std::size_t n = static_cast<std::size_t>(silentFrames_);
    silentFrames_ -= static_cast<double>(n);
    // The mix goes into a two-samples-per-frame scratch buffer that is thrown away; with no voices
    // nothing is mixed.
    if (mixer_->VoiceCount()) {
      std::vector<std::int16_t> scratch(n * 2);
      mixer_->Mix(scratch.data(), n);
    }
  }
  if (stage_.get() == running && running->Changed()) dirty_ = true;
  // Stages parked during this tick are freed only now, after the guard has dropped.
  retired_.clear();
}

// Also true while rectangles from an earlier PendingDamage wait for Render.
bool Player::NeedsRender() const { return dirty_ || whole_ || !pending_.empty(); }

void Player::RedrawAll() { whole_ = true; }

std::uint32_t Player::EffectiveBackground() const {
  // A negative value means "use the movie's own colour"; a host colour is kept to 24 bits.
  if (background_ >= 0) return static_cast<std::uint32_t>(background_) & 0xFFFFFF;
  if (movie_ && movie_->background) {
    const Rgba& c = *movie_->background;
    return (c.r << 16) | (c.g << 8) | c.b;
  }
  // White when neither the host nor the movie sets a colour.
  return 0xFFFFFF;
}

// Past this share of the canvas one whole redraw costs less than the pieces.
constexpr double kWholeShare = 0.6;
// The rectangle count handed to MergeRegion when it merges the pending damage.
constexpr std::size_t kMostRects = 8;

const std::vector<raster::IntRect>& Player::PendingDamage(int width, int height) {
  // Negative sizes count as zero. Any change of size forces a whole redraw.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != trackedW_ || height != trackedH_) {
    whole_ = true;
    trackedW_ = width;
    trackedH_ = height;
  }
  if (stage_) {
    // Tracked every time, not only when the stage says it changed, so a
    // change made where nobody flagged it still shows.
    std::vector<raster::IntRect> found;
    Matrix m = View(width, height);
    // A new view matrix (size, scale mode or alignment) moves everything, so all of it is redrawn.
    if (!(m == lastView_)) whole_ = true;
    lastView_ = m;
    renderer_->TrackChanges(*stage_, m, width, height, found);
    stage_->ClearChanged();
    if (!whole_) {
      pending_.insert(pending_.end(), found.begin(), found.end());
      // Damage builds up across calls until Render takes it.
      MergeRegion(pending_, kMostRects);
      long long area = 0;
      for (const raster::IntRect& r : pending_) area += r.Area();
      // On a 1000 x 500 canvas, merged damage over 300000 pixels turns into one whole redraw.
      if (area > kWholeShare * width * height) whole_ = true;
    }
  }
  // The stage's changes now live in pending_.
  dirty_ = false;
  if (whole_) {
    pending_.clear();
    // A zero-sized canvas gets no rectangle at all.
    if (width > 0 && height > 0) pending_.push_back({0, 0, width, height});
  }
  return pending_;
}

void Player::Sample(raster::Canvas& canvas, std::vector<std::uint32_t>& out) const {
  out.clear();
  const int w = canvas.Width(), h = canvas.Height();
  if (w <= 0 || h <= 0) return;
  // A 5 x 5 grid that includes the corners; on a 101 x 101 canvas it reads rows and columns 0, 25,
  // 50, 75 and 100.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) out.push_back(canvas.Row((h - 1) * i / 4)[(w - 1) * j / 4]);
}

const std::vector<raster::IntRect>& Player::Render(raster::Canvas& canvas) {
  // The row pitch comes from the first two row pointers; it is 0 for a one-row canvas.
  const int stride = canvas.Height() > 1 ? static_cast<int>(canvas.Row(1) - canvas.Row(0)) : 0;
  std::vector<std::uint32_t> now;
  Sample(canvas, now);
  // A different buffer, size or pitch, or sampled pixels the host changed since the last Render,
  // mean the old content cannot be relied on.
  if (canvas.Row(0) != lastPixels_ || canvas.Width() != trackedW_ || canvas.Height() != trackedH_ ||
      stride != lastStride_ || now != samples_)
    whole_ = true;
  // Merges whatever changed since the host's last PendingDamage call.
  PendingDamage(canvas.Width(), canvas.Height());
  const bool whole = whole_;
  // The list is returned by reference and stays valid until the next Render.
  drawn_ = std::move(pending_);
  pending_.clear();
  whole_ = false;
  lastPixels_ = canvas.Row(0);
  lastStride_ = stride;
  // Nothing changed: nothing is drawn, and the old samples stay.
  if (drawn_.empty()) return drawn_;

  std::uint32_t bg = EffectiveBackground();
  const raster::Rgba fill{static_cast<std::uint8_t>(bg >> 16), static_cast<std::uint8_t>(bg >> 8),
                          static_cast<std::uint8_t>(bg), 255};
  Matrix m;
  // Without a stage the matrix stays identity and only the background is cleared.
  if (stage_) m = View(canvas.Width(), canvas.Height());
  viewW_ = canvas.Width();  // pointer positions map through the last viewport
  viewH_ = canvas.Height();
  for (const raster::IntRect& r : drawn_) {
    // In a partial redraw the whole frame is drawn once per rectangle, and the window limits what
    // it touches.
    if (!whole) canvas.SetWindow(r);
    if (!stage_) {
      canvas.Clear(fill);
      continue;
    }
    try {
      renderer_->DrawFrame(stage_.get(), canvas, m, antialias_, fill);
    } catch (const std::bad_alloc&) {
      stage_->ReportLimit(Limit::Memory);  // what was drawn stays; the next frame tries again
      whole_ = true;
    } catch (const std::length_error&) {
      stage_->ReportLimit(Limit::Memory);
      whole_ = true;
    }
    // Renderer limits are reported once per kind by the stage's report; the frame is repainted
    // whole next time.
    if (renderer_->LimitHit()) {
      stage_->ReportLimit(*renderer_->LimitHit());
      whole_ = true;  // a part-drawn frame is drawn whole next time
    }
  }
  canvas.ClearWindow();
  if (stage_) stage_->ClearChanged();
  // Sampling after drawing lets the next Render spot changes the host made to the canvas.
  Sample(canvas, samples_);
  return drawn_;
}

void Player::SetQuality(const std::string& q) {
  std::string low = ToLower(q);
  bool aa;
  // Unknown names are ignored and leave the quality as it was; "medium" keeps antialiasing on.
  if (low == "low" || low == "autolow") aa = false;
  else if (low == "autohigh" || low == "high" || low == "best" || low == "medium") aa = true;
  else return;
  quality_ = q;
  if (stage_) stage_->quality = ScriptQuality(q);
  // Only a change of antialiasing repaints; switching between "high" and "best" does not.
  if (aa != antialias_) dirty_ = whole_ = true;
  antialias_ = aa;
}

void Player::SetScaleMode(int mode) {
  // Only modes 0 to 3 are taken; any other value is ignored.
  if (mode < 0 || mode > 3) return;
  if (static_cast<int>(scaleMode_) != mode) dirty_ = whole_ = true;
  scaleMode_ = static_cast<ScaleMode>(mode);
  if (stage_) stage_->hostScaleMode = mode;
}

void Player::SetBackgroundColor(std::int32_t rgb) {
  // Every negative value becomes -1 (the movie's colour); otherwise only the low 24 bits count, so
  // 0x12FF0000 becomes 0xFF0000.
  std::int32_t v = rgb < 0 ? -1 : (rgb & 0xFFFFFF);
  if (v != background_) dirty_ = whole_ = true;
  background_ = v;
}

void Player::SetStillCache(unsigned checks) {
  stillChecks_ = checks;
  // Also kept for the renderer of each later Start.
  if (renderer_) renderer_->SetStillPasses(checks);
}

// Takes effect at the next Start.
void Player::SetDeviceFontLoader(FontLoader loader) { fontLoader_ = std::move(loader); }

void Player::SetFileReader(FileReader reader) { fileReader_ = std::move(reader); }
void Player::SetSharedObjectStore(SharedObjectStore store) { sharedStore_ = std::move(store); }

// Returns a relative path of '/'-joined segments that cannot climb above its starting folder, or
// nullopt.
std::optional<std::string> LocalFilePath(const std::string& url) {
  std::string rest = url;
  // "file:" with a relative path is still relative; with a host or an
  // absolute path it is not the movie's folder.
  if (rest.size() >= 5 && std::equal(rest.begin(), rest.begin() + 5, "file:", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
      }))
    rest.erase(0, 5);
  // Empty paths and paths over 1024 characters are refused.
  if (rest.empty() || rest.size() > 1024) return std::nullopt;
  for (char& c : rest) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      return std::nullopt;  // a drive, a scheme, a stream name or a wildcard
    // "a\\b" becomes "a/b"; readFile then refuses it because it differs from what was asked.
    if (c == '\\') c = '/';
  }
  if (rest.front() == '/') return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Using <= reads the last segment after the final slash. Empty segments from "//" or a trailing
  // slash are skipped.
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Climbing above the start is refused: "a/../b" gives "b", but "a/../../b" fails.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    // Windows drops trailing dots and blanks: "..." or "a. " would name
    // something else than they say.
    if (part.back() == '.' || part.back() == ' ') return std::nullopt;
    parts.push_back(std::move(part));
  }
  // Paths of only "." or empty segments name nothing.
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

void Player::SetActionBudget(std::size_t n) {
  actionBudget_ = n;
  if (stage_) stage_->SetActionBudget(n);
}

template <class F>
void Player::Input(F&& f) {
  if (!stage_ || advancing_) return;
  Stage* running = stage_.get();
  ++advancing_;
  try {
    f(*running);
    running->UpdateTextFields();
  } catch (const ScriptHalt&) {
  } catch (const std::bad_alloc&) {
    running->ReportLimit(Limit::Memory);
  } catch (const std::length_error&) {
    running->ReportLimit(Limit::Memory);
  }
  --advancing_;
  if (stage_.get() == running && running->Changed()) dirty_ = true;
  retired_.clear();
}

// Reads the movie header, so it is called only with a movie loaded.
Matrix Player::View(int w, int h) const {
  // With a stage, the stage's own ScaleMode is used instead of the host's setting.
  const int mode = stage_ ? stage_->ScaleMode() : static_cast<int>(scaleMode_);
  Matrix m = ViewportMatrix(movie_->header.frameSize, w, h, mode);
  const int align = stage_ ? stage_->align : 0;
  if (!align) return m;
  // Aligned to an edge instead of centred: the slack goes to the other side.
  const Rect& r = movie_->header.frameSize;
  const double shownW = (static_cast<double>(r.xMax) - r.xMin) * m.a, shownH = (static_cast<double>(r.yMax) - r.yMin) * m.d;
  // Bit 1 puts the left edge at 0 and bit 2 the right edge at w. For a 550-pixel-wide movie on an
  // 800-pixel canvas, right alignment gives tx 250.
  if (align & 1) m.tx = -r.xMin * m.a;
  else if (align & 2) m.tx = w - shownW - r.xMin * m.a;
  if (align & 4) m.ty = -r.yMin * m.d;
  else if (align & 8) m.ty = h - shownH - r.yMin * m.d;
  return m;
}

bool Player::ToStage(int x, int y, double& sx, double& sy) const {
  // Before the first render, the movie's own size stands in as the viewport.
  int w = viewW_ > 0 ? viewW_ : StageWidth(), h = viewH_ > 0 ? viewH_ : StageHeight();
  Matrix m = View(w, h);
  // The pixel's centre.
  return InverseMap(m, x + 0.5, y + 0.5, sx, sy);
}

void Player::MouseMove(int x, int y) {
  double sx, sy;
  if (stage_ && ToStage(x, y, sx, sy)) Input([&](Stage& s) { s.MouseMove(sx, sy); });
}

void Player::MouseDown(int x, int y) {
  double sx, sy;
  if (stage_ && ToStage(x, y, sx, sy)) Input([&](Stage& s) { s.MouseDown(sx, sy); });
}

void Player::MouseUp(int x, int y) {
  double sx, sy;
  if (stage_ && ToStage(x, y, sx, sy)) Input([&](Stage& s) { s.MouseUp(sx, sy); });
}

void Player::KeyDown(int keyCode, int character) {
  // Keys without a character, in the codes button conditions use.
  int code = 0;
  switch (keyCode) {
    case 37: code = 1; break;   // left
    case 39: code = 2; break;   // right
    case 36: code = 3; break;   // home
    case 35: code = 4; break;   // end
    case 45: code = 5; break;   // insert
    case 46: code = 6; break;   // delete
    case 8: code = 8; break;    // backspace
    case 13: code = 13; break;  // enter
    case 38: code = 14; break;  // up
    case 40: code = 15; break;  // down
    case 33: code = 16; break;  // page up
    case 34: code = 17; break;  // page down
    case 9: code = 18; break;   // tab
    case 27: code = 19; break;  // escape
    default: break;
  }
  // ScriptKey sees every key code; KeyPress fires only for the keys mapped above.
  Input([&](Stage& s) {
    s.ScriptKey(keyCode, true, character);
    if (code) s.KeyPress(code);
  });
}

void Player::KeyUp(int keyCode) {
  Input([&](Stage& s) { s.ScriptKey(keyCode, false); });
}

void Player::KeyChar(int character) {
  Input([&](Stage& s) {
    // Scripts see every character; only printable ones below go on as key presses.
    s.ScriptChar(character);
    // Control characters came as key presses already.
    if (character >= 32 && character != 127) s.KeyPress(character);
  });
}

void Player::MouseWheel(int delta) {
  Input([&](Stage& s) { s.MouseWheel(delta); });
}

bool Player::OverButton() const { return stage_ && stage_->OverButton(); }

}  // namespace swf
