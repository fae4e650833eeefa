/*
 * Reads and writes the master line's volume through the platform mixer, using the first usable
 * control of each kind. A control is unusable if it is of another kind, has multiple items, or is
 * a disabled volume control.
 */
#include "saver/savVolume.h"

#include "platform/Platform.h"

namespace saver {

namespace {
using Kind = platform::MixerControl::Kind;

bool Usable(const platform::MixerControl& c) {
  if (c.kind == Kind::Other || c.multiple) return false;
  return !(c.kind == Kind::Volume && c.disabled);
}
}  // namespace

int GetMasterVolume() {
  auto& p = platform::Get();
  // Without a mixer device the saved volume is 0, and SetMasterVolume returns early too.
  if (p.Mixer().MixerDeviceCount() <= 0) return 0;
  for (const auto& c : p.Mixer().MasterLineControls())
    if (Usable(c) && c.kind == Kind::Volume && !c.values.empty()) return static_cast<int>(c.values[0]);
  return -1;
}

void SetMasterVolume(int volume) {
  auto& p = platform::Get();
  if (p.Mixer().MixerDeviceCount() <= 0) return;
  bool volumeDone = false, muteDone = false;
  for (const auto& c : p.Mixer().MasterLineControls()) {
    if (volumeDone && muteDone) break;
    if (!Usable(c)) continue;
    if (c.kind == Kind::Volume && !volumeDone) {
      // Written as given, on the left and right channel alike.
      std::size_t channels = c.uniform ? 1 : (c.values.size() > 1 ? c.values.size() : 2);
      p.Mixer().SetMixerControl(c.id, std::vector<std::uint32_t>(channels, static_cast<std::uint32_t>(volume)));
      volumeDone = true;
    } else if (c.kind == Kind::Mute && !muteDone) {
      std::size_t channels = c.uniform || c.values.size() <= 1 ? 1 : c.values.size();
      // Writing 0 to each channel of the first mute control takes the line out of mute.
      p.Mixer().SetMixerControl(c.id, std::vector<std::uint32_t>(channels, 0));
      muteDone = true;
    }
  }
}

}  // namespace saver
