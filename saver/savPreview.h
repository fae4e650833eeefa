#pragma once
// The preview in the Display Properties' small monitor picture.
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "ui/Control.h"
#include "ui/MovieControl.h"

namespace saver {

// The preview window's outer rectangle, one more than its width and height.
struct PreviewSize {
  int width = 0, height = 0;
};
// Zero when the handle names no window.
PreviewSize MeasurePreview(platform::WindowHandle w);

// The bouncing icon's corner and direction.
struct IconBounce {
  int x = 0, y = 0, dx = 1, dy = 1;
  static IconBounce Start(const PreviewSize& s);
  // Turns at the edges, then moves one pixel diagonally.
  void Step(const PreviewSize& s);
};

// The movie kind: the movie control in a container that is a child of the
// preview window, both the window's size. The movie is the package's
// Movie.swf, else the fall-back address, else none.
struct MoviePreview {
  MoviePreview(platform::WindowHandle w, const PreviewSize& size, const std::string& folder,
               const std::string& fallbackMovie);
  ~MoviePreview();
  ui::Panel container;
  std::unique_ptr<ui::MovieControl> movie;
};

}  // namespace saver
