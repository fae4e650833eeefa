// Uncompressed samples: 8-bit unsigned or 16-bit little-endian (the
// "native" variant is little-endian too in every movie we have seen).
#include "swf/media/SoundDecoder.h"

namespace swf::media {
namespace {

class PcmDecoder : public SoundDecoder {
 public:
  explicit PcmDecoder(const SoundFormat& f) : is16_(f.is16) {
    rate_ = f.rate;
    channels_ = f.Channels();
  }
  void Feed(std::span<const std::uint8_t> d) override {
    if (pos_ == data_.size()) {
      data_.clear();
      pos_ = 0;
    }
    data_.insert(data_.end(), d.begin(), d.end());
  }
  std::size_t Read(std::vector<std::int16_t>& out) override {
    const std::size_t frameBytes = static_cast<std::size_t>(channels_) * (is16_ ? 2 : 1);
    std::size_t frames = std::min<std::size_t>((data_.size() - pos_) / frameBytes, 4096);
    for (std::size_t i = 0; i < frames * channels_; ++i) {
      if (is16_) {
        out.push_back(static_cast<std::int16_t>(data_[pos_] | (data_[pos_ + 1] << 8)));
        pos_ += 2;
      } else {
        out.push_back(static_cast<std::int16_t>((data_[pos_++] - 128) << 8));
      }
    }
    return frames;
  }

 private:
  bool is16_;
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<SoundDecoder> NewPcmDecoder(const SoundFormat& f) { return std::make_unique<PcmDecoder>(f); }

}  // namespace swf::media
