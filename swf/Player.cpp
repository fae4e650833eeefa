#include "swf/Player.h"

#include <new>
#include <stdexcept>

#include "swf/audio/Mixer.h"
#include "swf/avm1/Runtime.h"
#include "swf/format/Movie.h"
#include "swf/render/Renderer.h"
#include "swf/display/Stage.h"

namespace swf {

Player::Player() : mixer_(std::make_unique<audio::Mixer>()), actionBudget_(Stage::kDefaultActionBudget) {
  mixer_->SetMp3Factory(media::BuiltInMp3Factory());
}

Player::~Player() {
  stage_.reset();
  retired_.clear();
}

void Player::SetAudioSink(audio::Sink* sink) {
  mixer_->StopAll();
  mixer_->SetSink(sink);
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
  Unload();
  try {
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

void Player::Start() {
  StageCallbacks cb;
  // The callbacks are looked up at call time so the host may set them after Load.
  unsigned gen = ++generation_;
  cb.fsCommand = [this, gen](const std::string& c, const std::string& a) {
    if (gen == generation_ && onFSCommand) onFSCommand(c, a);
  };
  cb.trace = [this, gen](const std::string& t) {
    if (gen == generation_ && onTrace) onTrace(t);
  };
  cb.getURL = [this, gen](const std::string& u, const std::string& t) {
    if (gen == generation_ && onGetURL) onGetURL(u, t);
  };
  if (stage_ && advancing_) retired_.push_back(std::move(stage_));
  mixer_->Reset();
  stage_ = std::make_unique<Stage>(movie_, std::move(cb));
  stage_->SetMixer(mixer_.get());
  stage_->SetActionBudget(actionBudget_);
  renderer_ = std::make_unique<Renderer>();
  dirty_ = true;
}

void Player::Unload() {
  mixer_->Reset();  // silent at once, whoever pulls the mix
  ++generation_;
  if (advancing_ && stage_) retired_.push_back(std::move(stage_));
  stage_.reset();
  renderer_.reset();
  movie_.reset();
  dirty_ = true;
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
  if (!movie_) return;
  try {
    Start();
  } catch (const std::bad_alloc&) {
    Unload();  // nothing half-made is left to play
    if (onTrace) onTrace(std::string("[player] stopped: ") + LimitReport::Describe(Limit::Memory));
  }
}

double Player::FrameRate() const {
  if (!movie_ || movie_->header.frameRate <= 0) return 12;
  return movie_->header.frameRate;
}

static int Pixels(std::int32_t lo, std::int32_t hi) {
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

void Player::Advance() {
  if (!stage_ || advancing_) return;
  Stage* running = stage_.get();
  ++advancing_;
  try {
    running->Tick();
  } catch (const ScriptHalt&) {
    // A limit reached outside a running script (setting up the built-ins): already reported.
  } catch (const std::bad_alloc&) {
    // Out of memory outside a script: this tick ends, the next one starts afresh.
    running->ReportLimit(Limit::Memory);
  } catch (const std::length_error&) {
    running->ReportLimit(Limit::Memory);
  }
  --advancing_;
  if (!sink_ && stage_.get() == running) {
    // Nobody plays the mix: sounds still run their course, unheard.
    silentFrames_ += audio::kOutputRate / FrameRate();
    std::size_t n = static_cast<std::size_t>(silentFrames_);
    silentFrames_ -= static_cast<double>(n);
    if (mixer_->VoiceCount()) {
      std::vector<std::int16_t> scratch(n * 2);
      mixer_->Mix(scratch.data(), n);
    }
  }
  if (stage_.get() == running && running->Changed()) dirty_ = true;
  retired_.clear();
}

bool Player::NeedsRender() const { return dirty_; }

std::uint32_t Player::EffectiveBackground() const {
  if (background_ >= 0) return static_cast<std::uint32_t>(background_) & 0xFFFFFF;
  if (movie_ && movie_->background) {
    const Rgba& c = *movie_->background;
    return (c.r << 16) | (c.g << 8) | c.b;
  }
  return 0xFFFFFF;
}

void Player::Render(raster::Canvas& canvas) {
  std::uint32_t bg = EffectiveBackground();
  canvas.Clear({static_cast<std::uint8_t>(bg >> 16), static_cast<std::uint8_t>(bg >> 8),
                static_cast<std::uint8_t>(bg), 255});
  if (stage_) {
    Matrix m = ViewportMatrix(movie_->header.frameSize, canvas.Width(), canvas.Height(),
                              static_cast<int>(scaleMode_));
    try {
      renderer_->Draw(*stage_, canvas, m, antialias_);
    } catch (const std::bad_alloc&) {
      stage_->ReportLimit(Limit::Memory);  // what was drawn stays; the next frame tries again
    } catch (const std::length_error&) {
      stage_->ReportLimit(Limit::Memory);
    }
    if (renderer_->LimitHit()) stage_->ReportLimit(*renderer_->LimitHit());
    stage_->ClearChanged();
  }
  dirty_ = false;
}

void Player::SetQuality(const std::string& q) {
  std::string low = ToLower(q);
  bool aa;
  if (low == "low" || low == "autolow") aa = false;
  else if (low == "autohigh" || low == "high" || low == "best" || low == "medium") aa = true;
  else return;
  quality_ = q;
  if (aa != antialias_) dirty_ = true;
  antialias_ = aa;
}

void Player::SetScaleMode(int mode) {
  if (mode < 0 || mode > 3) return;
  if (static_cast<int>(scaleMode_) != mode) dirty_ = true;
  scaleMode_ = static_cast<ScaleMode>(mode);
}

void Player::SetBackgroundColor(std::int32_t rgb) {
  std::int32_t v = rgb < 0 ? -1 : (rgb & 0xFFFFFF);
  if (v != background_) dirty_ = true;
  background_ = v;
}

void Player::SetActionBudget(std::size_t n) {
  actionBudget_ = n;
  if (stage_) stage_->SetActionBudget(n);
}

void Player::MouseMove(int, int) {}
void Player::MouseDown(int, int) {}
void Player::MouseUp(int, int) {}
void Player::KeyDown(int) {}
void Player::KeyUp(int) {}

}  // namespace swf
