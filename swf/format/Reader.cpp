#include "swf/format/Reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace swf {

void Reader::Need(std::size_t n) const {
  if (n > size_ - pos_) throw Error("Movie data ends too early");
}

std::uint8_t Reader::U8() {
  Align();
  Need(1);
  return data_[pos_++];
}

std::uint16_t Reader::U16() {
  Align();
  Need(2);
  std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

std::uint32_t Reader::U32() {
  Align();
  Need(4);
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + i];
  pos_ += 4;
  return v;
}

double Reader::Fixed8() { return S16() / 256.0; }
double Reader::Fixed16() { return S32() / 65536.0; }

float Reader::F32() { return std::bit_cast<float>(U32()); }

double Reader::F64() {
  std::uint64_t hi = U32();
  std::uint64_t lo = U32();
  return std::bit_cast<double>((hi << 32) | lo);
}

std::string Reader::String() {
  Align();
  const std::uint8_t* begin = data_ + pos_;
  const std::uint8_t* end = data_ + size_;
  const std::uint8_t* nul = std::find(begin, end, std::uint8_t{0});
  std::string s(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nul - begin));
  pos_ += s.size() + (nul != end ? 1 : 0);
  return s;
}

std::span<const std::uint8_t> Reader::Bytes(std::size_t n) {
  Align();
  Need(n);
  std::span<const std::uint8_t> s(data_ + pos_, n);
  pos_ += n;
  return s;
}

void Reader::Skip(std::size_t n) {
  Align();
  Need(n);
  pos_ += n;
}

Reader Reader::Sub(std::size_t n) {
  auto b = Bytes(n);
  return Reader(b.data(), b.size());
}

std::uint32_t Reader::Bits(unsigned n) {
  if (n > 32) throw Error("Bit field too wide");
  std::uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (bit_ == 0) {
      Need(1);
      cur_ = data_[pos_++];
      bit_ = 8;
    }
    --bit_;
    v = (v << 1) | ((cur_ >> bit_) & 1u);
  }
  return v;
}

std::int32_t Reader::SBits(unsigned n) {
  std::uint32_t v = Bits(n);
  if (n == 0) return 0;
  if (n < 32 && (v & (1u << (n - 1)))) v |= ~((1u << n) - 1);
  return static_cast<std::int32_t>(v);
}

double Reader::FBits(unsigned n) { return SBits(n) / 65536.0; }

}  // namespace swf
