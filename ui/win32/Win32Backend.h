#pragma once
#include <memory>

#include "ui/Backend.h"

namespace ui::win32 {

// The window backend on the real API.
std::unique_ptr<Backend> CreateBackend();

}  // namespace ui::win32
