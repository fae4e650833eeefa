#pragma once
// Playback state of the full-screen saver: one set per process, shared by
// the window's handlers.
#include <cstdint>
#include <string>

#include "common/SideFiles.h"

namespace saver {

extern std::string MoviePath;
extern std::string MovieSource;
extern std::string BannerText;
extern std::string F12Address;
extern std::string WebLinkTarget;
extern bool InteractiveMovie;
extern bool HideCursor;
extern int SoundMode;
extern bool PathPresent;
extern bool PathStartsAtOnce;
extern bool PathRepeats;
extern bool PathRunning;
extern int PathStep;
extern bool PathStepDone;
extern int PathPointX, PathPointY, PathHoldTicks;
extern int DisplayMode;
extern int ReturnWidth, ReturnHeight, ColourDepth;
extern int ScreenWidth, ScreenHeight;
extern bool InputBusy;
extern bool ActivatedOnce;
extern int LastMouseX, LastMouseY;
// Master volume remembered when a window was created.
extern int SavedVolume;

// Back to the state of a fresh process (tests run many windows in one).
void ResetPlaybackState();

// The cursor's display count is driven to an exact state: hidden -1, shown 0.
void HideCursorExact();
void ShowCursorExact();

// The saver INI of the running program (its file name less four characters, plus ".ini").
std::string SaverIniName();
std::string SaverIconName();
// Section Data of the saver INI, opened by bare name through the profile functions.
common::SaverIni ReadSaverIni(const std::string& iniName);
// Writes Volume as decimal text; throws common::FileError
// "Unable to write to <iniName>" when the write fails.
void WriteSaverVolume(const std::string& iniName, std::int32_t volume);

}  // namespace saver
