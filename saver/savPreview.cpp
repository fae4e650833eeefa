// The small preview inside the Display Properties: the movie in a child of
// their preview window, Preview.bmp, or a bouncing icon, until that window
// is no longer visible.
#include "saver/savPreview.h"

#include "common/DataFile.h"
#include "common/SideFiles.h"
#include "platform/Platform.h"
#include "saver/savGlobal.h"
#include "saver/savInit.h"
#include "saver/savMain.h"
#include "ui/Application.h"
#include "ui/Drawing.h"
#include "ui/MovieControl.h"

namespace saver {

namespace {
// The window belongs to another process and may change state at any time; a
// short pause per pass keeps the waits from taking a whole core.
constexpr std::uint32_t kIdlePause = 10;

bool PreviewVisible(platform::WindowHandle w) { return platform::Get().Desktop().IsWindowVisible(w); }

void Pump() { ui::App().ProcessMessages(); }

// Until the window shows; false when it does not exist (any more).
bool WaitUntilVisible(platform::WindowHandle w) {
  auto& p = platform::Get();
  while (!PreviewVisible(w)) {
    if (!p.Desktop().GetWindowRect(w)) return false;
    Pump();
    p.Sync().Sleep(kIdlePause);
  }
  return true;
}

void RunMoviePreview(platform::WindowHandle w, const PreviewSize& size, const std::string& folder,
                     const std::string& fallbackMovie) {
  auto& p = platform::Get();
  auto preview = std::make_unique<MoviePreview>(w, size, folder, fallbackMovie);
  while (PreviewVisible(w)) {
    Pump();
    p.Sync().Sleep(kIdlePause);
  }
  // The movie goes first, then its container; neither may keep the program from ending.
  try {
    preview->movie.reset();
  } catch (...) {
  }
  try {
    preview.reset();
  } catch (...) {
  }
}
}  // namespace

MoviePreview::MoviePreview(platform::WindowHandle w, const PreviewSize& size, const std::string& folder,
                           const std::string& fallbackMovie)
    : container(nullptr) {
  container.Name = "PreviewContainer";
  container.SetParentWindow(w);
  container.SetColor(ui::clBlack);
  container.SetBounds(0, 0, size.width, size.height);
  movie = std::make_unique<ui::MovieControl>(&container);
  movie->Name = "PreviewMovie";
  movie->SetBounds(0, 0, size.width, size.height);
  container.Handle();
  movie->Handle();
  movie->SetScaleMode(0);
  const std::string file = folder + common::kMovieFile;
  if (platform::Get().Files().FileExists(file))
    movie->SetMovie(file);
  else if (!fallbackMovie.empty())
    movie->SetMovie(fallbackMovie);
}

MoviePreview::~MoviePreview() = default;

PreviewSize MeasurePreview(platform::WindowHandle w) {
  auto r = platform::Get().Desktop().GetWindowRect(w);
  if (!r) return {};
  return {r->right - r->left + 1, r->bottom - r->top + 1};
}

void IconBounce::Step(const PreviewSize& s) {
  if (x == 0 || x == s.width - 33) dx = -dx;
  if (y == 0 || y == s.height - 33) dy = -dy;
  x += dx;
  y += dy;
}

IconBounce IconBounce::Start(const PreviewSize& s) { return IconBounce{s.width / 2 - 16, s.height / 2 - 16, 1, 1}; }

void RunPreview() {
  auto& p = platform::Get();
  const platform::WindowHandle w = ArgWindow;
  if (!WaitUntilVisible(w)) return;
  const PreviewSize size = MeasurePreview(w);
  if (size.width <= 0 || size.height <= 0) return;

  const std::string folder = ReadSaverIni(SaverIniName()).Path;
  std::optional<common::PreviewData> data = common::LoadPreview(p.Files(), folder);
  if (data && data->PreviewMovie) {
    RunMoviePreview(w, size, folder, data->FallbackMovie);
    return;
  }

  ui::Drawing& g = ui::GetDrawing();
  std::unique_ptr<ui::WindowDC> dc = g.GetWindowDC(w);
  if (!dc) return;
  std::unique_ptr<ui::Bitmap> background = g.NewBitmap(size.width, size.height);
  std::unique_ptr<ui::Bitmap> offscreen = g.NewBitmap(size.width, size.height);
  IconBounce icon = IconBounce::Start(size);

  const std::string picture = folder + common::kPreviewBitmapFile;
  if (p.Files().FileExists(picture)) {
    // The picture at its own size from the top-left corner; where a smaller
    // one ends the window shows black rather than whatever it held.
    std::unique_ptr<ui::Bitmap> loaded = g.LoadBitmap(picture);
    g.Copy(*loaded, *offscreen, size.width, size.height);
    while (PreviewVisible(w)) {
      Pump();
      g.CopyToWindow(*offscreen, *dc, size.width, size.height);
      p.Sync().Sleep(20);
    }
    return;
  }

  const std::string iconFile = folder + SaverIconName();
  std::unique_ptr<ui::IconImage> image;
  std::uint32_t pause = 10;
  if (p.Files().FileExists(iconFile)) {
    image = g.LoadIcon(iconFile);
    ui::App().SetIcon(iconFile);
    pause = 20;
  } else {
    image = g.ProgramIcon();
  }
  while (PreviewVisible(w)) {
    g.Copy(*background, *offscreen, size.width, size.height);
    g.DrawIcon(*image, *offscreen, icon.x, icon.y);
    g.CopyToWindow(*offscreen, *dc, size.width, size.height);
    p.Sync().Sleep(pause);
    Pump();
    icon.Step(size);
  }
}

}  // namespace saver
