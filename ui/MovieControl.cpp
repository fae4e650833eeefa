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
#include "ui/LocalZone.h"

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
  player_->zoneOffsetMinutes = LocalZoneOffsetMinutes;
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
  partial_ = false;
  Invalidate();
}

void MovieControl::SetMovie(const std::string& location) {
  movie_ = location;
  download_.reset();  // a fetch still running is left to end alone
  if (downloadTimer_) downloadTimer_->SetEnabled(false);
  Unload();
  lastError_.clear();
  if (NamesFolder(location)) {
    lastError_ = "'" + location + "' holds no movie";
    return;
  }
  SetFileFolder(location);
  std::string bytes;
  try {
    if (IsWebAddress(location)) {
      auto d = platform::Get().Files().StartDownload(location);
      if (!d->Finished()) {
        // Polled from the message loop, so the window keeps answering.
        download_ = std::move(d);
        if (!downloadTimer_) {
          downloadTimer_ = std::make_unique<Timer>(OwnerForm());
          downloadTimer_->SetEnabled(false);
          downloadTimer_->Name = Name + "DownloadTimer";
          downloadTimer_->SetInterval(50);
          downloadTimer_->OnTimer = [this] { DownloadDue(); };
        }
        downloadTimer_->SetEnabled(true);
        return;
      }
      bytes = d->Take();
    } else {
      bytes = platform::Get().Files().ReadFileBytes(location);
    }
  } catch (const std::exception& e) {
    // The programs look at no result of the control; the reason stays here.
    lastError_ = e.what();
    if (lastError_.empty()) lastError_ = "'" + location + "' is not a movie";
    return;
  }
  LoadBytes(bytes);
}

// Files the movie loads (Sound.loadSound) are read from beside a movie on
// disk; a movie from the web loads none.
void MovieControl::SetFileFolder(const std::string& location) {
  if (IsWebAddress(location)) {
    player_->SetFileReader(nullptr);
    return;
  }
  const auto cut = location.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? std::string() : location.substr(0, cut + 1);
  player_->SetFileReader([folder](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
    // The player hands over only paths that stay in the folder.
    std::string name = folder + path;
    std::replace(name.begin() + static_cast<std::ptrdiff_t>(folder.size()), name.end(), '/', '\\');
    try {
      std::string bytes = platform::Get().Files().ReadFileBytes(name);
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  });
}

// The player hands over only names that stay in the folder.
void MovieControl::SetSharedObjectFolder(const std::string& folder) {
  if (folder.empty()) {
    player_->SetSharedObjectStore({});
    return;
  }
  std::string base = folder;
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  auto pathOf = [base](const std::string& name) {
    std::string path = base + name;
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(base.size()), path.end(), '/', '\\');
    return path;
  };
  swf::Player::SharedObjectStore store;
  store.read = [pathOf](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    try {
      auto& files = platform::Get().Files();
      const std::string path = pathOf(name);
      if (!files.FileExists(path)) return std::nullopt;
      std::string bytes = files.ReadFileBytes(path);
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  };
  store.write = [pathOf](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    try {
      auto& files = platform::Get().Files();
      const std::string path = pathOf(name);
      if (!files.CreateFolder(path.substr(0, path.find_last_of('\\')))) return false;
      files.WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  };
  player_->SetSharedObjectStore(std::move(store));
}

void MovieControl::DownloadDue() {
  if (!download_ || !download_->Finished()) return;
  auto d = std::move(download_);
  downloadTimer_->SetEnabled(false);
  std::string bytes;
  try {
    bytes = d->Take();
  } catch (const std::exception& e) {
    lastError_ = e.what();
    if (lastError_.empty()) lastError_ = "'" + movie_ + "' is not a movie";
    return;
  }
  LoadBytes(bytes);
}

void MovieControl::LoadBytes(const std::string& bytes) {
  try {
    player_->Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  } catch (const std::exception& e) {
    player_->Unload();
    lastError_ = e.what();
    if (lastError_.empty()) lastError_ = "'" + movie_ + "' is not a movie";
    return;
  }
  ApplySettings();
  if (PlayOn) running_ = true;
  started_ = Now();
  pacer_.Start(started_, 1000.0 / player_->FrameRate());
  UpdateFrameTimer();
  partial_ = false;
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
  partial_ = false;
  if (player_->NeedsRender()) Invalidate();
}

void MovieControl::SetScaleMode(int mode) {
  if (mode == scaleMode_) return;
  scaleMode_ = mode;
  player_->SetScaleMode(mode);
  partial_ = false;
  if (player_->NeedsRender()) Invalidate();
}

void MovieControl::SetBackgroundColor(std::int32_t rgb) {
  if (rgb == background_) return;
  background_ = rgb;
  player_->SetBackgroundColor(rgb);
  partial_ = false;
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
    frameTimer_->OnTimer = [this] { FrameDue(); };
  }
  double ms = 1000.0 / player_->FrameRate();
  frameTimer_->SetInterval(static_cast<unsigned>(std::clamp(std::lround(ms), 1L, 0x7FFFFFFFL)));
  frameTimer_->SetEnabled(true);
}

bool MovieControl::Tick() { return TickAt(-1); }

double MovieControl::ElapsedMs() { return Now() - started_; }

void MovieControl::FrameDue() {
  if (!running_ || !player_->IsLoaded()) return;
  pacer_.SetPeriod(1000.0 / player_->FrameRate());
  if (pacer_.Due(Now())) {
    TickAt(ElapsedMs());
    if (!frameTimer_ || !running_ || !player_->IsLoaded()) return;  // the movie went
  }
  // Set again each time for what is left: the timer only says when to look.
  frameTimer_->SetInterval(static_cast<unsigned>(std::clamp(std::ceil(pacer_.WaitMs(Now())), 1.0, 60000.0)));
}

bool MovieControl::TickAt(double elapsedMs) {
  // A root timeline stopped by its own script still ticks: its clips may play on.
  if (!running_ || !player_->IsLoaded()) return false;
  try {
    player_->Advance(elapsedMs);
  } catch (const std::exception& e) {
    // Nothing a movie does should get here; if it does, the movie goes.
    pending_.clear();
    Unload();
    lastError_ = e.what();
    return true;
  }
  bool changed = ShowChanges();
  DispatchCommands();
  return changed;
}

bool MovieControl::ShowChanges() {
  if (drawnW_ <= 0 || drawnH_ <= 0) {
    // Nothing drawn yet: the first picture is drawn whole anyway.
    if (!player_->NeedsRender()) return false;
    partial_ = false;
    Invalidate();
    return true;
  }
  const auto& rects = player_->PendingDamage(drawnW_, drawnH_);
  if (rects.empty()) return false;  // nothing to draw, nothing to copy
  if (!partial_) damage_.clear();
  for (const auto& r : rects) damage_.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
  partial_ = true;
  Invalidate();
  return true;
}

std::optional<std::vector<Rect>> MovieControl::TakeDamage() {
  if (!partial_) return std::nullopt;
  partial_ = false;
  return std::move(damage_);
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
  drawnW_ = canvas.Width();
  drawnH_ = canvas.Height();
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

void MovieControl::KeyDown(int key, int character) {
  if (!player_->IsLoaded()) return;
  player_->KeyDown(key, character);
  AfterInput();
}

void MovieControl::KeyUp(int key) {
  if (!player_->IsLoaded()) return;
  player_->KeyUp(key);
  AfterInput();
}

void MovieControl::MouseWheel(int lines) {
  if (!player_->IsLoaded()) return;
  player_->MouseWheel(lines);
  AfterInput();
}

void MovieControl::KeyChar(int character) {
  if (!player_->IsLoaded()) return;
  player_->KeyChar(character);
  AfterInput();
}

bool MovieControl::OverButton() const { return player_->IsLoaded() && player_->OverButton(); }

}  // namespace ui
