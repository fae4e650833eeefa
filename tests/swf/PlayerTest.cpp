// Timeline and script behaviour through the player API.
#include <gtest/gtest.h>

#include "swf/Player.h"
#include "swf/display/Stage.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using test::Actions;
using test::MovieWriter;
using test::TimelineWriter;

struct Recorder {
  std::vector<std::string> lines;
  void Attach(Player& p) {
    p.onTrace = [this](const std::string& t) { lines.push_back(t); };
    p.onFSCommand = [this](const std::string& c, const std::string& a) { lines.push_back("fs:" + c + "|" + a); };
    p.onGetURL = [this](const std::string& u, const std::string& t) { lines.push_back("url:" + u + "|" + t); };
  }
};

using Lines = std::vector<std::string>;

Lines Play(const std::vector<std::uint8_t>& movie, int ticks, Player* out = nullptr) {
  Player local;
  Player& p = out ? *out : local;
  Recorder rec;
  rec.Attach(p);
  p.Load(movie);
  for (int i = 0; i < ticks; ++i) p.Advance();
  p.onTrace = nullptr;
  p.onFSCommand = nullptr;
  p.onGetURL = nullptr;
  return rec.lines;
}

Shape Box(std::uint16_t id) {
  test::ShapeBuilder b;
  b.Rectangle(0, 0, 200, 200, b.AddSolidFill({255, 0, 0, 255}));
  return b.Build(id);
}

std::vector<int> Depths(const Clip& c) {
  std::vector<int> d;
  for (auto& [depth, o] : c.displayList) d.push_back(depth * 100 + o.characterId);
  return d;
}

TEST(Timeline, LoopsAndCountsFrames) {
  MovieWriter m(6, 100, 100);
  for (int f = 1; f <= 3; ++f) m.DoAction(Actions().Trace(f)).ShowFrame();
  Player p;
  EXPECT_EQ(Play(m.Bytes(), 7, &p), (Lines{"1", "2", "3", "1", "2", "3", "1"}));
  EXPECT_EQ(p.CurrentFrame(), 1);
  EXPECT_EQ(p.TotalFrames(), 3);
}

TEST(Timeline, StopAndPlay) {
  MovieWriter m(6, 100, 100);
  m.DefineShape(Box(1));
  m.PlaceNew(1, 1).DoAction(Actions().Trace("a")).ShowFrame();
  m.DoAction(Actions().Trace("b").Stop()).ShowFrame();
  m.DoAction(Actions().Trace("c")).ShowFrame();
  Player p;
  EXPECT_EQ(Play(m.Bytes(), 5, &p), (Lines{"a", "b"}));
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_EQ(p.CurrentFrame(), 2);
  // A stopped movie asks for no repaint.
  std::vector<std::uint32_t> px(100 * 100);
  raster::Canvas canvas(px.data(), 100, 100, 100);
  p.Render(canvas);
  p.Advance();
  EXPECT_FALSE(p.NeedsRender());
  p.Play();
  p.Advance();
  EXPECT_EQ(p.CurrentFrame(), 3);
  EXPECT_FALSE(p.NeedsRender());  // frame 3 changes nothing visible
  p.Advance();                    // back to frame 1: the box is placed again
  EXPECT_TRUE(p.NeedsRender());
  p.Stop();
  EXPECT_FALSE(p.IsPlaying());
}

TEST(Timeline, GotoBackwardRebuildsDisplayList) {
  MovieWriter m(6, 100, 100);
  for (std::uint16_t id = 1; id <= 3; ++id) m.DefineShape(Box(id));
  m.PlaceNew(1, 1).ShowFrame();                              // 1: A
  m.PlaceNew(2, 2).ShowFrame();                              // 2: A B
  m.Remove(1).PlaceNew(3, 3).ShowFrame();                    // 3: B C
  m.DoAction(Actions().GotoFrame(1).Stop()).ShowFrame();     // 4: back to 2
  Player p;
  Play(m.Bytes(), 3, &p);
  EXPECT_EQ(Depths(p.GetStage()->Root()), (std::vector<int>{202, 303}));
  p.Advance();
  EXPECT_EQ(p.CurrentFrame(), 2);
  EXPECT_EQ(Depths(p.GetStage()->Root()), (std::vector<int>{101, 202}));
  EXPECT_FALSE(p.IsPlaying());
}

TEST(Timeline, GotoForwardAppliesSkippedFrames) {
  MovieWriter m(6, 100, 100);
  for (std::uint16_t id = 1; id <= 3; ++id) m.DefineShape(Box(id));
  m.PlaceNew(1, 1).DoAction(Actions().Push({"f"}).Push({4}).Op(0x3C)).DoAction(Actions().GotoFrame(3)).ShowFrame();
  m.PlaceNew(2, 2).DoAction(Actions().Trace("skipped")).ShowFrame();
  m.Move(2, test::Translate(100, 0)).PlaceNew(3, 3).ShowFrame();
  m.DoAction(Actions().Trace("four")).ShowFrame();
  Player p;
  EXPECT_EQ(Play(m.Bytes(), 1, &p), Lines{"four"});  // only the target frame's script runs
  EXPECT_EQ(p.CurrentFrame(), 4);
  EXPECT_EQ(Depths(p.GetStage()->Root()), (std::vector<int>{101, 202, 303}));
  EXPECT_EQ(p.GetStage()->Root().displayList.at(2).matrix.tx, 100);
  EXPECT_FALSE(p.IsPlaying());  // GotoFrame stops
}

TEST(Timeline, LabelsAndGotoFrame2) {
  MovieWriter m(6, 100, 100);
  m.DoAction(Actions().GotoLabel("End").Play()).ShowFrame();
  m.DoAction(Actions().Trace("two").Push({"three"}).GotoFrame2(false)).ShowFrame();
  m.Label("three").DoAction(Actions().Trace("three").Push({1}).GotoFrame2(true, 1)).ShowFrame();
  m.Label("end").DoAction(Actions().Trace("end")).ShowFrame();
  // end -> loop to 1 -> goto end ... frame 1 jumps to "end", which loops.
  EXPECT_EQ(Play(m.Bytes(), 3), (Lines{"end", "end", "end"}));

  MovieWriter n(6, 100, 100);
  n.DoAction(Actions().Push({"three"}).GotoFrame2(false)).ShowFrame();
  n.ShowFrame();
  n.Label("three").DoAction(Actions().Trace("three").Push({3}).GotoFrame2(false, 1)).ShowFrame();
  n.DoAction(Actions().Trace("bias")).ShowFrame();
  // Frame 1 stops at "three"; its script goes to frame 3 + bias 1 and stays.
  EXPECT_EQ(Play(n.Bytes(), 3), (Lines{"three", "bias"}));
}

TEST(Timeline, SpritesRunTheirOwnTimelines) {
  MovieWriter m(6, 100, 100);
  TimelineWriter s;
  s.DoAction(Actions().Trace("s1")).ShowFrame();
  s.DoAction(Actions().Trace("s2")).ShowFrame();
  m.DefineSprite(5, s);
  m.DoAction(Actions().Trace("root")).PlaceNew(1, 5, {}, "kid").ShowFrame();
  EXPECT_EQ(Play(m.Bytes(), 4), (Lines{"root", "s1", "s2", "s1", "s2"}));
}

TEST(Timeline, ChildScriptsRunAfterParentOnEntryAndBeforeItLater) {
  MovieWriter m(6, 100, 100);
  TimelineWriter s;
  s.DoAction(Actions().Trace("child 1")).ShowFrame();
  s.DoAction(Actions().Trace("child 2").Stop()).ShowFrame();
  m.DefineSprite(5, s);
  // The frame's script comes before the placement: scripts queue in tag order.
  m.DoAction(Actions().Trace("root 1")).PlaceNew(1, 5).ShowFrame();
  m.DoAction(Actions().Trace("root 2").Stop()).ShowFrame();
  EXPECT_EQ(Play(m.Bytes(), 3), (Lines{"root 1", "child 1", "child 2", "root 2"}));
}

TEST(Actions, SetTargetDrivesSpriteTimelines) {
  MovieWriter m(6, 100, 100);
  TimelineWriter inner;
  inner.DoAction(Actions().Trace("in1")).ShowFrame();
  inner.DoAction(Actions().Trace("in2")).ShowFrame();
  m.DefineSprite(6, inner);
  TimelineWriter outer;
  outer.PlaceNew(1, 6, {}, "b").ShowFrame();
  m.DefineSprite(5, outer);
  m.PlaceNew(1, 5, {}, "a").ShowFrame();
  m.DoAction(Actions().SetTarget("/a/b").Stop().SetTarget("").Trace("stopped").Stop()).ShowFrame();
  m.ShowFrame();
  Player p;
  EXPECT_EQ(Play(m.Bytes(), 4, &p), (Lines{"in1", "in2", "stopped"}));
  Clip* b = p.GetStage()->ResolveTarget(&p.GetStage()->Root(), "_root.a.b");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->playing);
  EXPECT_EQ(p.GetStage()->ResolveTarget(&p.GetStage()->Root(), "a/b"), b);
  EXPECT_EQ(p.GetStage()->TargetPath(*b), "_level0.a.b");
}

TEST(Actions, VariablesAndPaths) {
  MovieWriter m(6, 100, 100);
  TimelineWriter s;
  s.DoAction(Actions().Push({"v", 5}).Op(0x1D)).ShowFrame();
  m.DefineSprite(5, s);
  m.PlaceNew(1, 5, {}, "kid").ShowFrame();
  Actions a;
  a.Push({"/kid:v"}).Op(0x1C).Trace();
  a.Push({"_root.kid.v"}).Op(0x1C).Trace();
  a.Push({"_root.x", 3}).Op(0x1D).Push({"X"}).Op(0x1C).Trace();  // SWF 6: case-insensitive
  a.Push({"kid/:w", "ww"}).Op(0x1D).Push({"kid.w"}).Op(0x1C).Trace();
  a.Push({"loc", 1}).Op(0x3C).Push({"loc"}).Op(0x1C).Trace();
  a.Push({"kid"}).Push({0}).Op(0x22).Trace();  // _x of the clip
  a.Push({"missing"}).Op(0x1C).Trace();
  a.Stop();
  m.DoAction(a).ShowFrame();
  EXPECT_EQ(Play(m.Bytes(), 2), (Lines{"5", "5", "3", "ww", "1", "0", "undefined"}));
}

TEST(Actions, FSCommandAndGetURL) {
  MovieWriter m(6, 100, 100);
  Actions a;
  a.GetURL("FSCommand:CLOSE", "TRUE");
  a.GetURL("fscommand:WEBLINK", "http://example.com/");
  a.Push({"FsCommand:quit", ""}).GetURL2(0);
  a.GetURL("http://example.com/page", "_blank");
  a.Push({"movie.swf", "_level1"}).GetURL2(0x02);  // loadMovie: not a navigation
  a.Stop();
  m.DoAction(a).ShowFrame();
  EXPECT_EQ(Play(m.Bytes(), 1), (Lines{"fs:CLOSE|TRUE", "fs:WEBLINK|http://example.com/", "fs:quit|",
                                      "url:http://example.com/page|_blank"}));
}

struct TraceCase {
  int version;
  std::vector<Actions::PushValue> push;
  std::uint8_t op;  // 0: trace the single pushed value
  std::string want;
};

TEST(Actions, TraceFormattingTable) {
  using U = Actions::Undefined;
  const TraceCase cases[] = {
      {6, {1.0}, 0, "1"},
      {6, {-0.5}, 0, "-0.5"},
      {6, {0.1, 0.2}, 0x47, "0.3"},
      {6, {1.0, 3.0}, 0x0D, "0.333333333333333"},
      {6, {1e21}, 0, "1e+21"},
      {6, {1.5e-7}, 0, "1.5e-7"},
      {6, {123456789012345.0}, 0, "123456789012345"},
      {6, {0.0, 0.0}, 0x0D, "NaN"},
      {6, {1.0, 0.0}, 0x0D, "Infinity"},
      {6, {-1.0, 0.0}, 0x0D, "-Infinity"},
      {4, {1.0, 0.0}, 0x0D, "#ERROR#"},
      {6, {U{}}, 0, "undefined"},
      {6, {true}, 0, "true"},
      {6, {Actions::Null{}}, 0, "null"},
      {6, {"a", U{}}, 0x47, "a"},
      {7, {"a", U{}}, 0x47, "aundefined"},
      {6, {"2", 3}, 0x47, "23"},
      {6, {"2", 3}, 0x0A, "5"},
      {6, {"abc", "abd"}, 0x29, "true"},
      {4, {2, 1}, 0x0F, "0"},
      {6, {2, 1}, 0x48, "false"},
      {6, {"10", "9"}, 0x48, "true"},
      {6, {"5", 5}, 0x49, "true"},
      {6, {"5", 5}, 0x66, "false"},
      {6, {U{}, Actions::Null{}}, 0x49, "true"},
      {6, {7, 3}, 0x3F, "1"},
      {6, {"hello", 2, 3}, 0x15, "ell"},
      {6, {"hello"}, 0x14, "5"},
      {6, {-2.7}, 0x18, "-2"},
      {6, {"0x1F"}, 0x4A, "31"},
      {6, {" 12"}, 0x4A, "12"},
      {6, {" 12 "}, 0x4A, "NaN"},  // blanks may lead, not trail
      {6, {"12abc"}, 0x4A, "NaN"},
      {6, {5}, 0x50, "6"},
      {6, {5}, 0x51, "4"},
      {6, {0}, 0x12, "true"},
      {6, {-1, 28}, 0x65, "15"},
      {6, {"x"}, 0x44, "string"},
  };
  for (const TraceCase& c : cases) {
    MovieWriter m(c.version, 100, 100);
    Actions a;
    for (const auto& v : c.push) a.Push({v});
    if (c.op) a.Op(c.op);
    a.Trace().Stop();
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(Play(m.Bytes(), 1), Lines{c.want}) << "op 0x" << std::hex << int(c.op) << " v" << std::dec << c.version;
  }
}

TEST(Actions, JumpsConstantPoolAndRegisters) {
  MovieWriter m(6, 100, 100);
  Actions a;
  a.ConstantPool({"i", "done"});
  a.Push({Actions::Constant{0}, 0}).Op(0x1D);
  auto top = a.NewLabel(), out = a.NewLabel();
  a.Bind(top);
  a.Push({Actions::Constant{0}}).Op(0x1C).Push({3}).Op(0x48).Op(0x12).If(out);
  a.Push({Actions::Constant{0}, Actions::Constant{0}}).Op(0x1C).Op(0x50).StoreRegister(1).Op(0x1D);
  a.Push({Actions::Register{1}}).Trace();
  a.Jump(top);
  a.Bind(out);
  a.Push({Actions::Constant{1}}).Trace().Stop();
  m.DoAction(a).ShowFrame();
  EXPECT_EQ(Play(m.Bytes(), 1), (Lines{"1", "2", "3", "done"}));
}

TEST(Actions, StepBudgetEndsRunawayScripts) {
  MovieWriter m(6, 100, 100);
  Actions loop;
  auto top = loop.NewLabel();
  loop.Bind(top).Push({1}).Op(0x17).Jump(top);
  m.DoAction(loop).DoAction(Actions().Trace("never")).ShowFrame();
  m.DoAction(Actions().Trace("next frame").Stop()).ShowFrame();
  Player p;
  p.SetActionBudget(10000);
  // The host hears of the stopped script once.
  EXPECT_EQ(Play(m.Bytes(), 2, &p),
            (Lines{std::string("[player] stopped: ") + LimitReport::Describe(Limit::ActionBudget), "next frame"}));
  EXPECT_TRUE(p.GetStage()->BudgetExceeded() == false);
}

TEST(Actions, GotoLoopBetweenFramesIsBounded) {
  // Two frames jumping to each other from their scripts never finish a tick.
  MovieWriter m(6, 100, 100);
  m.DoAction(Actions().GotoFrame(1).Play()).ShowFrame();
  m.DoAction(Actions().GotoFrame(0).Play()).ShowFrame();
  Player p;
  p.Load(m.Bytes());
  for (int i = 0; i < 3; ++i) p.Advance();
  EXPECT_TRUE(p.GetStage()->BudgetExceeded());
}

TEST(Timeline, SelfPlacingSpriteIsBounded) {
  // A sprite that places itself twice would double forever.
  MovieWriter m(6, 100, 100);
  m.DefineShape(Box(1));
  TimelineWriter s;
  s.PlaceNew(1, 1).PlaceNew(2, 5, test::Translate(20, 0)).PlaceNew(3, 5, test::Translate(0, 20)).ShowFrame();
  s.ShowFrame();
  m.DefineSprite(5, s);
  m.PlaceNew(1, 5).ShowFrame();
  Player p;
  p.Load(m.Bytes());
  std::vector<std::uint32_t> px(50 * 50);
  raster::Canvas canvas(px.data(), 50, 50, 50);
  for (int i = 0; i < 3; ++i) {
    p.Advance();
    p.Render(canvas);
  }
  EXPECT_LE(p.GetStage()->ObjectCount(), Stage::kMaxObjects);
  EXPECT_GT(p.GetStage()->ObjectCount(), 1000u);
}

TEST(Actions, InitActionsRunOnceBeforeFrameActions) {
  MovieWriter m(6, 100, 100);
  TimelineWriter s;
  s.ShowFrame();
  m.DefineSprite(5, s);
  m.DoAction(Actions().Trace("frame"));
  m.DoInitAction(5, Actions().Trace("init"));
  m.ShowFrame().ShowFrame();
  EXPECT_EQ(Play(m.Bytes(), 3), (Lines{"init", "frame", "frame"}));
}

TEST(PlayerApi, LoadFailureLeavesThePlayerUnloaded) {
  Player p;
  MovieWriter m(6, 100, 100);
  m.ShowFrame();
  p.Load(m.Bytes());
  EXPECT_TRUE(p.IsLoaded());
  std::vector<std::uint8_t> garbage(64, 0x13);
  EXPECT_THROW(p.Load(garbage), Error);
  EXPECT_FALSE(p.IsLoaded());
  p.Advance();  // harmless when unloaded
  EXPECT_EQ(p.CurrentFrame(), 0);
}

TEST(PlayerApi, CallbackMayReloadTheMovie) {
  // The host restarts the movie from inside the command handler.
  MovieWriter m(6, 100, 100);
  m.DoAction(Actions().GetURL("FSCommand:restart", "").Trace("after")).ShowFrame();
  m.DoAction(Actions().Trace("frame 2")).ShowFrame();
  auto bytes = m.Bytes();
  Player p;
  Lines lines;
  int restarts = 0;
  p.onTrace = [&](const std::string& t) { lines.push_back(t); };
  p.onFSCommand = [&](const std::string& c, const std::string&) {
    lines.push_back(c);
    if (restarts++ == 0) p.Load(bytes);
    else p.Unload();
  };
  p.Load(bytes);
  p.Advance();  // the old movie's remaining script is not heard any more
  EXPECT_EQ(lines, (Lines{"restart"}));
  EXPECT_EQ(p.CurrentFrame(), 0);
  p.Advance();
  EXPECT_FALSE(p.IsLoaded());
  EXPECT_EQ(lines, (Lines{"restart", "restart"}));
}

TEST(PlayerApi, SettingsTable) {
  Player p;
  struct Q { const char* name; bool aa; };
  for (Q q : {Q{"Low", false}, Q{"AutoLow", false}, Q{"AutoHigh", true}, Q{"High", true}, Q{"Best", true},
              Q{"low", false}}) {
    p.SetQuality(q.name);
    EXPECT_EQ(p.Antialiased(), q.aa) << q.name;
  }
  p.SetQuality("nonsense");
  EXPECT_EQ(p.Quality(), "low");
  p.SetScaleMode(2);
  p.SetScaleMode(7);
  EXPECT_EQ(p.GetScaleMode(), 2);
  p.SetBackgroundColor(0x123456);
  EXPECT_EQ(p.EffectiveBackground(), 0x123456u);
  p.SetBackgroundColor(-1);
  EXPECT_EQ(p.EffectiveBackground(), 0xFFFFFFu);  // no movie: white
}

}  // namespace
}  // namespace swf
