// MP3 through libmpg123 on the native builds. Windows hosts hand the player
// the system's codec instead.
#include "swf/media/SoundDecoder.h"

#ifdef GLINTREX_HAVE_MPG123
#include <mpg123.h>

namespace swf::media {
namespace {

class Mpg123Decoder : public SoundDecoder {
 public:
  Mpg123Decoder() {
    static const bool ready = mpg123_init() == MPG123_OK;  // a no-op since 1.27, kept for older ones
    if (!ready) return;
    h_ = mpg123_new(nullptr, nullptr);
    if (!h_) return;
    mpg123_param(h_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every rate and channel count, always as 16-bit signed samples.
    mpg123_format_none(h_);
    const long* rates = nullptr;
    std::size_t n = 0;
    mpg123_rates(&rates, &n);
    for (std::size_t i = 0; i < n; ++i) mpg123_format(h_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h_) != MPG123_OK) {
      mpg123_delete(h_);
      h_ = nullptr;
    }
  }
  ~Mpg123Decoder() override {
    if (h_) mpg123_delete(h_);
  }
  void Feed(std::span<const std::uint8_t> d) override {
    if (h_ && !d.empty()) mpg123_feed(h_, d.data(), d.size());
  }
  std::size_t Read(std::vector<std::int16_t>& out) override {
    if (!h_) return 0;
    for (int tries = 0; tries < 64; ++tries) {
      unsigned char* audio = nullptr;
      std::size_t bytes = 0;
      off_t num = 0;
      int rc = mpg123_decode_frame(h_, &num, &audio, &bytes);
      if (rc == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0, enc = 0;
        mpg123_getformat(h_, &rate, &channels, &enc);
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        continue;
      }
      if (rc == MPG123_OK && bytes) {
        auto* s = reinterpret_cast<const std::int16_t*>(audio);
        out.insert(out.end(), s, s + bytes / 2);
        return bytes / 2 / static_cast<std::size_t>(channels_);
      }
      if (rc == MPG123_OK) continue;  // a frame without output (the decoder's own start)
      return 0;  // needs more data, or damaged data it cannot get past
    }
    return 0;
  }

 private:
  mpg123_handle* h_ = nullptr;
};

}  // namespace

Mp3Factory BuiltInMp3Factory() {
  return [] { return std::unique_ptr<SoundDecoder>(new Mpg123Decoder()); };
}

}  // namespace swf::media
#else
namespace swf::media {
Mp3Factory BuiltInMp3Factory() { return {}; }
}  // namespace swf::media
#endif
