/*
 * Switches to a full-screen display mode of the given size at ColourDepth bits, first remembering
 * the current screen size in ReturnWidth and ReturnHeight; all other fields come from enumerated
 * mode 0.
 */
#include "platform/Platform.h"
#include "saver/savGlobal.h"
#include "saver/savRun.h"

namespace saver {

void SetDisplayMode(int width, int height) {
  auto& p = platform::Get();
  ReturnWidth = p.Desktop().GetSystemMetrics(platform::sm::CxScreen);
  ReturnHeight = p.Desktop().GetSystemMetrics(platform::sm::CyScreen);
  platform::DisplayMode mode;
  p.Display().EnumDisplayMode(0, mode);
  mode.bitsPerPel = static_cast<std::uint32_t>(ColourDepth);
  mode.width = static_cast<std::uint32_t>(width);
  mode.height = static_cast<std::uint32_t>(height);
  p.Display().ChangeDisplaySettingsFullscreen(mode);
}

}  // namespace saver
