// Desktop, display, registry, shell, libraries, mixer and downloads.
#include "platform/win32/WinApi.h"

#include <mmsystem.h>
#include <cstring>
#include <cstddef>
#include <shellapi.h>
#include <urlmon.h>

#include "common/Errors.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Platform.h"


namespace platform::win32 {

std::string Win32Platform::DownloadUrl(const std::string& url) {
  char file[MAX_PATH] = {};
  // The system writes the cached file's path into file.
  if (FAILED(::URLDownloadToCacheFileA(nullptr, url.c_str(), file, MAX_PATH, 0, nullptr)))
    throw common::FileError("Cannot download '" + url + "'");
  return ReadFileBytes(file);
}

// Returns the window just above w in the z-order, or a null handle at the top.
WindowHandle Win32Platform::GetPreviousWindow(WindowHandle w) { return FromHwnd(::GetWindow(ToHwnd(w), GW_HWNDPREV)); }

void Win32Platform::SetWindowPos(WindowHandle w, WindowHandle insertAfter, int x, int y, int cx, int cy,
                                 unsigned flags) {
  ::SetWindowPos(ToHwnd(w), ToHwnd(insertAfter), x, y, cx, cy, flags);
}

int Win32Platform::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

void Win32Platform::GetCursorPos(int& x, int& y) {
  // Zeroed so a failed query reports (0, 0).
  POINT p{0, 0};
  ::GetCursorPos(&p);
  x = p.x;
  y = p.y;
}

void Win32Platform::SetCursorPos(int x, int y) { ::SetCursorPos(x, y); }

// With MOUSEEVENTF_ABSOLUTE, ax and ay are normalised coordinates from 0 to 65535 across the
// screen, not pixels.
void Win32Platform::SendMouseInput(MouseEvent e, int ax, int ay) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = ax;
  in.mi.dy = ay;
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE;
  switch (e) {
    case MouseEvent::Move: in.mi.dwFlags |= MOUSEEVENTF_MOVE; break;
    case MouseEvent::LeftDown: in.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN; break;
    case MouseEvent::LeftUp: in.mi.dwFlags |= MOUSEEVENTF_LEFTUP; break;
  }
  ::SendInput(1, &in, sizeof in);
}

void Win32Platform::SetScreenSaverRunning(bool running) {
  // Receives the previous state, which is discarded.
  UINT old = 0;
  ::SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &old, 0);
}

int Win32Platform::ColourDepth() {
  // Device context of the whole screen, released before returning.
  HDC dc = ::GetDC(nullptr);
  int bits = ::GetDeviceCaps(dc, BITSPIXEL);
  ::ReleaseDC(nullptr, dc);
  return bits;
}

namespace {
// The record in its 156-byte form, the whole structure with the panning fields.
constexpr WORD kDevModeSize = 156;
// The raw record below is copied by this size, so the build stops if the headers' structure has
// another size.
static_assert(sizeof(DEVMODEA) == kDevModeSize);
}  // namespace

bool Win32Platform::EnumDisplayMode(std::uint32_t index, DisplayMode& mode) {
  DEVMODEA dm{};
  // Must be set before the call so the system knows which form to fill.
  dm.dmSize = kDevModeSize;
  if (!::EnumDisplaySettingsA(nullptr, index, &dm)) return false;
  mode.bitsPerPel = dm.dmBitsPerPel;
  mode.width = dm.dmPelsWidth;
  mode.height = dm.dmPelsHeight;
  mode.fields = dm.dmFields;
  mode.frequency = dm.dmDisplayFrequency;
  mode.flags = dm.dmDisplayFlags;
  // All 156 bytes are kept so ChangeDisplaySettingsFullscreen can return the fields DisplayMode
  // does not name.
  mode.raw.assign(reinterpret_cast<const std::uint8_t*>(&dm), reinterpret_cast<const std::uint8_t*>(&dm) + kDevModeSize);
  return true;
}

int Win32Platform::ChangeDisplaySettingsFullscreen(const DisplayMode& mode) {
  DEVMODEA dm{};
  // Raw bytes are used only when exactly 156 long, else the record starts zeroed. dmFields comes
  // only from raw, while the three fields below always override it.
  if (mode.raw.size() == kDevModeSize) std::memcpy(&dm, mode.raw.data(), kDevModeSize);
  dm.dmSize = kDevModeSize;
  dm.dmBitsPerPel = mode.bitsPerPel;
  dm.dmPelsWidth = mode.width;
  dm.dmPelsHeight = mode.height;
  // CDS_FULLSCREEN makes the change temporary; the result is the system's change code.
  return ::ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN);
}

namespace {
HKEY RootKey(RegRoot r) { return r == RegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Read-only key opened through the A function, so key names are in the system code page.
class ScopedKey {
 public:
  ScopedKey(RegRoot root, const std::string& key) {
    if (::RegOpenKeyExA(RootKey(root), key.c_str(), 0, KEY_READ, &k_) != ERROR_SUCCESS) k_ = nullptr;
  }
  ~ScopedKey() {
    if (k_) ::RegCloseKey(k_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY get() const { return k_; }

 private:
  HKEY k_ = nullptr;
};
}  // namespace

bool Win32Platform::RegKeyExists(RegRoot root, const std::string& key) { return ScopedKey(root, key).get() != nullptr; }

std::optional<RegValue> Win32Platform::RegRead(RegRoot root, const std::string& key, const std::string& name) {
  ScopedKey k(root, key);
  if (!k.get()) return std::nullopt;
  DWORD type = 0, size = 0;
  // First pass with no buffer only asks for the size.
  if (::RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  std::string data(size, '\0');
  if (::RegQueryValueExA(k.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  data.resize(size);
  // Unlike the wide registry service, strings keep their code-page bytes and terminating zeros.
  return RegValue{static_cast<RegType>(type), data};
}

bool Win32Platform::ShellOpen(const std::string& target, ShowCommand show) {
  auto r = reinterpret_cast<INT_PTR>(
      ::ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, nullptr, static_cast<int>(show)));
  return r > 32;
}

int Win32Platform::PlatformId() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;  // the 148-byte form
  static_assert(sizeof(OSVERSIONINFOA) == 148);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Returns 0 when the version query fails.
  if (!::GetVersionExA(&v)) return 0;
#pragma GCC diagnostic pop
  return static_cast<int>(v.dwPlatformId);
}

std::string Win32Platform::SystemFolder() {
  char buf[MAX_PATH] = {};
  UINT n = ::GetSystemDirectoryA(buf, MAX_PATH);
  // n is the length on success, or the needed size when the buffer is too small; too small gives
  // an empty string, and so does 0 on failure.
  return n < MAX_PATH ? std::string(buf, n) : std::string();
}

std::string Win32Platform::WindowsFolder() {
  char buf[MAX_PATH] = {};
  UINT n = ::GetWindowsDirectoryA(buf, MAX_PATH);
  return n < MAX_PATH ? std::string(buf, n) : std::string();
}

Handle Win32Platform::LoadLibrary(const std::string& path) {
  // A null handle means the load failed.
  return reinterpret_cast<Handle>(::LoadLibraryA(path.c_str()));
}

void Win32Platform::FreeLibrary(Handle lib) {
  if (lib) ::FreeLibrary(reinterpret_cast<HMODULE>(lib));
}

std::optional<bool> Win32Platform::CallVerifyScreenSavePwd(Handle lib, WindowHandle owner) {
  using Verify = BOOL(WINAPI*)(HWND);
  auto fn = reinterpret_cast<Verify>(
      reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(lib), "VerifyScreenSavePwd")));
  if (!fn) return std::nullopt;
  // Only the low byte of the result counts, so a return of 0x100 reads as false.
  return (fn(ToHwnd(owner)) & 0xFF) != 0;
}

// Number of mixer devices; ScopedMixer below always opens device 0.
int Win32Platform::MixerDeviceCount() { return static_cast<int>(::mixerGetNumDevs()); }

namespace {
class ScopedMixer {
 public:
  ScopedMixer() {
    // Opens mixer device 0; get() is null when that fails.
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
bool MasterLine(HMIXER m, MIXERLINEA& line, std::vector<MIXERCONTROLA>& controls) {
  line = MIXERLINEA{};
  // Size and destination must be set before the query, hence the reset.
  line.cbStruct = sizeof line;
  line.dwDestination = 0;
  if (::mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(m), &line, MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR)
    return false;
  // One slot per control; a line with none returns true with an empty list.
  controls.assign(line.cControls, MIXERCONTROLA{});
  if (controls.empty()) return true;
  MIXERLINECONTROLSA lc{};
  lc.cbStruct = sizeof lc;
  lc.dwLineID = line.dwLineID;
  lc.cControls = line.cControls;
  // The system needs each element's size to walk the array.
  lc.cbmxctrl = sizeof(MIXERCONTROLA);
  lc.pamxctrl = controls.data();
  return ::mixerGetLineControlsA(reinterpret_cast<HMIXEROBJ>(m), &lc, MIXER_GETLINECONTROLSF_ALL) ==
         MMSYSERR_NOERROR;
}
}  // namespace

std::vector<MixerControl> Win32Platform::MasterLineControls() {
  std::vector<MixerControl> out;
  ScopedMixer m;
  MIXERLINEA line;
  std::vector<MIXERCONTROLA> controls;
  // No mixer or no master line gives an empty list.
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
    if (mc.kind != MixerControl::Kind::Other && !mc.multiple) {
      // Only single-item volume and mute controls are read: one value when uniform, otherwise one
      // per line channel, with 0 channels taken as 1. A stereo, non-uniform volume gives two
      // values.
      DWORD channels = mc.uniform ? 1 : (line.cChannels ? line.cChannels : 1);
      std::vector<MIXERCONTROLDETAILS_UNSIGNED> v(channels);
      MIXERCONTROLDETAILS d{};
      d.cbStruct = sizeof d;
      d.dwControlID = c.dwControlID;
      d.cChannels = channels;
      d.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
      d.paDetails = v.data();
      // A failed read still lists the control, with no values.
      if (::mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(m.get()), &d, MIXER_GETCONTROLDETAILSF_VALUE) ==
          MMSYSERR_NOERROR)
        for (auto& x : v) mc.values.push_back(x.dwValue);
    }
    out.push_back(mc);
  }
  return out;
}

bool Win32Platform::SetMixerControl(std::uint32_t id, const std::vector<std::uint32_t>& values) {
  ScopedMixer m;
  // Empty values return false without calling the system.
  if (!m.get() || values.empty()) return false;
  std::vector<MIXERCONTROLDETAILS_UNSIGNED> v(values.size());
  for (size_t i = 0; i < values.size(); ++i) v[i].dwValue = values[i];
  MIXERCONTROLDETAILS d{};
  d.cbStruct = sizeof d;
  d.dwControlID = id;
  // One entry per channel, so pass the values list MasterLineControls gave for this id.
  d.cChannels = static_cast<DWORD>(values.size());
  d.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
  d.paDetails = v.data();
  return ::mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m.get()), &d, MIXER_SETCONTROLDETAILSF_VALUE) ==
         MMSYSERR_NOERROR;
}

}  // namespace platform::win32
