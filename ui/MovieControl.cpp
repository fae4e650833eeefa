#include "ui/MovieControl.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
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

// A font file of the system's Fonts folder for a face the movie names:
// the face and style asked, else its regular file, else any TrueType font.
std::vector<std::uint8_t> SystemFont(const std::string& face, bool bold, bool italic) {
  struct Family {
    const char* names[3];
    const char* files[4];  // regular, bold, italic, bold italic
  };
  static const Family families[] = {
      {{"_serif", "times new roman", "times"}, {"times.ttf", "timesbd.ttf", "timesi.ttf", "timesbi.ttf"}},
      {{"_typewriter", "courier new", "courier"}, {"cour.ttf", "courbd.ttf", "couri.ttf", "courbi.ttf"}},
      {{"verdana", "", ""}, {"verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"}},
      {{"tahoma", "", ""}, {"tahoma.ttf", "tahomabd.ttf", "tahoma.ttf", "tahomabd.ttf"}},
      {{"georgia", "", ""}, {"georgia.ttf", "georgiab.ttf", "georgiai.ttf", "georgiaz.ttf"}},
      {{"_sans", "arial", "helvetica"}, {"arial.ttf", "arialbd.ttf", "ariali.ttf", "arialbi.ttf"}},
  };
  const std::string name = common::LowerAZ(face);
  const Family* family = &families[std::size(families) - 1];
  for (const Family& f : families)
    for (const char* n : f.names)
      if (*n && name == n) family = &f;
  try {
    auto& files = platform::Get().Files();
    const std::string folder = platform::Get().SystemInfo().WindowsFolder() + "\\Fonts\\";
    std::vector<std::string> tries = {family->files[(bold ? 1 : 0) + (italic ? 2 : 0)], family->files[0], "arial.ttf",
                                      "tahoma.ttf"};
    for (const std::string& file : files.ListFiles(folder.substr(0, folder.size() - 1)))
      if (common::LowerAZ(file).ends_with(".ttf")) tries.push_back(file);
    for (const std::string& file : tries) {
      if (!files.FileExists(folder + file)) continue;
      std::string bytes = files.ReadFileBytes(folder + file);
      if (!bytes.empty()) return {bytes.begin(), bytes.end()};
    }
  } catch (const std::exception&) {
    // No font: text without embedded outlines stays undrawn.
  }
  return {};
}

}  // namespace

MovieControl::MovieControl(Control* parent) : Control(parent, Kind::Movie), player_(std::make_unique<swf::Player>()) {
  // Queued, not raised: the engine is mid-tick when a movie sends one.
  player_->onFSCommand = [this](const std::string& command, const std::string& args) {
    pending_.emplace_back(command, args);
  };
  player_->SetDeviceFontLoader(SystemFont);
  ApplySettings();
}

MovieControl::~MovieControl() = default;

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

void MovieControl::AfterInput() {
  if (player_->NeedsRender()) Invalidate();
  DispatchCommands();
}

void MovieControl::MouseMove(int x, int y) {
  if (!player_->IsLoaded()) return;
  player_->MouseMove(x, y);
  AfterInput();
}

void MovieControl::MouseDown(int x, int y) {
  if (!player_->IsLoaded()) return;
  player_->MouseDown(x, y);
  AfterInput();
}

void MovieControl::MouseUp(int x, int y) {
  if (!player_->IsLoaded()) return;
  player_->MouseUp(x, y);
  AfterInput();
}

void MovieControl::KeyDown(int key) {
  if (!player_->IsLoaded()) return;
  player_->KeyDown(key);
  AfterInput();
}

void MovieControl::KeyChar(int character) {
  if (!player_->IsLoaded()) return;
  player_->KeyChar(character);
  AfterInput();
}

bool MovieControl::OverButton() const { return player_->IsLoaded() && player_->OverButton(); }

}  // namespace ui
