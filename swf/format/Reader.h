#pragma once
// Bounds-checked reading of the file's little-endian bytes and bit fields.
// Running past the end throws swf::Error; nothing reads outside the buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "swf/Error.h"

namespace swf {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit Reader(std::span<const std::uint8_t> s) : data_(s.data()), size_(s.size()) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return size_; }
  std::size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ >= size_; }
  const std::uint8_t* Data() const { return data_; }

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
  double Fixed8();   // signed 8.8
  double Fixed16();  // signed 16.16
  float F32();
  double F64();      // action record double: two 32-bit words, high first
  std::string String();  // up to NUL (or end of data)
  std::span<const std::uint8_t> Bytes(std::size_t n);
  void Skip(std::size_t n);
  // Sub-reader over the next n bytes; this reader moves past them.
  Reader Sub(std::size_t n);

  std::uint32_t Bits(unsigned n);
  std::int32_t SBits(unsigned n);
  double FBits(unsigned n);  // signed 16.16 bit field
  void Align() { bit_ = 0; }

 private:
  void Need(std::size_t n) const;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  unsigned bit_ = 0;  // bits already used of data_[pos_-1] when non-zero
  std::uint8_t cur_ = 0;
};

}  // namespace swf
