/*
 * Reads the sound tags' bodies into plain records: event sounds with their data, playback info
 * with an optional envelope, and a stream's head and blocks. ReadSoundFormat parses the one-byte
 * format that ReadDefineSound and ReadSoundStreamHead both use. ReadStreamBlock needs the head's
 * format to know whether to skip MP3 framing.
 */
#include <algorithm>

#include "swf/format/Sound.h"

namespace swf {

// Needs blocks sorted by frame. Returns the index of the first block at or after frame, or
// blocks.size() when there is none. With block frames {0, 2, 5}, frame 3 gives 2.
std::size_t SoundStream::BlockAt(int frame) const {
  auto it = std::lower_bound(blocks.begin(), blocks.end(), frame,
                             [](const StreamBlock& b, int f) { return b.frame < f; });
  return static_cast<std::size_t>(it - blocks.begin());
}

SoundFormat ReadSoundFormat(Reader& r) {
  static constexpr int kRates[] = {5512, 11025, 22050, 44100};
  SoundFormat f;
  f.codec = static_cast<std::uint8_t>(r.Bits(4));
  // Two bits index all four entries, so any value is in range.
  f.rate = kRates[r.Bits(2)];
  f.is16 = r.Bits(1);
  f.stereo = r.Bits(1);
  // The four fields fill one byte; Align keeps later byte reads on a boundary.
  r.Align();
  return f;
}

SoundDef ReadDefineSound(Reader& r) {
  SoundDef s;
  s.id = r.U16();
  s.format = ReadSoundFormat(r);
  s.sampleCount = r.U32();
  // The seek is read only for MP3, and only when two bytes remain.
  if (s.format.codec == codec::Mp3 && r.Remaining() >= 2) s.seek = r.S16();
  auto rest = r.Bytes(r.Remaining());
  s.data.assign(rest.begin(), rest.end());
  return s;
}

SoundInfo ReadSoundInfo(Reader& r) {
  SoundInfo i;
  r.Bits(2);  // reserved
  i.stop = r.Bits(1);
  i.noMultiple = r.Bits(1);
  bool envelope = r.Bits(1), loops = r.Bits(1), out = r.Bits(1), in = r.Bits(1);
  r.Align();
  if (in) i.inPoint = r.U32();
  if (out) i.outPoint = r.U32();
  if (loops) i.loops = r.U16();
  if (envelope) {
    std::uint8_t n = r.U8();
    for (std::uint8_t k = 0; k < n; ++k) {
      EnvelopePoint p;
      p.pos44 = r.U32();
      p.left = r.U16();
      p.right = r.U16();
      i.envelope.push_back(p);
    }
  }
  return i;
}

SoundStream ReadSoundStreamHead(Reader& r) {
  SoundStream s;
  // The first format is read only to move past it.
  ReadSoundFormat(r);  // the suggested playback format: we always mix at 44.1 kHz
  s.format = ReadSoundFormat(r);
  s.samplesPerBlock = r.U16();
  // MP3 heads end with a latency seek we do not need: the blocks carry their own.
  return s;
}

std::vector<std::uint8_t> ReadStreamBlock(Reader& r, const SoundFormat& f) {
  // Skips at most what is left, so a short MP3 block yields empty data instead of overrunning.
  if (f.codec == codec::Mp3) r.Skip(std::min<std::size_t>(4, r.Remaining()));  // sample count, seek
  auto rest = r.Bytes(r.Remaining());
  return {rest.begin(), rest.end()};
}

}  // namespace swf
