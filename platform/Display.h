#pragma once
// Display modes.
#include <cstdint>
#include <vector>

namespace platform {

// The fields of the system's 156-byte device-mode record that the display
// switch touches; the rest travels opaquely in `raw`.
struct DisplayMode {
  std::uint32_t bitsPerPel = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fields = 0;
  std::uint32_t frequency = 0;
  std::uint32_t flags = 0;
  std::vector<std::uint8_t> raw;  // the whole record as the system gave it
};

class Display {
 public:
  virtual ~Display() = default;
  // Bits per pixel of the screen now.
  virtual int ColourDepth() = 0;
  // Mode number `index` of the current display's list; false when there is none.
  virtual bool EnumDisplayMode(std::uint32_t index, DisplayMode& mode) = 0;
  // A temporary change for a full-screen program; the system's result code.
  virtual int ChangeDisplaySettingsFullscreen(const DisplayMode& mode) = 0;
};

}  // namespace platform
