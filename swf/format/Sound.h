#pragma once
// Sound records: the sound definitions, the sound info record of StartSound,
// and a timeline's stream (SoundStreamHead plus its blocks).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/format/Reader.h"

namespace swf {

namespace codec {
enum : std::uint8_t {
  PcmNative = 0, Adpcm = 1, Mp3 = 2, PcmLittle = 3, Nelly16k = 4, Nelly8k = 5, Nelly = 6, Speex = 11,
};
}

struct SoundFormat {
  std::uint8_t codec = codec::PcmNative;
  int rate = 5512;  // 5512, 11025, 22050 or 44100 (MP3 data carries its own)
  bool is16 = true;
  bool stereo = false;
  int Channels() const { return stereo ? 2 : 1; }
  bool Playable() const {
    return codec == codec::PcmNative || codec == codec::PcmLittle || codec == codec::Adpcm ||
           codec == codec::Mp3;
  }
};

// DefineSound. For MP3 `data` holds the frames only; `seek` is the count of
// samples to drop at the start.
struct SoundDef {
  std::uint16_t id = 0;
  SoundFormat format;
  std::uint32_t sampleCount = 0;  // per channel
  std::int16_t seek = 0;
  std::vector<std::uint8_t> data;
  double DurationMs() const { return format.rate ? sampleCount * 1000.0 / format.rate : 0; }
};

struct EnvelopePoint {
  std::uint32_t pos44 = 0;  // 44.1 kHz samples from the start of the sound
  std::uint16_t left = 32768, right = 32768;  // 0..32768
  bool operator==(const EnvelopePoint&) const = default;
};

struct SoundInfo {
  bool stop = false;        // stop every instance of the sound instead
  bool noMultiple = false;  // do not start if it plays already
  std::optional<std::uint32_t> inPoint, outPoint;  // 44.1 kHz samples
  std::uint16_t loops = 1;
  std::vector<EnvelopePoint> envelope;
  bool operator==(const SoundInfo&) const = default;
};

// StartSound (by id) or StartSound2 (by class name, looked up in the exports).
struct StartSound {
  std::uint16_t id = 0;
  std::string className;
  SoundInfo info;
};

struct StreamBlock {
  int frame = 0;  // 0-based timeline frame holding it
  std::vector<std::uint8_t> data;  // MP3: the frames only
};

// SoundStreamHead(2) and the blocks of one timeline.
struct SoundStream {
  SoundFormat format;
  std::uint16_t samplesPerBlock = 0;
  std::vector<StreamBlock> blocks;  // in frame order
  // Index of the first block at or after a frame.
  std::size_t BlockAt(int frame) const;
};

SoundFormat ReadSoundFormat(Reader& r);  // the 8-bit format field
SoundDef ReadDefineSound(Reader& r);
SoundInfo ReadSoundInfo(Reader& r);
// SoundStreamHead and SoundStreamHead2 bodies; blocks are added by the caller.
SoundStream ReadSoundStreamHead(Reader& r);
// Block payload as the decoder wants it (MP3: sample count and seek removed).
std::vector<std::uint8_t> ReadStreamBlock(Reader& r, const SoundFormat& f);

}  // namespace swf
