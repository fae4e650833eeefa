#pragma once
// Writers of the sound records, mirroring swf/format/SoundRecords, and a
// builder of stream-sound movies from MP3 data.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "swf/format/Sound.h"
#include "tests/support/SwfWriter.h"

namespace swf::test {

void WriteSoundFormat(BitWriter& w, const SoundFormat& f);
std::vector<std::uint8_t> DefineSoundBody(const SoundDef& s);  // MP3: seek written before the data
void WriteSoundInfo(BitWriter& w, const SoundInfo& i);
std::vector<std::uint8_t> StartSoundBody(std::uint16_t id, const SoundInfo& i);
std::vector<std::uint8_t> StartSound2Body(const std::string& className, const SoundInfo& i);
std::vector<std::uint8_t> StreamHeadBody(const SoundFormat& f, std::uint16_t samplesPerBlock);
// MP3 blocks carry their sample count and seek first.
std::vector<std::uint8_t> StreamBlockBody(const SoundFormat& f, std::span<const std::uint8_t> data,
                                          std::uint16_t samples = 0, std::int16_t seek = 0);

// Byte ranges of the whole MP3 frames in the data.
std::vector<std::span<const std::uint8_t>> Mp3Frames(std::span<const std::uint8_t> mp3);

// A movie whose main timeline streams the MP3: one frame per 1/fps
// seconds, each block holding the MP3 frames that start within its frame.
std::vector<std::uint8_t> Mp3StreamMovie(std::span<const std::uint8_t> mp3, double fps, int widthPx, int heightPx,
                                         Rgba background);

}  // namespace swf::test
