#pragma once
#include <memory>

#include "platform/win32/WinApi.h"
#include "ui/Backend.h"

namespace ui {
class MovieControl;
}

namespace ui::win32 {

// Child window that shows the movie control's picture.
std::unique_ptr<ControlPeer> CreateMoviePeer(MovieControl& control, HWND parent);

}  // namespace ui::win32
