#include "ui/MovieControl.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <span>

#include "common/Text.h"
#include "platform/Platform.h"
#include "swf/Player.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {

namespace {

bool IsWebAddress(const std::string& location) {
  const std::string head = common::LowerAZ(location.substr(0, 8));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// "C:\" and other folder names: nothing there to read as a movie.
bool NamesFolder(const std::string& location) {
  return location.empty() || location.back() == '\\' || location.back() == '/';
}

}  // namespace

MovieControl::MovieControl(Control* parent) : Control(parent, Kind::Movie), player_(std::make_unique<swf::Player>()) {
  // Queued, not raised: the engine is mid-tick when a movie sends one.
  player_->onFSCommand = [this](const std::string& command, const std::string& args) {
    pending_.emplace_back(command, args);
  };
  ApplySettings();
}

// The window (and the sound output it runs) goes while the player is still here.
MovieControl::~MovieControl() { DestroyHandle(); }

void MovieControl::ApplySettings() {
  player_->SetQuality(quality_);
  player_->SetScaleMode(scaleMode_);
  player_->SetBackgroundColor(background_);
}

void MovieControl::Unload() {
  running_ = false;
  pending_.clear();
  player_->Unload();
  UpdateFrameTimer();
  Invalidate();
}

void MovieControl::SetMovie(const std::string& location) {
  movie_ = location;
  Unload();
  lastError_.clear();
  if (NamesFolder(location)) {
    lastError_ = "'" + location + "' holds no movie";
    return;
  }
  try {
    std::string bytes = IsWebAddress(location) ? platform::Get().Files().DownloadUrl(location)
                                               : platform::Get().Files().ReadFileBytes(location);
    player_->Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  } catch (const std::exception& e) {
    // The programs look at no result of the control; the reason stays here.
    player_->Unload();
    lastError_ = e.what();
    if (lastError_.empty()) lastError_ = "'" + location + "' is not a movie";
    return;
  }
  ApplySettings();
  if (PlayOn) running_ = true;
  UpdateFrameTimer();
  Invalidate();
}

void MovieControl::Play() {
  if (!player_->IsLoaded()) return;
  player_->Play();
  running_ = true;
  UpdateFrameTimer();
}

void MovieControl::SetQuality2(const std::string& q) {
  if (q == quality_) return;
  quality_ = q;
  player_->SetQuality(q);
  if (player_->NeedsRender()) Invalidate();
}

void MovieControl::SetScaleMode(int mode) {
  if (mode == scaleMode_) return;
  scaleMode_ = mode;
  player_->SetScaleMode(mode);
  if (player_->NeedsRender()) Invalidate();
}

void MovieControl::SetBackgroundColor(std::int32_t rgb) {
  if (rgb == background_) return;
  background_ = rgb;
  player_->SetBackgroundColor(rgb);
  if (player_->NeedsRender()) Invalidate();
}

bool MovieControl::IsLoaded() const { return player_->IsLoaded(); }

bool MovieControl::IsPlaying() const { return running_ && player_->IsPlaying(); }

int MovieControl::CurrentFrame() const { return player_->CurrentFrame(); }

double MovieControl::FrameRate() const { return player_->IsLoaded() ? player_->FrameRate() : 0; }

bool MovieControl::NeedsRender() const { return player_->NeedsRender(); }

void MovieControl::UpdateFrameTimer() {
  if (!running_ || !player_->IsLoaded()) {
    if (frameTimer_) frameTimer_->SetEnabled(false);
    return;
  }
  if (!frameTimer_) {
    frameTimer_ = std::make_unique<Timer>(OwnerForm());
    frameTimer_->SetEnabled(false);
    frameTimer_->Name = Name + "FrameTimer";
    frameTimer_->OnTimer = [this] { Tick(); };
  }
  double ms = 1000.0 / player_->FrameRate();
  frameTimer_->SetInterval(static_cast<unsigned>(std::clamp(std::lround(ms), 1L, 0x7FFFFFFFL)));
  frameTimer_->SetEnabled(true);
}

bool MovieControl::Tick() {
  // A root timeline stopped by its own script still ticks: its clips may play on.
  if (!running_ || !player_->IsLoaded()) return false;
  try {
    player_->Advance();
  } catch (const std::exception& e) {
    // Nothing a movie does should get here; if it does, the movie goes.
    pending_.clear();
    Unload();
    lastError_ = e.what();
    return true;
  }
  bool changed = player_->NeedsRender();
  if (changed) Invalidate();
  DispatchCommands();
  return changed;
}

void MovieControl::DispatchCommands() {
  // Taken out first: a handler may pump messages (and tick again) or load another movie.
  auto commands = std::move(pending_);
  pending_.clear();
  for (const auto& pending : commands) {
    auto handler = OnFSCommand;
    if (handler) App().Guard([&] { handler(pending.first, pending.second); });
  }
}

void MovieControl::Render(std::uint32_t* pixels, int width, int height, int stride) {
  swf::raster::Canvas canvas(pixels, width, height, stride);
  player_->Render(canvas);
}

void MovieControl::MouseMove(int x, int y) {
  if (player_->IsLoaded()) player_->MouseMove(x, y);
}

void MovieControl::MouseDown(int x, int y) {
  if (player_->IsLoaded()) player_->MouseDown(x, y);
}

void MovieControl::MouseUp(int x, int y) {
  if (player_->IsLoaded()) player_->MouseUp(x, y);
}

void MovieControl::KeyDown(int key) {
  if (player_->IsLoaded()) player_->KeyDown(key);
}

}  // namespace ui
