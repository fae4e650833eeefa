/*
 * Chooses a sound decoder by codec and parses MP3 frame headers. PCM and ADPCM decoders come from
 * their own factories. MP3 comes from the caller's factory, and NewDecoder returns null when that
 * factory is empty or the codec is unknown.
 */
#include "swf/media/SoundDecoder.h"

namespace swf::media {

std::unique_ptr<SoundDecoder> NewPcmDecoder(const SoundFormat& f);
std::unique_ptr<SoundDecoder> NewAdpcmDecoder(const SoundFormat& f);

std::unique_ptr<SoundDecoder> NewDecoder(const SoundFormat& f, const Mp3Factory& mp3) {
  switch (f.codec) {
    case codec::PcmNative:
    case codec::PcmLittle: return NewPcmDecoder(f);
    case codec::Adpcm: return NewAdpcmDecoder(f);
    case codec::Mp3: return mp3 ? mp3() : nullptr;
    default: return nullptr;
  }
}

bool ParseMp3Header(std::span<const std::uint8_t> p, Mp3Header& h) {
  // The first 11 bits must all be set (frame sync).
  if (p.size() < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  int layer = (p[1] >> 1) & 3;    // 1: layer III
  int bitIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
  // Rejects the reserved version, any layer but III, free and invalid bitrates, and the reserved
  // rate index.
  if (version == 1 || layer != 1 || bitIndex == 0 || bitIndex == 15 || rateIndex == 3) return false;
  static constexpr int kBitrates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr int kBitrates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static constexpr int kRates[] = {44100, 48000, 32000};
  h.bitrate = version == 3 ? kBitrates1[bitIndex] : kBitrates2[bitIndex];
  // Rates halve for version 2 and quarter for 2.5: index 0 gives 22050 or 11025.
  h.rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  // Channel mode 3 is mono; every other mode counts as two channels.
  h.channels = (p[3] >> 6) == 3 ? 1 : 2;
  h.samples = version == 3 ? 1152 : 576;
  // Version 1 at 128 kbit/s and 44100 Hz without padding: 144000 * 128 / 44100 = 417 bytes.
  h.frameBytes = (version == 3 ? 144000 : 72000) * h.bitrate / h.rate + padding;
  return true;
}

}  // namespace swf::media
