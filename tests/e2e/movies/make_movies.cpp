// Writes the movies the end-to-end tests and the demo play, with our own
// SWF writer:
//   e2e_movies demo OUT.swf [CLOSE_FRAME]   (sends CLOSE TRUE at that main-timeline frame)
//   e2e_movies big OUT.swf   the demo grown to 1 MB with shapes drawn over it
//   e2e_movies plain RRGGBB OUT.swf
//   e2e_movies fscommand COMMAND ARGS FRAME OUT.swf   (sends at FRAME, then stops)
//   e2e_movies button COMMAND ARGS OUT.swf   640 x 480 on blue: a red button on
//       the square (220, 140) to (420, 340) sends the command when released over it.
//   e2e_movies text OUT.swf   static text, an HTML field with an embedded font
//       and a field in a device font, with its font info and a variable.
//   e2e_movies move OUT.swf   320 x 240 on blue, 12 fps: a red 100 x 80 box
//       starts at (20, 20) and sends "started|1"; frame 6 moves it to
//       (180, 120), sends "arrived|frame 6" and stops.
//   e2e_movies tone IN.mp3 OUT.swf   12 fps on green, the MP3 as the main
//       timeline's stream sound; the timeline loops with it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/support/SwfSampleMovies.h"
#include "tests/support/SwfSoundWriter.h"
#include "tests/support/SwfButtonText.h"
#include "tests/support/SwfWriter.h"

namespace {

using namespace swf;
using namespace swf::test;

Rgba Hex(const std::string& s) {
  unsigned v = static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 16));
  return Rgba{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v), 255};
}

std::vector<std::uint8_t> Plain(Rgba color) {
  MovieWriter m(6, 640, 480, 12);
  m.Background(color);
  ShapeBuilder b;
  b.Rectangle(0, 0, 640 * kTwips, 480 * kTwips, b.AddSolidFill(color));
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1);
  m.ShowFrame();
  return m.Bytes();
}

// A blue stage with a red square; at `frame` it sends the command and stops.
std::vector<std::uint8_t> FsCommand(const std::string& command, const std::string& args, int frame) {
  MovieWriter m(6, 640, 480, 12);
  m.Background(Rgba{0, 0, 160, 255});
  ShapeBuilder b;
  b.Rectangle(220 * kTwips, 140 * kTwips, 200 * kTwips, 200 * kTwips, b.AddSolidFill(Rgba{220, 20, 20, 255}));
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1);
  for (int i = 1; i < frame; ++i) m.ShowFrame();
  Actions a;
  a.GetURL("FSCommand:" + command, args).Stop();
  m.DoAction(a);
  m.ShowFrame();
  return m.Bytes();
}

std::vector<std::uint8_t> ButtonCommand(const std::string& command, const std::string& args) {
  MovieWriter m(6, 640, 480, 12);
  m.Background(Rgba{0, 0, 160, 255});
  const Rgba faces[] = {{220, 20, 20, 255}, {240, 120, 20, 255}, {250, 220, 40, 255}};
  for (std::uint16_t i = 0; i < 3; ++i) {
    ShapeBuilder b;
    b.Rectangle(220 * kTwips, 140 * kTwips, 200 * kTwips, 200 * kTwips, b.AddSolidFill(faces[i]));
    m.DefineShape(b.Build(static_cast<std::uint16_t>(i + 1)));
  }
  Button button;
  button.id = 4;
  button.version = 2;
  button.records = {ButtonShows(ButtonRecord::Up | ButtonRecord::Hit, 1, 1), ButtonShows(ButtonRecord::Over, 2, 1),
                    ButtonShows(ButtonRecord::Down, 3, 1)};
  button.actions = {OnButton(button_cond::OverDownToOverUp, Actions().GetURL("FSCommand:" + command, args))};
  DefineButton(m, button);
  m.PlaceNew(1, 4);
  m.DoAction(Actions().Stop());
  m.ShowFrame();
  return m.Bytes();
}

std::vector<std::uint8_t> Text() {
  MovieWriter m(8, 320, 240, 12);
  m.Background({250, 250, 245, 255});
  Font font = BoxFont(1, 2, u"ABCD ");
  DefineFont(m, font);
  Font old = BoxFont(2, 1, u"AB");
  DefineFont(m, old);
  DefineFontInfo(m, old, 1, false);
  StaticText t;
  t.id = 3;
  t.version = 2;
  t.bounds = {0, 300 * kTwips, 0, 40 * kTwips};
  TextRecord r;
  r.fontId = 1;
  r.height = 24 * kTwips;
  r.color = Rgba{20, 40, 160, 255};
  r.x = 10 * kTwips;
  r.y = 30 * kTwips;
  r.glyphs = {{0, 16 * kTwips}, {1, 16 * kTwips}, {4, 10 * kTwips}, {2, 16 * kTwips}};
  t.records = {r};
  DefineText(m, t);
  EditText e;
  e.id = 4;
  e.bounds = {0, 300 * kTwips, 0, 120 * kTwips};
  e.fontId = 1;
  e.useOutlines = e.html = e.multiline = e.wordWrap = e.border = true;
  e.align = 2;
  e.leftMargin = 5 * kTwips;
  e.indent = 10 * kTwips;
  e.leading = 2 * kTwips;
  e.initialText = "<p align='right'><b>AB</b> <font size='20' color='#C02020'>CD</font></p><br><u>ABCD</u>";
  DefineEditText(m, e);
  EditText device = e;
  device.id = 5;
  device.fontId.reset();
  device.useOutlines = device.html = false;
  device.variable = "shown";
  device.initialText = "device";
  DefineEditText(m, device);
  m.PlaceNew(1, 3).PlaceNew(2, 4, Translate(10 * kTwips, 50 * kTwips), "field")
      .PlaceNew(3, 5, Translate(10 * kTwips, 180 * kTwips));
  m.DoAction(Actions().Push({"shown", "Hello"}).Op(avm1::Op::SetVariable).Stop());
  m.ShowFrame();
  return m.Bytes();
}

std::vector<std::uint8_t> Move() {
  MovieWriter m(6, 320, 240, 12);
  m.Background({0, 0, 255, 255});
  ShapeBuilder box;
  box.Rectangle(0, 0, 100 * kTwips, 80 * kTwips, box.AddSolidFill({255, 0, 0, 255}));
  m.DefineShape(box.Build(1));
  m.PlaceNew(1, 1, Translate(20 * kTwips, 20 * kTwips)).DoAction(Actions().GetURL("FSCommand:started", "1")).ShowFrame();
  for (int f = 2; f <= 5; ++f) m.ShowFrame();
  m.Move(1, Translate(180 * kTwips, 120 * kTwips))
      .DoAction(Actions().GetURL("FSCommand:arrived", "frame 6").Stop())
      .ShowFrame();
  return m.Bytes();
}

int Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "e2e_movies: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "demo" && argc == 3) return Write(argv[2], DemoMovie());
  if (what == "demo" && argc == 4) return Write(argv[2], DemoMovie(std::atoi(argv[3])));
  if (what == "big" && argc == 3) return Write(argv[2], BigMovie(1 << 20));
  if (what == "move" && argc == 3) return Write(argv[2], Move());
  if (what == "tone" && argc == 4) {
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<std::uint8_t> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (mp3.empty()) return 1;
    return Write(argv[3], Mp3StreamMovie(mp3, 12, 640, 480, Rgba{0, 128, 0, 255}));
  }
  if (what == "text" && argc == 3) return Write(argv[2], Text());
  if (what == "button" && argc == 5) return Write(argv[4], ButtonCommand(argv[2], argv[3]));
  if (what == "plain" && argc == 4) return Write(argv[3], Plain(Hex(argv[2])));
  if (what == "fscommand" && argc == 6) return Write(argv[5], FsCommand(argv[2], argv[3], std::atoi(argv[4])));
  std::cerr << "usage: e2e_movies demo OUT [CLOSE_FRAME] | big OUT | plain RRGGBB OUT | fscommand COMMAND ARGS FRAME OUT | move OUT\n";
  return 2;
}
