// The master line of mixer device 0.
#include "platform/win32/WinApi.h"

#include <mmsystem.h>

#include <vector>

#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

// Opens mixer device 0 for one scope and closes it on exit; get() is null when opening failed.
class ScopedMixer {
 public:
  ScopedMixer() {
    if (::mixerOpen(&m_, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) m_ = nullptr;
  }
  ~ScopedMixer() {
    if (m_) ::mixerClose(m_);
  }
  ScopedMixer(const ScopedMixer&) = delete;
  ScopedMixer& operator=(const ScopedMixer&) = delete;
  HMIXER get() const { return m_; }

 private:
  HMIXER m_ = nullptr;
};

// Destination line 0 of the open mixer, with its controls.
bool MasterLine(HMIXER m, MIXERLINEW& line, std::vector<MIXERCONTROLW>& controls) {
  line = MIXERLINEW{};
  line.cbStruct = sizeof line;
  // Destination 0 is taken as the master line.
  line.dwDestination = 0;
  if (::mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(m), &line, MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR)
    return false;
  // One slot per control the line reports; a line with no controls succeeds with an empty list.
  controls.assign(line.cControls, MIXERCONTROLW{});
  if (controls.empty()) return true;
  MIXERLINECONTROLSW lc{};
  lc.cbStruct = sizeof lc;
  lc.dwLineID = line.dwLineID;
  lc.cControls = line.cControls;
  lc.cbmxctrl = sizeof(MIXERCONTROLW);
  lc.pamxctrl = controls.data();
  return ::mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(m), &lc, MIXER_GETLINECONTROLSF_ALL) ==
         MMSYSERR_NOERROR;
}

class Win32Mixer : public platform::Mixer {
 public:
  // Counts all devices, though the other methods open device 0 only.
  int MixerDeviceCount() override { return static_cast<int>(::mixerGetNumDevs()); }

  std::vector<MixerControl> MasterLineControls() override {
    std::vector<MixerControl> out;
    ScopedMixer m;
    MIXERLINEW line;
    std::vector<MIXERCONTROLW> controls;
    // Empty when the mixer will not open or the line cannot be read.
    if (!m.get() || !MasterLine(m.get(), line, controls)) return out;
    for (auto& c : controls) {
      MixerControl mc;
      mc.id = c.dwControlID;
      mc.kind = c.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME ? MixerControl::Kind::Volume
                : c.dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE ? MixerControl::Kind::Mute
                                                                   : MixerControl::Kind::Other;
      mc.uniform = (c.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) != 0;
      mc.multiple = (c.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) != 0;
      mc.disabled = (c.fdwControl & MIXERCONTROL_CONTROLF_DISABLED) != 0;
      // Values are read only for single-item volume and mute controls; others are listed without
      // values.
      if (mc.kind != MixerControl::Kind::Other && !mc.multiple) {
        // A uniform control has one value for all channels, otherwise one per channel and at least
        // one; e.g. a non-uniform stereo volume reads 2 values.
        DWORD channels = mc.uniform ? 1 : (line.cChannels ? line.cChannels : 1);
        std::vector<MIXERCONTROLDETAILS_UNSIGNED> v(channels);
        MIXERCONTROLDETAILS d{};
        d.cbStruct = sizeof d;
        d.dwControlID = c.dwControlID;
        d.cChannels = channels;
        d.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
        d.paDetails = v.data();
        // A failed read leaves values empty while the control is still listed.
        if (::mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(m.get()), &d, MIXER_GETCONTROLDETAILSF_VALUE) ==
            MMSYSERR_NOERROR)
          for (auto& x : v) mc.values.push_back(x.dwValue);
      }
      out.push_back(mc);
    }
    return out;
  }

  bool SetMixerControl(std::uint32_t id, const std::vector<std::uint32_t>& values) override {
    ScopedMixer m;
    // Empty values fail without calling the system.
    if (!m.get() || values.empty()) return false;
    std::vector<MIXERCONTROLDETAILS_UNSIGNED> v(values.size());
    for (size_t i = 0; i < values.size(); ++i) v[i].dwValue = values[i];
    MIXERCONTROLDETAILS d{};
    d.cbStruct = sizeof d;
    d.dwControlID = id;
    // The channel count is the value count, so callers pass one value per channel as
    // MasterLineControls reported them.
    d.cChannels = static_cast<DWORD>(values.size());
    d.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    d.paDetails = v.data();
    return ::mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m.get()), &d, MIXER_SETCONTROLDETAILSF_VALUE) ==
           MMSYSERR_NOERROR;
  }
};

}  // namespace

std::unique_ptr<platform::Mixer> MakeMixer() { return std::make_unique<Win32Mixer>(); }

}  // namespace platform::win32
