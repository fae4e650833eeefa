// Buttons: reading their tags, the state shown, hit areas under transforms
// and masks, and the actions run on pointer and key transitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenCheck.h"
#include "swf/Player.h"
#include "swf/display/Stage.h"
#include "swf/format/Movie.h"
#include "tests/support/SwfButtonText.h"

namespace swf {
namespace {

using namespace swf::test;
namespace bc = button_cond;
// Pixel sizes below are multiplied by T to give the twip units that shapes and matrices take.
constexpr int T = kTwips;

// Three buttons are written and read back. The first is version 2 with a menu flag, a translated
// record, a colour transform, a blend mode and a key-only action. The second is version 1. The
// third is version 2 with an empty action list.
TEST(ButtonRead, RoundTripsWhatTheWriterWrites) {
  Button two;
  two.id = 7;
  two.version = 2;
  two.trackAsMenu = true;
  two.records = {ButtonShows(ButtonRecord::Up | ButtonRecord::Hit, 1, 1, Translate(5 * T, 6 * T)),
                 ButtonShows(ButtonRecord::Over, 2, 2)};
  two.records[1].cxform.rMul = 128;
  two.records[1].blendMode = 3;
  // Conditions 0 with key code 97 ('a') makes a handler that answers only a key; the first entry
  // ORs two transition flags into one mask.
  two.actions = {OnButton(bc::OverDownToOverUp | bc::OverDownToIdle, Actions().Trace("a")),
                 OnButton(0, Actions().Trace("k"), 97)};
  Button one;
  one.id = 8;
  one.records = {ButtonShows(ButtonRecord::Hit | ButtonRecord::Down, 1, 3)};
  one.actions = {OnButton(bc::OverDownToOverUp, Actions().Stop())};
  // Copies `one` and then empties its actions, so the version 2 tag is read with no action records
  // after the button records.
  Button bare = one;
  bare.id = 9;
  bare.version = 2;
  bare.actions.clear();

  // ReadButton gets each button's own version because the tag layout depends on it; each field is
  // compared separately so a failure names the field.
  for (const Button& b : {two, one, bare}) {
    BitWriter w;
    WriteButton(w, b);
    auto bytes = w.Take();
    Reader r(bytes.data(), bytes.size());
    Button got = ReadButton(r, b.version);
    EXPECT_EQ(got.id, b.id);
    EXPECT_EQ(got.trackAsMenu, b.trackAsMenu);
    ASSERT_EQ(got.records.size(), b.records.size());
    for (std::size_t i = 0; i < b.records.size(); ++i) {
      EXPECT_EQ(got.records[i].states, b.records[i].states);
      EXPECT_EQ(got.records[i].characterId, b.records[i].characterId);
      EXPECT_EQ(got.records[i].depth, b.records[i].depth);
      EXPECT_EQ(got.records[i].matrix, b.records[i].matrix);
      EXPECT_EQ(got.records[i].cxform, b.records[i].cxform);
      EXPECT_EQ(got.records[i].blendMode, b.records[i].blendMode);
    }
    ASSERT_EQ(got.actions.size(), b.actions.size());
    for (std::size_t i = 0; i < b.actions.size(); ++i) {
      EXPECT_EQ(got.actions[i].conditions, b.actions[i].conditions);
      EXPECT_EQ(got.actions[i].keyCode, b.actions[i].keyCode);
      EXPECT_EQ(got.actions[i].actions, b.actions[i].actions);
    }
  }
}

// Colour transform and sound tags name a button by id and change the button already defined. A
// sound tag for an unknown id is dropped without adding a warning, as the final check shows.
TEST(ButtonRead, CxformAndSoundTagsAmendTheButton) {
  MovieWriter m(6, 100, 100);
  Button b;
  b.id = 3;
  b.records = {ButtonShows(ButtonRecord::Up, 3, 1)};
  DefineButton(m, b);
  CxForm cx;
  cx.gMul = 0;
  DefineButtonCxform(m, 3, cx);
  DefineButtonSound(m, 3, {0, 11, 0, 12});
  DefineButtonSound(m, 99, {1, 2, 3, 4});  // no such button: ignored
  m.ShowFrame();
  Movie movie = ParseMovie(m.Bytes());
  const Character* c = movie.Find(3);
  ASSERT_TRUE(c && c->button);
  EXPECT_EQ(c->button->cxform, cx);
  EXPECT_EQ(c->button->sounds, (std::array<std::uint16_t, 4>{0, 11, 0, 12}));
  EXPECT_TRUE(movie.warnings.empty());
}

// A 200 x 200 stage. Button 10: up red, over green, down blue squares, hit
// area the 40 x 40 square at (20, 20) to (60, 60) px of its own space; each
// transition traces its name. `place` puts it on the stage.
struct Fixture {
  // The half-stage shape at depth 1 with clipDepth 5 masks every depth up to 5, which includes the
  // button at depth 2.
  bool mask = false;       // a mask over the left half of the stage covers it
  bool inSprite = false;   // inside a sprite scaled 2x and moved by (100, 0)
  // Sets trackAsMenu, which turns drag out and back while pressed into the menuOut and menuIn
  // transitions.
  bool menu = false;
};

// Shapes 1 to 4 are the same 40 x 40 square in red, green, blue and black, and shape 5 is the
// left-half mask. The button shows 1, 2 and 3 for up, over and down, and uses black 4 as its hit
// area. On the stage the button is moved by 100 px, so its hit area lies at 120..160 by 20..60.
std::vector<std::uint8_t> ButtonMovie(const Fixture& f) {
  MovieWriter m(6, 200, 200);
  m.Background({255, 255, 255, 255});
  const Rgba colors[] = {{220, 40, 40, 255}, {40, 180, 60, 255}, {40, 70, 220, 255}, {0, 0, 0, 255}};
  for (std::uint16_t i = 0; i < 4; ++i) {
    ShapeBuilder s;
    s.Rectangle(20 * T, 20 * T, 40 * T, 40 * T, s.AddSolidFill(colors[i]));
    m.DefineShape(s.Build(static_cast<std::uint16_t>(i + 1)));
  }
  ShapeBuilder half;
  half.Rectangle(0, 0, 100 * T, 200 * T, half.AddSolidFill({0, 0, 0, 255}));
  m.DefineShape(half.Build(5));
  Button b;
  b.id = 10;
  b.version = 2;
  b.trackAsMenu = f.menu;
  b.records = {ButtonShows(ButtonRecord::Up, 1, 1), ButtonShows(ButtonRecord::Over, 2, 1),
               ButtonShows(ButtonRecord::Down, 3, 1), ButtonShows(ButtonRecord::Hit, 4, 2)};
  // Each transition flag traces its own name, so the trace list records the order of transitions
  // the player reported.
  const std::pair<std::uint16_t, const char*> events[] = {
      {bc::IdleToOverUp, "rollOver"}, {bc::OverUpToIdle, "rollOut"},      {bc::OverUpToOverDown, "press"},
      {bc::OverDownToOverUp, "release"}, {bc::OverDownToOutDown, "dragOut"}, {bc::OutDownToOverDown, "dragOver"},
      {bc::OutDownToIdle, "releaseOutside"}, {bc::OverDownToIdle, "menuOut"}, {bc::IdleToOverDown, "menuIn"}};
  for (auto [cond, name] : events) b.actions.push_back(OnButton(cond, Actions().Trace(name)));
  // The key handlers use conditions 0. As the keys case shows, character 'a' fires the first, and
  // virtual key 37 reaches code 1 while 39 and 'b' fire nothing.
  b.actions.push_back(OnButton(0, Actions().Trace("key a"), 'a'));
  b.actions.push_back(OnButton(0, Actions().Trace("key left"), 1));
  DefineButton(m, b);
  if (f.inSprite) {
    TimelineWriter sprite;
    sprite.PlaceNew(1, 10).ShowFrame();
    m.DefineSprite(20, sprite);
  }
  if (f.mask) {
    PlaceObject p;
    p.depth = 1;
    p.characterId = 5;
    p.clipDepth = 5;
    m.Place(p);
  }
  // Scaling by 2 then moving by 100 px maps the hit square to 140..220 by 40..120, partly off the
  // 200 px stage.
  if (f.inSprite) m.PlaceNew(2, 20, ScaleRotate(2, 2, 0, 100 * T, 0));
  else m.PlaceNew(2, 10, Translate(100 * T, 0));
  m.ShowFrame();
  return m.Bytes();
}

struct Event {
  // For 'c' and 'k' events the x field carries the character or key code and y is unused.
  char kind;  // m move, d down, u up, c character, k virtual key
  int x = 0, y = 0;
};

struct InputCase {
  const char* name;
  Fixture fixture;
  std::vector<Event> events;
  std::vector<std::string> traces;
};

// The button sits at (120..160, 20..60) px unless the case moves it.
std::vector<InputCase> InputCases() {
  // The cases pin down several rules. A press with no earlier move still rolls over first. A press
  // that starts elsewhere gives no release on the button. The edge pixels show the hit area is
  // half-open: 119 and 160 miss while 120 and 159 hit.
  return {
      {"roll_over_and_out", {}, {{'m', 130, 30}, {'m', 140, 40}, {'m', 10, 10}}, {"rollOver", "rollOut"}},
      {"click", {}, {{'m', 130, 30}, {'d', 130, 30}, {'u', 130, 30}}, {"rollOver", "press", "release"}},
      {"click_without_move", {}, {{'d', 130, 30}, {'u', 131, 31}}, {"rollOver", "press", "release"}},
      {"click_elsewhere", {}, {{'d', 60, 30}, {'u', 60, 30}, {'m', 70, 70}}, {}},
      {"press_elsewhere_release_on_it", {}, {{'d', 60, 30}, {'m', 130, 30}, {'u', 130, 30}}, {"rollOver"}},
      {"drag_out_and_back", {}, {{'d', 130, 30}, {'m', 10, 10}, {'m', 130, 30}, {'u', 130, 30}},
       {"rollOver", "press", "dragOut", "dragOver", "release"}},
      {"release_outside", {}, {{'d', 130, 30}, {'m', 10, 10}, {'u', 10, 10}},
       {"rollOver", "press", "dragOut", "releaseOutside"}},
      {"edge_pixels", {}, {{'m', 119, 30}, {'m', 120, 30}, {'m', 159, 59}, {'m', 160, 59}},
       {"rollOver", "rollOut"}},
      {"menu_drag_out", {.menu = true}, {{'d', 130, 30}, {'m', 10, 10}, {'m', 130, 30}, {'u', 130, 30}},
       {"rollOver", "press", "menuOut", "menuIn", "release"}},
      {"keys", {}, {{'c', 'a'}, {'c', 'b'}, {'k', 37}, {'k', 39}}, {"key a", "key left"}},
      // The mask covers x < 100: the button at 120.. is outside it, so hidden and not hit.
      {"masked_out", {.mask = true}, {{'d', 130, 30}, {'u', 130, 30}}, {}},
      // Scaled 2x and moved by 100: the hit square is (140..220, 40..120) px, on a 200 px stage.
      {"sprite_scaled_outside", {.inSprite = true}, {{'d', 130, 30}, {'u', 130, 30}}, {}},
      {"sprite_scaled_inside", {.inSprite = true}, {{'d', 190, 110}, {'u', 190, 110}},
       {"rollOver", "press", "release"}},
  };
}

class ButtonInput : public ::testing::TestWithParam<InputCase> {};

// Every event goes straight to the player in order, and onTrace appends each trace, so the whole
// transition sequence is compared at once.
TEST_P(ButtonInput, RunsTheActionsOfEachTransition) {
  const InputCase& c = GetParam();
  Player p;
  std::vector<std::string> traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(ButtonMovie(c.fixture));
  p.Advance();
  for (const Event& e : c.events) {
    switch (e.kind) {
      case 'm': p.MouseMove(e.x, e.y); break;
      case 'd': p.MouseDown(e.x, e.y); break;
      case 'u': p.MouseUp(e.x, e.y); break;
      // Any kind other than m, d, u or c is sent as a virtual key.
      case 'c': p.KeyChar(e.x); break;
      default: p.KeyDown(e.x); break;
    }
  }
  EXPECT_EQ(traces, c.traces);
}

INSTANTIATE_TEST_SUITE_P(Engine, ButtonInput, ::testing::ValuesIn(InputCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The render at 400 x 400 comes before the moves, so the moves use that doubled viewport. For
// example, 250, 50 halves to stage 125, 25, which is inside 120..160.
TEST(ButtonInput, PointerMapsThroughTheViewport) {
  // Rendered at twice the stage size: the button's pixels double too.
  Player p;
  std::vector<std::string> traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(ButtonMovie({}));
  p.Advance();
  RenderImage(p, 400, 400);
  p.MouseMove(130, 30);  // stage (65, 15): off the button
  EXPECT_TRUE(traces.empty());
  EXPECT_FALSE(p.OverButton());
  p.MouseMove(250, 50);  // stage (125, 25)
  EXPECT_EQ(traces, std::vector<std::string>{"rollOver"});
  EXPECT_TRUE(p.OverButton());
}

// The button fills the whole stage inside sprite 3, which is placed as "holder". Its release
// action sets "where" and sends an FSCommand, and the checks show the variable lands in holder
// rather than the root.
TEST(ButtonInput, ActionsRunInTheTimelineHoldingTheButton) {
  MovieWriter m(6, 100, 100);
  ShapeBuilder s;
  s.Rectangle(0, 0, 100 * T, 100 * T, s.AddSolidFill({0, 0, 0, 255}));
  m.DefineShape(s.Build(1));
  Button b;
  b.id = 2;
  b.version = 2;
  b.records = {ButtonShows(ButtonRecord::Up | ButtonRecord::Hit, 1, 1)};
  b.actions = {OnButton(bc::OverDownToOverUp, Actions().Push({"where", 1}).Op(avm1::Op::SetVariable)
                                                  .GetURL("FSCommand:quit", "true"))};
  DefineButton(m, b);
  TimelineWriter inner;
  inner.PlaceNew(1, 2).ShowFrame();
  m.DefineSprite(3, inner);
  m.PlaceNew(1, 3, {}, "holder").ShowFrame();
  Player p;
  std::vector<std::string> commands;
  p.onFSCommand = [&](const std::string& c, const std::string& a) { commands.push_back(c + "/" + a); };
  p.Load(m.Bytes());
  p.Advance();
  // A press and release at the same point with no prior move still produce a release, as the
  // click_without_move case shows.
  p.MouseDown(50, 50);
  p.MouseUp(50, 50);
  EXPECT_EQ(commands, std::vector<std::string>{"quit/true"});
  Stage& stage = *p.GetStage();
  Clip* holder = stage.ResolveTarget(&stage.Root(), "holder");
  ASSERT_TRUE(holder);
  EXPECT_TRUE(holder->vars.count("where"));
  EXPECT_FALSE(stage.Root().vars.count("where"));
}

// What each state shows, drawn.
struct StateCase {
  const char* name;
  std::vector<Event> events;
};

class ButtonGolden : public ::testing::TestWithParam<StateCase> {};

// Only move, down and up events occur here, so any kind other than m or d is treated as up.
TEST_P(ButtonGolden, ShowsTheStateOfThePointer) {
  Player p;
  p.Load(ButtonMovie({}));
  p.Advance();
  for (const Event& e : GetParam().events) {
    if (e.kind == 'm') p.MouseMove(e.x, e.y);
    else if (e.kind == 'd') p.MouseDown(e.x, e.y);
    else p.MouseUp(e.x, e.y);
  }
  // Each state's render is compared against the stored image of the case's name.
  ExpectGolden(RenderImage(p, 200, 200), GetParam().name);
}

// The last case presses on the button and then drags off it, giving the pressed-but-outside state.
INSTANTIATE_TEST_SUITE_P(Engine, ButtonGolden,
                         ::testing::Values(StateCase{"button_up", {}},
                                           StateCase{"button_over", {{'m', 130, 30}}},
                                           StateCase{"button_down", {{'d', 130, 30}}},
                                           StateCase{"button_out_down", {{'d', 130, 30}, {'m', 10, 10}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swf
