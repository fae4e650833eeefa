#pragma once
// Minimal PNG encoder for rendered frames (thumbnails, tests, swfrender).
#include <cstdint>
#include <vector>

namespace swf {

// Premultiplied 0xAARRGGBB pixels to an 8-bit RGBA PNG (straight alpha).
std::vector<std::uint8_t> EncodePng(const std::uint32_t* pixels, int width, int height, int stride);

// One premultiplied pixel to straight R, G, B, A bytes.
void Unpremultiply(std::uint32_t argb, std::uint8_t out[4]);

}  // namespace swf
