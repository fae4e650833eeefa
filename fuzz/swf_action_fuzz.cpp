// Runs arbitrary bytes as frame script: the input (less its first byte, which
// picks the file version and the player settings) becomes the DoAction of the
// main timeline and of a clip inside a small valid movie, so every input
// reaches the script engine instead of stopping in the tag reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PlayMovie.h"
#include "tests/support/SwfWriter.h"

namespace {

std::vector<std::uint8_t> MovieAround(const std::uint8_t* data, std::size_t size) {
  using namespace swf::test;
  const unsigned pick = size ? data[0] : 0;
  std::vector<std::uint8_t> code;
  if (size > 1) code.assign(data + 1, data + size);
  code.push_back(0);  // end of actions, in case the input has none

  MovieWriter movie(5 + static_cast<int>(pick % 4), 550, 400, 24);  // script versions 5 to 8
  ShapeBuilder square;
  square.Rectangle(0, 0, 100 * kTwips, 100 * kTwips, square.AddSolidFill({200, 40, 40, 255}));
  movie.DefineShape(square.Build(1));
  TimelineWriter clip;
  clip.PlaceNew(1, 1);
  clip.Tag(12, code, true);
  clip.ShowFrame().ShowFrame();
  movie.DefineSprite(2, clip);
  movie.PlaceNew(1, 2, Translate(50 * kTwips, 50 * kTwips), "clip");
  movie.Tag(12, code, true);
  movie.ShowFrame();
  movie.ShowFrame();  // a second frame, so the script runs again when the timeline loops
  return movie.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> movie = MovieAround(data, size);
  fuzz::PlayMovie(movie, size ? data[0] / 4u : 0u);
  return 0;
}
