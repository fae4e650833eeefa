/*
 * Defines the full-screen saver's process-wide playback state, which ResetPlaybackState returns to
 * its starting values. It also holds helpers that drive the cursor display count to an exact
 * value, and that read and write the saver INI named after the running module.
 */
#include "saver/savGlobal.h"

#include "common/Errors.h"
#include "common/Text.h"
#include "platform/Platform.h"

namespace saver {

std::string MoviePath, MovieSource, BannerText, F12Address, WebLinkTarget;
bool InteractiveMovie = false, HideCursor = false;
int SoundMode = 0;
bool PathPresent = false, PathStartsAtOnce = false, PathRepeats = false, PathRunning = false;
int PathStep = 0;
bool PathStepDone = false;
int PathPointX = 0, PathPointY = 0, PathHoldTicks = 0;
int DisplayMode = 0;
int ReturnWidth = 0, ReturnHeight = 0, ColourDepth = 0;
int ScreenWidth = 0, ScreenHeight = 0;
bool InputBusy = false, ActivatedOnce = false;
int LastMouseX = 0, LastMouseY = 0;
int SavedVolume = 0;

// Each value here must match its definition's initialiser above; a variable added there needs a
// line here too.
void ResetPlaybackState() {
  MoviePath.clear();
  MovieSource.clear();
  BannerText.clear();
  F12Address.clear();
  WebLinkTarget.clear();
  InteractiveMovie = HideCursor = false;
  SoundMode = 0;
  PathPresent = PathStartsAtOnce = PathRepeats = PathRunning = false;
  PathStep = 0;
  PathStepDone = false;
  PathPointX = PathPointY = PathHoldTicks = 0;
  DisplayMode = 0;
  ReturnWidth = ReturnHeight = ColourDepth = 0;
  ScreenWidth = ScreenHeight = 0;
  InputBusy = ActivatedOnce = false;
  LastMouseX = LastMouseY = 0;
  SavedVolume = 0;
}

// ShowCursor returns the new display count. Raising the count to 0 or above, then lowering it
// until it drops below 0, always ends at -1. For example, from -3 it rises through -2 and -1 to 0,
// and then one call brings it to -1.
void HideCursorExact() {
  auto& p = platform::Get();
  int count = p.Desktop().ShowCursor(true);
  while (count < 0) count = p.Desktop().ShowCursor(true);
  count = p.Desktop().ShowCursor(false);
  while (count >= 0) count = p.Desktop().ShowCursor(false);
}

// The mirror image ends at exactly 0; for example, from 2 it falls to -1, then one call brings it
// back to 0.
void ShowCursorExact() {
  auto& p = platform::Get();
  int count = p.Desktop().ShowCursor(false);
  while (count >= 0) count = p.Desktop().ShowCursor(false);
  count = p.Desktop().ShowCursor(true);
  while (count < 0) count = p.Desktop().ShowCursor(true);
}

std::string SaverIniName() { return common::SaverIniName(platform::Get().SystemInfo().ModuleFileName()); }
std::string SaverIconName() { return common::SaverIconName(platform::Get().SystemInfo().ModuleFileName()); }

// Both keys are read as text with an empty default, and SaverIniFromValues turns them into Path
// and Volume.
common::SaverIni ReadSaverIni(const std::string& iniName) {
  auto& profile = platform::Get().Profile();
  return common::SaverIniFromValues(
      profile.ReadProfileString(iniName, common::kSaverIniSection, common::kSaverIniPathKey, ""),
      profile.ReadProfileString(iniName, common::kSaverIniSection, common::kSaverIniVolumeKey, ""));
}

void WriteSaverVolume(const std::string& iniName, std::int32_t volume) {
  if (!platform::Get().Profile().WriteProfileString(iniName, common::kSaverIniSection, common::kSaverIniVolumeKey,
                                                    std::to_string(volume)))
    throw common::FileError(common::Format1("Unable to write to %s", iniName));
}

}  // namespace saver
