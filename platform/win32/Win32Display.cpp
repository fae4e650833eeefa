// Display modes through the wide functions.
#include "platform/win32/WinApi.h"

#include <cstring>

#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

// The whole record with its panning fields: the 156-byte form of the ANSI
// record, 220 bytes in its wide form (the two names are twice as long).
constexpr WORD kDevModeSize = sizeof(DEVMODEW);
static_assert(sizeof(DEVMODEW) == 220 && sizeof(DEVMODEA) == 156);

class Win32Display : public platform::Display {
 public:
  int ColourDepth() override {
    HDC dc = ::GetDC(nullptr);
    int bits = ::GetDeviceCaps(dc, BITSPIXEL);
    ::ReleaseDC(nullptr, dc);
    return bits;
  }

  bool EnumDisplayMode(std::uint32_t index, DisplayMode& mode) override {
    DEVMODEW dm{};
    dm.dmSize = kDevModeSize;
    if (!::EnumDisplaySettingsW(nullptr, index, &dm)) return false;
    mode.bitsPerPel = dm.dmBitsPerPel;
    mode.width = dm.dmPelsWidth;
    mode.height = dm.dmPelsHeight;
    mode.fields = dm.dmFields;
    mode.frequency = dm.dmDisplayFrequency;
    mode.flags = dm.dmDisplayFlags;
    mode.raw.assign(reinterpret_cast<const std::uint8_t*>(&dm),
                    reinterpret_cast<const std::uint8_t*>(&dm) + kDevModeSize);
    return true;
  }

  int ChangeDisplaySettingsFullscreen(const DisplayMode& mode) override {
    DEVMODEW dm{};
    if (mode.raw.size() == kDevModeSize) std::memcpy(&dm, mode.raw.data(), kDevModeSize);
    dm.dmSize = kDevModeSize;
    dm.dmBitsPerPel = mode.bitsPerPel;
    dm.dmPelsWidth = mode.width;
    dm.dmPelsHeight = mode.height;
    return ::ChangeDisplaySettingsW(&dm, CDS_FULLSCREEN);
  }
};

}  // namespace

std::unique_ptr<platform::Display> MakeDisplay() { return std::make_unique<Win32Display>(); }

}  // namespace platform::win32
