// A text-heavy frame: forty wrapped HTML fields in a device font (DejaVu),
// retyped by script every frame, and a page of static text in an embedded
// font, advanced and drawn at 1920 x 1080.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "swf/Player.h"
#include "swf/raster/Raster.h"
#include "tests/support/SwfButtonText.h"

namespace {

using namespace swf;
using namespace swf::test;

std::vector<std::uint8_t> TextMovie() {
  MovieWriter m(8, 1920, 1080, 30);
  m.Background(Rgba{250, 250, 245, 255});
  DefineFont(m, BoxFont(1, 3, u"ABCD "));
  StaticText page;
  page.id = 2;
  page.bounds = {0, 1900 * kTwips, 0, 1000 * kTwips};
  for (int line = 0; line < 40; ++line) {
    TextRecord r;
    r.fontId = 1;
    r.height = 18 * kTwips;
    r.color = Rgba{40, 40, 40, 255};
    r.x = 1000 * kTwips;
    r.y = static_cast<std::int16_t>((30 + line * 25) * kTwips);
    for (int g = 0; g < 70; ++g) r.glyphs.push_back({static_cast<std::uint32_t>((g * 7 + line) % 5), 12 * kTwips});
    page.records.push_back(r);
  }
  DefineText(m, page);
  m.PlaceNew(1, 2);
  for (int i = 0; i < 40; ++i) {
    EditText e;
    e.id = static_cast<std::uint16_t>(10 + i);
    e.bounds = {0, 460 * kTwips, 0, 100 * kTwips};
    e.html = e.multiline = e.wordWrap = true;
    e.height = 13 * kTwips;
    e.initialText = "<p>A <b>field</b> of text</p>";
    DefineEditText(m, e);
    m.PlaceNew(static_cast<std::uint16_t>(2 + i), e.id,
               Translate((10 + (i % 2) * 480) * kTwips, (10 + (i / 2) * 52) * kTwips),
               "f" + std::to_string(i));
  }
  // Each frame retypes every field; the movie loops between its two frames.
  auto retype = [](const std::string& word) {
    Actions a;
    for (int i = 0; i < 40; ++i)
      a.Push({"f" + std::to_string(i)}).Op(avm1::Op::GetVariable)
          .Push({"htmlText",
                 "<p>" + word + " <font color='#C02020'>" + std::to_string(i) +
                     "</font>: the quick brown fox jumps over the lazy dog, <i>again and again</i>, "
                     "while the <u>text</u> wraps inside its field.</p>"})
          .Op(avm1::Op::SetMember);
    return a;
  };
  m.DoAction(retype("Odd")).ShowFrame();
  m.DoAction(retype("Even")).ShowFrame();
  return m.Bytes();
}

std::vector<std::uint8_t> DejaVu(const std::string&, bool bold, bool) {
  std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans") + (bold ? "-Bold" : "") + ".ttf",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_TextFrame(benchmark::State& state) {
  const auto bytes = TextMovie();
  Player player;
  player.SetDeviceFontLoader(DejaVu);
  player.Load(bytes);
  player.SetQuality(state.range(0) ? "High" : "Low");
  std::vector<std::uint32_t> pixels(1920 * 1080);
  raster::Canvas canvas(pixels.data(), 1920, 1080, 1920);
  for (auto _ : state) {
    player.Advance();
    player.Render(canvas);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(state.range(0) ? "anti-aliased" : "aliased");
}
BENCHMARK(BM_TextFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
