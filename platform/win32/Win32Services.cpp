/*
 * Builds every service once through its own factory and keeps them for the life of the
 * Win32Services object, in declaration order.
 */
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

Win32Services::Win32Services()
    : files_(MakeFiles()),
      profile_(MakeProfile()),
      registry_(MakeRegistry()),
      shell_(MakeShell()),
      desktop_(MakeDesktop()),
      display_(MakeDisplay()),
      sync_(MakeSync()),
      systemInfo_(MakeSystemInfo()),
      libraries_(MakeLibraries()),
      mixer_(MakeMixer()),
      dialogs_(MakeDialogs()) {}

Win32Services::~Win32Services() = default;

}  // namespace platform::win32
