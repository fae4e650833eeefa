/*
 * Plays the player's mixed audio through waveOut and decodes MP3 through the audio compression
 * manager. StartSoundOutput builds a WaveOutput. Its Start opens the device, prepares its buffers
 * and installs an AcmMp3Decoder factory and itself as the player's sink before starting a thread
 * that mixes into each buffer the device hands back. The destructor stops that thread first, then
 * detaches the sink and closes the device. AcmMp3Decoder gathers fed bytes and opens its stream
 * lazily at the first parseable frame header.
 */
#include "ui/win32/Win32Sound.h"

#include "platform/win32/WinApi.h"

#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "swf/Player.h"
#include "swf/audio/Mixer.h"
#include "swf/media/SoundDecoder.h"

namespace ui::win32 {
namespace {

// MP3 through the system's codec. The stream opens at the first frame
// header, which gives the rate and channels.
class AcmMp3Decoder : public swf::media::SoundDecoder {
 public:
  ~AcmMp3Decoder() override {
    if (stream_) ::acmStreamClose(stream_, 0);
  }
  void Feed(std::span<const std::uint8_t> d) override { in_.insert(in_.end(), d.begin(), d.end()); }

  std::size_t Read(std::vector<std::int16_t>& out) override {
    // After any failure Read returns 0 for good; until a header is found it returns 0 without
    // failing, so later Feeds can still open the stream.
    if (failed_ || (!stream_ && !Open())) return 0;
    // A few frames at a time: the codec keeps what it cannot use yet.
    std::size_t take = std::min<std::size_t>(in_.size(), 4096);
    if (!take) return 0;
    DWORD dstBytes = 0;
    // The codec's size estimate for the source chunk is used when it gives one; otherwise 65536
    // bytes, and the buffer is never under 16384.
    if (::acmStreamSize(stream_, static_cast<DWORD>(take), &dstBytes, ACM_STREAMSIZEF_SOURCE) != 0 || !dstBytes)
      dstBytes = 65536;
    std::vector<std::uint8_t> src(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(take));
    std::vector<std::uint8_t> dst(std::max<DWORD>(dstBytes, 16384));
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof(h);
    h.pbSrc = src.data();
    h.cbSrcLength = static_cast<DWORD>(src.size());
    h.pbDst = dst.data();
    h.cbDstLength = static_cast<DWORD>(dst.size());
    if (::acmStreamPrepareHeader(stream_, &h, 0) != 0) {
      failed_ = true;
      return 0;
    }
    // The start flag goes only with the first conversion, so the codec resets its state once and
    // keeps it across later chunks.
    MMRESULT rc = ::acmStreamConvert(stream_, &h, started_ ? 0 : ACM_STREAMCONVERTF_START);
    started_ = true;
    ::acmStreamUnprepareHeader(stream_, &h, 0);
    if (rc != 0) {
      failed_ = true;
      return 0;
    }
    // Unused input stays in in_ for the next Read.
    std::size_t used = std::min<std::size_t>(h.cbSrcLengthUsed, take);
    // A codec that takes nothing and gives nothing would spin: count it as used.
    if (!used && !h.cbDstLengthUsed) used = take;
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(used));
    auto* s = reinterpret_cast<const std::int16_t*>(dst.data());
    // Output is 16-bit PCM, so 4608 bytes give 2304 samples, which is 1152 frames in stereo.
    std::size_t samples = h.cbDstLengthUsed / 2;
    out.insert(out.end(), s, s + samples);
    std::size_t frames = samples / static_cast<std::size_t>(channels_);
    // Nothing out yet but input taken: ask again, the caller stops at 0.
    if (!frames && used && !in_.empty()) return Read(out);
    return frames;
  }

 private:
  bool Open() {
    swf::media::Mp3Header head;
    std::size_t at = 0;
    while (at + 4 <= in_.size() && !swf::media::ParseMp3Header(std::span(in_).subspan(at), head)) ++at;
    if (at + 4 > in_.size()) return false;  // wait for a frame
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(at));
    MPEGLAYER3WAVEFORMAT src{};
    src.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    src.wfx.nChannels = static_cast<WORD>(head.channels);
    src.wfx.nSamplesPerSec = static_cast<DWORD>(head.rate);
    // A bitrate of 128 gives 128 * 125 = 16000 bytes per second.
    src.wfx.nAvgBytesPerSec = static_cast<DWORD>(head.bitrate * 125);
    src.wfx.nBlockAlign = 1;
    src.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    src.wID = MPEGLAYER3_ID_MPEG;
    src.fdwFlags = MPEGLAYER3_FLAG_PADDING_ISO;
    src.nBlockSize = static_cast<WORD>(head.frameBytes);
    src.nFramesPerBlock = 1;
    src.nCodecDelay = 0;
    WAVEFORMATEX dst{};
    dst.wFormatTag = WAVE_FORMAT_PCM;
    dst.nChannels = static_cast<WORD>(head.channels);
    dst.nSamplesPerSec = static_cast<DWORD>(head.rate);
    dst.wBitsPerSample = 16;
    // Two bytes per sample per channel: 4 for stereo.
    dst.nBlockAlign = static_cast<WORD>(2 * head.channels);
    dst.nAvgBytesPerSec = dst.nSamplesPerSec * dst.nBlockAlign;
    if (::acmStreamOpen(&stream_, nullptr, &src.wfx, &dst, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
      stream_ = nullptr;
      failed_ = true;  // no MP3 codec: this sound stays silent
      return false;
    }
    rate_ = head.rate;
    channels_ = head.channels;
    return true;
  }

  std::vector<std::uint8_t> in_;
  HACMSTREAM stream_ = nullptr;
  bool started_ = false;
  bool failed_ = false;
};

// 44.1 kHz stereo through waveOut: four 20 ms buffers, refilled by a thread
// of its own as the device hands them back (under 100 ms from mix to ear).
class WaveOutput : public SoundOutput, public swf::audio::Sink {
 public:
  static constexpr int kBuffers = 4;
  // One fiftieth of a second of frames per buffer.
  static constexpr std::size_t kFrames = swf::audio::kOutputRate / 50;

  explicit WaveOutput(swf::Player& p) : player_(p) { ::InitializeCriticalSection(&lock_); }
  ~WaveOutput() override {
    if (thread_) {
      ::InterlockedExchange(&stop_, 1);
      ::SetEvent(event_);
      ::WaitForSingleObject(thread_, INFINITE);
      ::CloseHandle(thread_);
    }
    // Detached only after the thread has ended, so no mix is running while the device is torn
    // down.
    player_.SetAudioSink(nullptr);
    if (wave_) {
      ::waveOutReset(wave_);
      for (auto& h : headers_)
        if (h.dwFlags & WHDR_PREPARED) ::waveOutUnprepareHeader(wave_, &h, sizeof(h));
      ::waveOutClose(wave_);
    }
    if (event_) ::CloseHandle(event_);
    ::DeleteCriticalSection(&lock_);
  }

  bool Start() {
    // An auto-reset event the device signals each time it finishes a buffer.
    event_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event_) return false;
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 2;
    f.nSamplesPerSec = swf::audio::kOutputRate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 4;
    f.nAvgBytesPerSec = f.nSamplesPerSec * 4;
    if (::waveOutOpen(&wave_, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
      wave_ = nullptr;
      return false;
    }
    for (int i = 0; i < kBuffers; ++i) {
      // kFrames stereo frames: two 16-bit samples each, so kFrames * 4 bytes.
      data_[i].assign(kFrames * 2, 0);
      headers_[i] = WAVEHDR{};
      headers_[i].lpData = reinterpret_cast<LPSTR>(data_[i].data());
      headers_[i].dwBufferLength = static_cast<DWORD>(kFrames * 4);
      // A failing prepare leaves later headers unprepared; the destructor unprepares only those
      // flagged as prepared.
      if (::waveOutPrepareHeader(wave_, &headers_[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
      headers_[i].dwFlags |= WHDR_DONE;  // free to fill
    }
    player_.SetMp3Decoder([] { return std::unique_ptr<swf::media::SoundDecoder>(new AcmMp3Decoder()); });
    // Sink and decoder are in place before the thread runs; if the thread cannot start, the sink
    // is removed again.
    player_.SetAudioSink(this);
    thread_ = ::CreateThread(nullptr, 0, &WaveOutput::Run, this, 0, nullptr);
    if (!thread_) {
      player_.SetAudioSink(nullptr);
      return false;
    }
    return true;
  }

  // The Sink's lock around the player's shared audio state; the critical section lives from
  // constructor to destructor.
  void Lock() override { ::EnterCriticalSection(&lock_); }
  void Unlock() override { ::LeaveCriticalSection(&lock_); }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<WaveOutput*>(self)->Loop();
    return 0;
  }
  void Loop() {
    // Each pass fills and queues every buffer the device has finished, then sleeps until the
    // device signals or 50 ms pass.
    while (!::InterlockedCompareExchange(&stop_, 0, 0)) {
      for (int i = 0; i < kBuffers; ++i) {
        WAVEHDR& h = headers_[i];
        if (!(h.dwFlags & WHDR_DONE)) continue;
        player_.MixAudio(data_[i].data(), kFrames);
        h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        if (::waveOutWrite(wave_, &h, sizeof(h)) != MMSYSERR_NOERROR) {
          h.dwFlags |= WHDR_DONE;  // a failing device: try again at the next wake
        }
      }
      ::WaitForSingleObject(event_, 50);
    }
  }

  swf::Player& player_;
  CRITICAL_SECTION lock_;
  HWAVEOUT wave_ = nullptr;
  HANDLE event_ = nullptr;
  HANDLE thread_ = nullptr;
  // Set once by the destructor; read through an interlocked call so the thread sees it.
  volatile LONG stop_ = 0;
  WAVEHDR headers_[kBuffers]{};
  std::vector<std::int16_t> data_[kBuffers];
};

}  // namespace

std::unique_ptr<SoundOutput> StartSoundOutput(swf::Player& player) {
  // With no output device there is nothing to open, and the player stays silent.
  if (::waveOutGetNumDevs() == 0) return nullptr;
  auto out = std::make_unique<WaveOutput>(player);
  if (!out->Start()) return nullptr;
  return out;
}

}  // namespace ui::win32
