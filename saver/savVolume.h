#pragma once
// The master playback volume of mixer device 0.

namespace saver {

// Volume of the master line's first usable volume control (left channel);
// 0 without a mixer device, -1 when the line has no usable volume control.
int GetMasterVolume();
// Sets the master volume on every channel and takes the line out of mute.
void SetMasterVolume(int volume);

}  // namespace saver
