#pragma once
#include <memory>

#include "ui/Drawing.h"

namespace ui::win32 {

// Drawing through GDI: compatible bitmaps, icons and window device contexts.
std::unique_ptr<Drawing> CreateDrawing();

}  // namespace ui::win32
