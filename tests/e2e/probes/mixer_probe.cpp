// Runs the saver's master-volume operations on the real mixer and prints
// what it saw, one "key value" a line, for the end-to-end test.
#include <cstdio>
#include <vector>

#include "platform/win32/Win32Services.h"
#include "saver/savVolume.h"

int main() {
  platform::win32::Win32Services p;
  platform::Install(&p);
  std::printf("devices %d\n", p.Mixer().MixerDeviceCount());
  std::printf("initial %d\n", saver::GetMasterVolume());
  // Mute the line first: setting the volume must take it out of mute.
  for (const auto& c : p.Mixer().MasterLineControls())
    if (c.kind == platform::MixerControl::Kind::Mute)
      std::printf("mute-set %d\n", p.Mixer().SetMixerControl(c.id, std::vector<std::uint32_t>(c.values.size() > 1 ? c.values.size() : 1, 1)) ? 1 : 0);
  saver::SetMasterVolume(12345);
  std::printf("after-set %d\n", saver::GetMasterVolume());
  saver::SetMasterVolume(54321);
  std::printf("after-second-set %d\n", saver::GetMasterVolume());
  bool muted = false;
  for (const auto& c : p.Mixer().MasterLineControls())
    if (c.kind == platform::MixerControl::Kind::Mute && !c.values.empty()) muted = c.values[0] != 0;
  std::printf("muted %d\n", muted ? 1 : 0);
  return 0;
}
