// CPU cost of sound: one iteration decodes and mixes one second of audio,
// as the output thread does in 20 ms pieces, so the CPU column reads as
// processor time per second heard.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "swf/Player.h"
#include "swf/audio/Mixer.h"
#include "swf/format/Tags.h"
#include "tests/support/SwfSoundWriter.h"

namespace {

using namespace swf;
using test::MovieWriter;

std::vector<std::uint8_t> Mp3() {
  std::ifstream f(GLINTREX_SOURCE_DIR "/tests/swf/sound/sine440_long.mp3", std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

struct NoLock : audio::Sink {
  void Lock() override {}
  void Unlock() override {}
};

// Plays `movie` for one second per iteration: ticks at its frame rate, mixes 20 ms at a time.
void PlaySeconds(benchmark::State& state, const std::vector<std::uint8_t>& movie) {
  Player p;
  NoLock sink;
  p.SetAudioSink(&sink);
  p.Load(movie);
  std::vector<std::int16_t> out(882 * 2);
  for (auto _ : state) {
    for (int piece = 0; piece < 50; ++piece) {
      if (piece % 4 == 0) p.Advance();  // 12.5 fps
      p.MixAudio(out.data(), 882);
    }
    benchmark::DoNotOptimize(out.data());
  }
}

// A 22 kHz mono MP3 stream, looping with its timeline.
void BM_SoundMp3Stream(benchmark::State& state) {
  PlaySeconds(state, test::Mp3StreamMovie(Mp3(), 12.5, 100, 100, Rgba{0, 0, 0, 255}));
}
BENCHMARK(BM_SoundMp3Stream)->Unit(benchmark::kMillisecond);

// Eight 22 kHz ADPCM event sounds looping at once, with envelopes.
void BM_SoundEightAdpcmVoices(benchmark::State& state) {
  SoundDef s;
  s.id = 1;
  s.format.codec = codec::Adpcm;
  s.format.rate = 22050;
  s.format.stereo = true;
  s.sampleCount = 22050;
  s.data.assign(22050 * 2 * 4 / 8 + 16, 0x5A);
  s.data[0] = 0x80;  // 4-bit codes
  SoundInfo info;
  info.loops = 1000;
  info.envelope = {{0, 0, 32768}, {44100, 32768, 0}};
  MovieWriter m(6, 100, 100, 12.5);
  m.Tag(tag::DefineSound, test::DefineSoundBody(s));
  for (int i = 0; i < 8; ++i) m.Tag(tag::StartSound, test::StartSoundBody(1, info));
  m.ShowFrame();
  m.DoAction(test::Actions().Stop());
  m.ShowFrame();
  PlaySeconds(state, m.Bytes());
}
BENCHMARK(BM_SoundEightAdpcmVoices)->Unit(benchmark::kMillisecond);

}  // namespace
