#include "swf/Player.h"

#include <new>
#include <stdexcept>

#include "swf/avm1/Runtime.h"
#include "swf/format/Movie.h"
#include "swf/render/Renderer.h"
#include "swf/display/DeviceFonts.h"
#include "swf/display/Stage.h"

namespace swf {

Player::Player() : actionBudget_(Stage::kDefaultActionBudget) {}
Player::~Player() = default;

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
  stage_ = std::make_unique<Stage>(movie_, std::move(cb));
  stage_->SetActionBudget(actionBudget_);
  if (fontLoader_) stage_->SetDeviceFonts(std::make_unique<DeviceFonts>(fontLoader_));
  renderer_ = std::make_unique<Renderer>();
  dirty_ = true;
}

void Player::Unload() {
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
    viewW_ = canvas.Width();
    viewH_ = canvas.Height();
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

void Player::SetDeviceFontLoader(FontLoader loader) { fontLoader_ = std::move(loader); }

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

bool Player::ToStage(int x, int y, double& sx, double& sy) const {
  int w = viewW_ > 0 ? viewW_ : StageWidth(), h = viewH_ > 0 ? viewH_ : StageHeight();
  Matrix m = ViewportMatrix(movie_->header.frameSize, w, h, static_cast<int>(scaleMode_));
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

void Player::KeyDown(int keyCode) {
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
    default: return;
  }
  Input([&](Stage& s) { s.KeyPress(code); });
}

void Player::KeyUp(int) {}

void Player::KeyChar(int character) {
  // Control characters came as key presses already.
  if (character < 32 || character > 126) return;
  Input([&](Stage& s) { s.KeyPress(character); });
}

bool Player::OverButton() const { return stage_ && stage_->OverButton(); }

}  // namespace swf
