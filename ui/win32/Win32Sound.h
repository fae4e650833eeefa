#pragma once
// The movie's sound on Windows: the waveform output fed from a thread of
// its own, and MP3 through the system's audio compression manager.
#include <memory>

namespace swf {
class Player;
}

namespace ui::win32 {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
};

// Attaches an output to the player; null (the player plays silent) when
// the system has no working device. The output detaches itself when destroyed.
std::unique_ptr<SoundOutput> StartSoundOutput(swf::Player& player);

}  // namespace ui::win32
