#pragma once
// Sample movies for the demo, the end-to-end tests and the benchmarks.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace swf::test {

// A night sky: a radial-gradient backdrop, a moon and six translucent
// bubbles drifting on their own loops (800 x 600, 24 fps, compressed).
// closeAt > 0: the main timeline runs that many frames and its last one
// sends CLOSE TRUE (for measuring the frame rate from outside).
std::vector<std::uint8_t> DemoMovie(int closeAt = 0);
// The demo grown to at least `bytes` (uncompressed) with detailed shapes
// that later frames place over it, one a frame.
std::vector<std::uint8_t> BigMovie(std::size_t bytes);
// The demo's sky and moon under two hundred still stars, with one small
// bubble moving.
std::vector<std::uint8_t> MostlyStillMovie();
// Large shapes over the whole stage, every one moving every frame.
std::vector<std::uint8_t> FullMotionMovie();

}  // namespace swf::test
