#include "saver/savGlobal.h"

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

void HideCursorExact() {
  auto& p = platform::Get();
  int count = p.ShowCursor(true);
  while (count < 0) count = p.ShowCursor(true);
  count = p.ShowCursor(false);
  while (count >= 0) count = p.ShowCursor(false);
}

void ShowCursorExact() {
  auto& p = platform::Get();
  int count = p.ShowCursor(false);
  while (count >= 0) count = p.ShowCursor(false);
  count = p.ShowCursor(true);
  while (count < 0) count = p.ShowCursor(true);
}

}  // namespace saver
