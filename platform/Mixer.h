#pragma once
// The master line of mixer device 0.
#include <cstdint>
#include <vector>

namespace platform {

// A control of the master line, as the mixer lists them.
struct MixerControl {
  enum class Kind { Volume, Mute, Other } kind = Kind::Other;
  std::uint32_t id = 0;
  bool uniform = false;   // one value for all channels
  bool multiple = false;  // holds several items
  bool disabled = false;
  std::vector<std::uint32_t> values;  // per channel (one when uniform)
};

class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual int MixerDeviceCount() = 0;
  // Controls of destination line 0 of device 0; empty when it cannot be opened.
  virtual std::vector<MixerControl> MasterLineControls() = 0;
  virtual bool SetMixerControl(std::uint32_t id, const std::vector<std::uint32_t>& values) = 0;
};

}  // namespace platform
