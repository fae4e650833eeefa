// The movie ADPCM format: a 2-bit code size (2 to 5 bits per sample), then
// packets of 4096 frames, each opening with a 16-bit sample and a 6-bit step
// index per channel.
#include <algorithm>
#include <deque>

#include "swf/media/SoundDecoder.h"

namespace swf::media {
namespace {

constexpr int kSteps[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60,
    66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371,
    408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878,
    2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845,
    8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086,
    29794, 32767};
constexpr int kIndex2[] = {-1, 2};
constexpr int kIndex3[] = {-1, -1, 2, 4};
constexpr int kIndex4[] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndex5[] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
constexpr const int* kIndexTables[] = {kIndex2, kIndex3, kIndex4, kIndex5};

// Feed queues whole pieces, and Read decodes them in order. Each piece opens with its own code
// size. Read returns frames (one sample per channel) for one packet at a time, and returns 0 once
// every queued piece is used up.
class AdpcmDecoder : public SoundDecoder {
 public:
  explicit AdpcmDecoder(const SoundFormat& f) {
    rate_ = f.rate;
    channels_ = f.Channels();
  }
  void Feed(std::span<const std::uint8_t> d) override { pending_.emplace_back(d.begin(), d.end()); }

  std::size_t Read(std::vector<std::int16_t>& out) override {
    for (;;) {
      if (!started_) {
        if (pending_.empty()) return 0;
        data_ = std::move(pending_.front());
        pending_.pop_front();
        bit_ = 0;
        // A piece too short for the code size is dropped.
        if (!Has(2)) continue;
        bits_ = static_cast<int>(Bits(2)) + 2;
        started_ = true;
      }
      std::size_t n = Packet(out);
      if (n) return n;
      // Whatever is left of a piece after its last whole packet header is discarded; the next
      // piece starts a fresh bit position and code size.
      started_ = false;  // this piece is used up
    }
  }

 private:
  // Counts in bits across the whole current piece.
  bool Has(std::size_t n) const { return bit_ + n <= data_.size() * 8; }
  std::uint32_t Bits(int n) {
    std::uint32_t v = 0;
    // Reads most significant bit first.
    for (int i = 0; i < n; ++i, ++bit_) v = (v << 1) | ((data_[bit_ >> 3] >> (7 - (bit_ & 7))) & 1);
    return v;
  }

  std::size_t Packet(std::vector<std::int16_t>& out) {
    // Each channel's header is a 16-bit sample plus a 6-bit step index, 22 bits in all.
    const std::size_t head = 22u * channels_;
    if (!Has(head)) return 0;
    int sample[2], index[2];
    for (int c = 0; c < channels_; ++c) {
      sample[c] = static_cast<std::int16_t>(Bits(16));
      index[c] = static_cast<int>(Bits(6));
      // The header sample counts as the packet's first frame, which is why frames starts at 1.
      out.push_back(static_cast<std::int16_t>(sample[c]));
    }
    std::size_t frames = 1;
    const int* table = kIndexTables[bits_ - 2];
    const std::uint32_t sign = 1u << (bits_ - 1);
    // A packet ends after 4096 frames, or earlier when too few bits remain for another full frame
    // across all channels.
    while (frames < 4096 && Has(static_cast<std::size_t>(bits_) * channels_)) {
      for (int c = 0; c < channels_; ++c) {
        std::uint32_t code = Bits(bits_);
        int step = kSteps[index[c]];
        int diff = 0;
        // Each magnitude bit adds a halved step. With step = 16 and 4-bit code 5, this gives 16 +
        // 4, and the final step/8 below brings it to 22.
        for (std::uint32_t k = sign >> 1; k; k >>= 1, step >>= 1)
          if (code & k) diff += step;
        diff += step;
        // The top code bit picks subtraction.
        sample[c] = std::clamp(code & sign ? sample[c] - diff : sample[c] + diff, -32768, 32767);
        // The index is clamped to stay within the 89-entry step table.
        index[c] = std::clamp(index[c] + table[code & (sign - 1)], 0, 88);
        out.push_back(static_cast<std::int16_t>(sample[c]));
      }
      ++frames;
    }
    return frames;
  }

  std::deque<std::vector<std::uint8_t>> pending_;
  std::vector<std::uint8_t> data_;
  std::size_t bit_ = 0;
  int bits_ = 4;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<SoundDecoder> NewAdpcmDecoder(const SoundFormat& f) { return std::make_unique<AdpcmDecoder>(f); }

}  // namespace swf::media
