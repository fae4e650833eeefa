#pragma once
// Sound decoders behind one small interface: data goes in as it arrives,
// 16-bit interleaved frames come out. PCM and ADPCM are our own; MP3 comes
// from a kept decoder the host supplies (the system's on Windows).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "swf/format/Sound.h"

namespace swf::media {

class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  // More of the sound's data. For ADPCM each piece is a bit stream of its
  // own (a stream block, or a whole DefineSound).
  virtual void Feed(std::span<const std::uint8_t> data) = 0;
  // Decodes a piece and appends its frames to `out`; returns the frames
  // appended, 0 when it needs more data. Rate and Channels hold after the
  // first frames.
  virtual std::size_t Read(std::vector<std::int16_t>& out) = 0;
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }

 protected:
  int rate_ = 44100;
  int channels_ = 1;
};

using Mp3Factory = std::function<std::unique_ptr<SoundDecoder>()>;

// The MP3 decoder this build links (libmpg123 on the native tools); empty
// where the host brings its own.
Mp3Factory BuiltInMp3Factory();

// A decoder for the format; null for codecs we do not play (Nellymoser,
// Speex) or MP3 without a factory.
std::unique_ptr<SoundDecoder> NewDecoder(const SoundFormat& f, const Mp3Factory& mp3);

// One MPEG audio layer III frame header.
struct Mp3Header {
  int rate = 0, channels = 0, bitrate = 0;  // bitrate in kbit/s
  int frameBytes = 0, samples = 0;          // samples per channel
};
bool ParseMp3Header(std::span<const std::uint8_t> p, Mp3Header& h);

}  // namespace swf::media
