#include "tests/support/SwfSoundWriter.h"

#include <cmath>

#include "swf/format/Tags.h"
#include "swf/media/SoundDecoder.h"

namespace swf::test {

void WriteSoundFormat(BitWriter& w, const SoundFormat& f) {
  int rate = f.rate == 44100 ? 3 : f.rate == 22050 ? 2 : f.rate == 11025 ? 1 : 0;
  w.Bits(f.codec, 4);
  w.Bits(static_cast<std::uint32_t>(rate), 2);
  w.Bits(f.is16, 1);
  w.Bits(f.stereo, 1);
  w.Align();
}

std::vector<std::uint8_t> DefineSoundBody(const SoundDef& s) {
  BitWriter w;
  w.U16(s.id);
  WriteSoundFormat(w, s.format);
  w.U32(s.sampleCount);
  if (s.format.codec == codec::Mp3) w.U16(static_cast<std::uint16_t>(s.seek));
  w.Bytes(s.data);
  return w.Take();
}

void WriteSoundInfo(BitWriter& w, const SoundInfo& i) {
  w.Bits(0, 2);
  w.Bits(i.stop, 1);
  w.Bits(i.noMultiple, 1);
  w.Bits(!i.envelope.empty(), 1);
  w.Bits(i.loops != 1, 1);
  w.Bits(i.outPoint.has_value(), 1);
  w.Bits(i.inPoint.has_value(), 1);
  w.Align();
  if (i.inPoint) w.U32(*i.inPoint);
  if (i.outPoint) w.U32(*i.outPoint);
  if (i.loops != 1) w.U16(i.loops);
  if (!i.envelope.empty()) {
    w.U8(static_cast<std::uint8_t>(i.envelope.size()));
    for (const EnvelopePoint& p : i.envelope) {
      w.U32(p.pos44);
      w.U16(p.left);
      w.U16(p.right);
    }
  }
}

std::vector<std::uint8_t> StartSoundBody(std::uint16_t id, const SoundInfo& i) {
  BitWriter w;
  w.U16(id);
  WriteSoundInfo(w, i);
  return w.Take();
}

std::vector<std::uint8_t> StartSound2Body(const std::string& className, const SoundInfo& i) {
  BitWriter w;
  w.String(className);
  WriteSoundInfo(w, i);
  return w.Take();
}

std::vector<std::uint8_t> StreamHeadBody(const SoundFormat& f, std::uint16_t samplesPerBlock) {
  BitWriter w;
  WriteSoundFormat(w, f);
  WriteSoundFormat(w, f);
  w.U16(samplesPerBlock);
  if (f.codec == codec::Mp3) w.U16(0);
  return w.Take();
}

std::vector<std::uint8_t> StreamBlockBody(const SoundFormat& f, std::span<const std::uint8_t> data,
                                          std::uint16_t samples, std::int16_t seek) {
  BitWriter w;
  if (f.codec == codec::Mp3) {
    w.U16(samples);
    w.U16(static_cast<std::uint16_t>(seek));
  }
  w.Bytes(data);
  return w.Take();
}

std::vector<std::span<const std::uint8_t>> Mp3Frames(std::span<const std::uint8_t> mp3) {
  std::vector<std::span<const std::uint8_t>> out;
  std::size_t pos = 0;
  media::Mp3Header h;
  while (pos + 4 <= mp3.size() && media::ParseMp3Header(mp3.subspan(pos), h) && h.frameBytes > 0 &&
         pos + static_cast<std::size_t>(h.frameBytes) <= mp3.size()) {
    out.push_back(mp3.subspan(pos, static_cast<std::size_t>(h.frameBytes)));
    pos += static_cast<std::size_t>(h.frameBytes);
  }
  return out;
}

std::vector<std::uint8_t> Mp3StreamMovie(std::span<const std::uint8_t> mp3, double fps, int widthPx, int heightPx,
                                         Rgba background) {
  auto frames = Mp3Frames(mp3);
  media::Mp3Header h;
  SoundFormat f;
  f.codec = codec::Mp3;
  f.is16 = true;
  if (!frames.empty() && media::ParseMp3Header(frames[0], h)) {
    f.rate = h.rate >= 44100 ? 44100 : h.rate >= 22050 ? 22050 : h.rate >= 11025 ? 11025 : 5512;
    f.stereo = h.channels == 2;
  }
  const double perFrame = h.rate / fps;
  MovieWriter m(6, widthPx, heightPx, fps);
  m.Background(background);
  m.Tag(tag::SoundStreamHead2, StreamHeadBody(f, static_cast<std::uint16_t>(std::lround(perFrame))));
  std::size_t next = 0;
  for (int frame = 0; next < frames.size(); ++frame) {
    std::vector<std::uint8_t> data;
    std::uint16_t samples = 0;
    // The MP3 frames that start before this movie frame ends.
    while (next < frames.size() && static_cast<double>(next) * h.samples < (frame + 1) * perFrame) {
      data.insert(data.end(), frames[next].begin(), frames[next].end());
      samples = static_cast<std::uint16_t>(samples + h.samples);
      ++next;
    }
    if (!data.empty()) m.Tag(tag::SoundStreamBlock, StreamBlockBody(f, data, samples));
    m.ShowFrame();
  }
  return m.Bytes();
}

}  // namespace swf::test
