// Writes the movies of the movie control's end-to-end test into a folder:
//   move.swf  320 x 240 on blue, 12 fps. A red 100 x 80 box starts at
//             (20, 20) and sends "started|1"; frame 6 moves it to
//             (180, 120), sends "arrived|frame 6" and stops.
//   bad.swf   text, not a movie.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/SwfWriter.h"

namespace {

using swf::test::Actions;
using swf::test::kTwips;

std::vector<std::uint8_t> MoveMovie() {
  swf::test::MovieWriter m(6, 320, 240, 12);
  m.Background({0, 0, 255, 255});
  swf::test::ShapeBuilder box;
  box.Rectangle(0, 0, 100 * kTwips, 80 * kTwips, box.AddSolidFill({255, 0, 0, 255}));
  m.DefineShape(box.Build(1));
  m.PlaceNew(1, 1, swf::test::Translate(20 * kTwips, 20 * kTwips))
      .DoAction(Actions().GetURL("FSCommand:started", "1"))
      .ShowFrame();
  for (int f = 2; f <= 5; ++f) m.ShowFrame();
  m.Move(1, swf::test::Translate(180 * kTwips, 120 * kTwips))
      .DoAction(Actions().GetURL("FSCommand:arrived", "frame 6").Stop())
      .ShowFrame();
  return m.Bytes();
}

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_movie FOLDER\n");
    return 2;
  }
  std::string dir = argv[1];
  std::string bad = "This is a text file, not a movie.\n";
  if (!Write(dir + "/move.swf", MoveMovie()) ||
      !Write(dir + "/bad.swf", std::vector<std::uint8_t>(bad.begin(), bad.end()))) {
    std::fprintf(stderr, "make_test_movie: cannot write to %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
