#pragma once
// The wizard's built-in pictures, drawn at start: the blue strip behind the
// page picture and the default page picture.
#include "ui/StdCtrls.h"

namespace setup {

inline constexpr int kStripWidth = 106, kStripHeight = 180;
inline constexpr int kEmblemWidth = 100, kEmblemHeight = 175;

// Blue, darker at the top, with a soft light band.
ui::Picture StripPicture();
// A computer with monitor, disks and a network link on the strip's blue
// (drawn for the place 3,3 inside the strip, so the two meet seamlessly).
ui::Picture EmblemPicture();

}  // namespace setup
