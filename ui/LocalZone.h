#pragma once
// The system's local time zone, for the movies' Date.

namespace ui {

// Minutes local time runs ahead of UTC at the instant `utcMs` (milliseconds
// since 1970), summer time included. Instants the C runtime cannot place
// (before 1970 on Windows, far future) take the offset of the nearest one
// it can.
double LocalZoneOffsetMinutes(double utcMs);

}  // namespace ui
