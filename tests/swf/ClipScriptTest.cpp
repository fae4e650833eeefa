// Clips made, copied, moved and removed by scripts: each case a small movie
// whose trace output is checked, plus the limits those clips count against.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "swf/Player.h"
#include "swf/display/Stage.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfButtonText.h"
#include "tests/support/SwfClipExtra.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using test::Actions;
using test::CallOn;
using test::MovieWriter;
using test::SetVar;
using test::TimelineWriter;
using test::TraceVar;
namespace op = test::op;
using Lines = std::vector<std::string>;
using test::PlayMovie;

constexpr std::uint8_t kCloneSprite = 0x24, kRemoveSprite = 0x25;

// A movie with sprite 2 exported as "Sym" (its frame 1 traces "sym frame 1"),
// `root` as the root frame script and, after it, an unnamed instance of
// the sprite at depth 1.
std::vector<std::uint8_t> ClipMovie(int version, const Actions& root, int frames = 1) {
  MovieWriter m(version, 100, 100);
  TimelineWriter sprite;
  sprite.DoAction(Actions().Trace("sym frame 1")).ShowFrame();
  m.DefineSprite(2, sprite);
  test::ExportAssets(m, {{2, "Sym"}});
  m.DoAction(root);
  m.PlaceNew(1, 2).ShowFrame();
  for (int i = 1; i < frames; ++i) m.ShowFrame();
  return m.Bytes();
}

struct ClipCase {
  const char* name;
  int version;
  int ticks;
  std::function<Actions()> code;
  Lines expected;
};

const ClipCase kCases[] = {
    {"CreateEmptyClipIsFoundByNameAndDepth", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {5, "kid"}, 2);
       SetVar(a, "mc");
       TraceVar(a, "mc");
       TraceVar(a, "_root.kid");
       a.Push({"mc"}).Op(op::GetVariable).Push({"kid"}).Op(op::GetVariable).Op(op::Equals2).Trace();
       CallOn(a, "kid", "getDepth", {}, 0).Trace();
       // a bare call works on the script's own clip
       a.Push({9, "bare", 2, "createEmptyMovieClip"}).Op(op::CallFunction).Trace();
       a.Push({"kid"}).Op(op::GetVariable).Push({"depthSeen", 7}).Op(op::SetMember);
       TraceVar(a, "kid.depthSeen");
       return a;
     },
     {"_level0.kid", "_level0.kid", "true", "5", "_level0.bare", "7", "sym frame 1"}},
    {"AttachMovieByExportName", 7, 1,
     [] {
       Actions a;
       // init object {_x: 30, foo: "bar"}
       a.Push({"_x", 30, "foo", "bar", 2}).Op(op::InitObject);
       a.Push({3, "k", "sYm", 4, "_root"}).Op(op::GetVariable).Push({"attachMovie"}).Op(op::CallMethod);
       SetVar(a, "r");
       TraceVar(a, "r");
       TraceVar(a, "k._x");
       TraceVar(a, "k.foo");
       CallOn(a, "_root", "attachMovie", {2, "z", "nope"}, 3).Trace();             // unknown export
       CallOn(a, "_root", "attachMovie", {2130690045, "z", "Sym"}, 3).Trace();     // above the top depth
       CallOn(a, "_root", "attachMovie", {-16385, "z", "Sym"}, 3).Trace();         // below the bottom
       CallOn(a, "_root", "attachMovie", {"z", "Sym"}, 2).Trace();                 // no depth
       a.Trace("end");
       return a;
     },
     // the attached clip's first frame runs after the script that made it
     {"_level0.k", "30", "bar", "undefined", "undefined", "undefined", "undefined", "end", "sym frame 1",
      "sym frame 1"}},
    {"DuplicateCopiesPlacementNotVariables", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "a"}, 2).Op(op::Pop);
       a.Push({"a._x", 12}).Op(op::SetVariable);
       a.Push({"a.v", 1}).Op(op::SetVariable);
       CallOn(a, "a", "duplicateMovieClip", {2, "b"}, 2);
       SetVar(a, "b2");
       TraceVar(a, "b2");
       TraceVar(a, "b._x");
       TraceVar(a, "b.v");
       // the action form takes the depth with the timeline offset
       a.Push({"a", "c", Stage::kDepthOffset + 3}).Op(kCloneSprite);
       CallOn(a, "c", "getDepth", {}, 0).Trace();
       // the root has nothing to be duplicated into
       CallOn(a, "_root", "duplicateMovieClip", {4, "r"}, 2).Trace();
       return a;
     },
     {"_level0.b", "12", "undefined", "3", "undefined", "sym frame 1"}},
    {"DuplicateCopiesWhatScriptsDrew", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "a"}, 2).Op(op::Pop);
       CallOn(a, "a", "beginFill", {0xff0000}, 1).Op(op::Pop);
       for (auto [x, y] : {std::pair{0, 40}, std::pair{30, 40}, std::pair{30, 0}, std::pair{0, 0}})
         CallOn(a, "a", "lineTo", {y, x}, 2).Op(op::Pop);
       CallOn(a, "a", "endFill", {}, 0).Op(op::Pop);
       CallOn(a, "a", "duplicateMovieClip", {2, "b"}, 2).Op(op::Pop);
       TraceVar(a, "b._width");
       TraceVar(a, "b._height");
       // a copy, not the same drawing
       CallOn(a, "a", "clear", {}, 0).Op(op::Pop);
       TraceVar(a, "a._width");
       TraceVar(a, "b._width");
       return a;
     },
     {"30", "40", "0", "30", "sym frame 1"}},
    {"SetPropertyWithValuesThatAreNoNumbers", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "k"}, 2).Op(op::Pop);
       struct Row {
         const char* property;
         Actions::PushValue value;
       };
       constexpr double kInf = std::numeric_limits<double>::infinity();
       // infinite positions overflow to the lowest twip, an infinite alpha
       // is none; text that is no number leaves a property as it was
       for (const Row& r : {Row{"_x", kInf}, Row{"_y", -kInf}, Row{"_alpha", kInf},
                            Row{"_x", "10x"}, Row{"_visible", "abc"}, Row{"_visible", "0"}, Row{"_visible", "abc"}}) {
         a.Push({std::string("k.") + r.property, r.value}).Op(op::SetVariable);
         TraceVar(a, std::string("k.") + r.property);
       }
       return a;
     },
     {"-107374182.4", "-107374182.4", "0", "-107374182.4", "true", "false", "false", "sym frame 1"}},
    {"PrototypePropertiesWithAccessorsServeClips", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "k"}, 2).Op(op::Pop);
       Actions getter, setter;
       getter.Push({"got"}).Op(op::Return);
       setter.Push({"set "}).Push({"v"}).Op(op::GetVariable).Op(op::Add2).Trace();
       // MovieClip.prototype.addProperty("pp", getter, setter)
       test::DefineFunction(a, "", {"v"}, setter);
       test::DefineFunction(a, "", {}, getter);
       a.Push({"pp", 3, "MovieClip"}).Op(op::GetVariable).Push({"prototype"}).Op(op::GetMember);
       a.Push({"addProperty"}).Op(op::CallMethod).Op(op::Pop);
       a.Push({"k.pp", 5}).Op(op::SetVariable);
       TraceVar(a, "k.pp");
       return a;
     },
     {"set 5", "got", "sym frame 1"}},
    {"DuplicateOntoItsOwnDepthReplacesIt", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "a"}, 2).Op(op::Pop);
       a.Push({"a._x", 12}).Op(op::SetVariable);
       // the copy takes the place of the clip it copies
       CallOn(a, "a", "duplicateMovieClip", {1, "b"}, 2);
       SetVar(a, "b2");
       TraceVar(a, "b2");
       TraceVar(a, "b._x");
       TraceVar(a, "a");
       a.Push({"b", "c", Stage::kDepthOffset + 1}).Op(kCloneSprite);
       TraceVar(a, "c._x");
       TraceVar(a, "b");
       return a;
     },
     {"_level0.b", "12", "undefined", "12", "undefined", "sym frame 1"}},
    {"RemoveOnlyFromScriptDepths", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {0, "e"}, 2).Op(op::Pop);
       CallOn(a, "this", "createEmptyMovieClip", {1, "f"}, 2).Op(op::Pop);
       CallOn(a, "e", "removeMovieClip", {}, 0).Op(op::Pop);
       TraceVar(a, "e");
       a.Push({"f"}).Op(kRemoveSprite);
       TraceVar(a, "f");
       // the timeline's own instance stays
       CallOn(a, "instance1", "removeMovieClip", {}, 0).Op(op::Pop);
       TraceVar(a, "instance1");
       return a;
     },
     {"undefined", "undefined", "_level0.instance1", "sym frame 1"}},
    {"DepthQueriesAndSwaps", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "getNextHighestDepth", {}, 0).Trace();
       CallOn(a, "this", "createEmptyMovieClip", {7, "p"}, 2).Op(op::Pop);
       CallOn(a, "this", "createEmptyMovieClip", {3, "q"}, 2).Op(op::Pop);
       CallOn(a, "this", "getNextHighestDepth", {}, 0).Trace();
       a.Push({"q"}).Op(op::GetVariable).Push({1, "p"}).Op(op::GetVariable).Push({"swapDepths"}).Op(op::CallMethod).Op(op::Pop);
       CallOn(a, "p", "getDepth", {}, 0).Trace();
       CallOn(a, "q", "getDepth", {}, 0).Trace();
       CallOn(a, "p", "swapDepths", {4294967297.0}, 1).Op(op::Pop);  // wraps to 1
       CallOn(a, "p", "getDepth", {}, 0).Trace();
       CallOn(a, "p", "swapDepths", {2130690045}, 1).Op(op::Pop);    // out of range: ignored
       CallOn(a, "p", "getDepth", {}, 0).Trace();
       CallOn(a, "this", "getInstanceAtDepth", {7}, 1).Trace();
       CallOn(a, "this", "getInstanceAtDepth", {-16383}, 1).Trace();
       CallOn(a, "this", "getInstanceAtDepth", {50}, 1).Trace();
       CallOn(a, "_root", "getDepth", {}, 0).Trace();
       return a;
     },
     {"0", "8", "3", "7", "1", "1", "_level0.q", "_level0.instance1", "undefined", "-16384", "sym frame 1"}},
    {"OnEnterFrameRunsEachLaterFrame", 7, 3,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "t"}, 2).Op(op::Pop);
       Actions body;
       body.Trace("tick");
       a.Push({"t"}).Op(op::GetVariable).Push({"onEnterFrame"});
       test::DefineFunction(a, "", {}, body);
       a.Op(op::SetMember);
       a.Stop();
       return a;
     },
     {"sym frame 1", "tick", "tick"}},
    {"InitObjectOnLoadRunsAfterTheScript", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "src"}, 2).Op(op::Pop);
       Actions body;
       body.Push({"loaded "}).Push({"this"}).Op(op::GetVariable).Op(op::Add2).Trace();
       a.Push({"onLoad"});
       test::DefineFunction(a, "", {}, body);
       a.Push({1}).Op(op::InitObject);
       a.Push({2, "dup", 3, "src"}).Op(op::GetVariable).Push({"duplicateMovieClip"}).Op(op::CallMethod).Op(op::Pop);
       a.Trace("script end");
       return a;
     },
     {"script end", "sym frame 1", "loaded _level0.dup"}},
    {"ScaleAndRotationReadBackAsSet", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "m"}, 2).Op(op::Pop);
       auto set = [&a](const char* prop, std::function<void()> value) {
         a.Push({"m"}).Op(op::GetVariable).Push({prop});
         value();
         a.Op(op::SetMember);
         TraceVar(a, std::string("m.") + prop);
       };
       auto num = [&a](double d) { return [&a, d] { a.Push({d}); }; };
       auto inf = [&a] { a.Push({1, 0}).Op(op::Divide); };
       set("_xscale", num(-5));    // kept as set, not recomputed from the matrix
       set("_rotation", num(270));  // within (-180, 180]
       set("_rotation", num(-180));
       set("_yscale", inf);
       set("_rotation", inf);       // no angle
       set("_xscale", [&a] { a.Push({Actions::Undefined{}}); });  // no number: unchanged
       set("_x", num(3));
       set("_x", [&a] { a.Push({Actions::Null{}}); });
       set("_alpha", [&a] { a.Push({Actions::Undefined{}}); });
       // a timeline or transform change of the matrix is read afresh
       a.Push({"m"}).Op(op::GetVariable).Push({"_xscale", 50}).Op(op::SetMember);
       TraceVar(a, "m._width");
       return a;
     },
     {"-5", "-90", "180", "Infinity", "NaN", "-5", "3", "3", "100", "0", "sym frame 1"}},
    {"PlayerPropertiesTakeNumbersByTheirRules", 5, 1,
     [] {
       Actions a;
       auto set = [&a](int prop, std::function<void()> value) {
         a.Push({"", prop});
         value();
         a.Op(op::SetProperty);
         a.Push({"", prop}).Op(op::GetProperty).Trace();
       };
       auto num = [&a](double d) { return [&a, d] { a.Push({d}); }; };
       set(16, num(10));   // _highquality: 0, 1 or 2
       a.Push({"", 19}).Op(op::GetProperty).Trace();
       set(16, num(-5));
       set(16, [&a] { a.Push({"x"}); });  // not a number: unchanged
       set(19, [&a] { a.Push({"low"}); });  // _quality by name, any case
       set(19, [&a] { a.Push({"poor"}); });
       a.Push({"", 16}).Op(op::GetProperty).Trace();
       set(17, num(0));    // _focusrect, a number before SWF 7
       set(17, num(3));
       a.Push({"", 17, 0}).Op(op::InitObject).Op(op::SetProperty);  // an object turns it off
       a.Push({"", 17}).Op(op::GetProperty).Trace();
       set(18, num(1.5));  // _soundbuftime in whole seconds
       set(13, [&a] { a.Push({"main"}); });  // the main movie takes a name too
       return a;
     },
     {"2", "BEST", "1", "1", "LOW", "LOW", "0", "0", "1", "0", "1", "main", "sym frame 1"}},
    {"AddPropertyOnTheClipItself", 7, 1,
     [] {
       Actions a;
       Actions get, set;
       get.Trace("get").Push({"got"}).Op(op::Return);
       set.Trace("set");
       test::DefineFunction(a, "", {}, get);
       SetVar(a, "g");
       test::DefineFunction(a, "", {"v"}, set);
       SetVar(a, "s");
       a.Push({"s"}).Op(op::GetVariable).Push({"g"}).Op(op::GetVariable).Push({"p", 3, "this"});
       a.Op(op::GetVariable).Push({"addProperty"}).Op(op::CallMethod).Trace();
       a.Push({"p", 10}).Op(op::DefineLocal);  // `var p = 10` on the timeline runs the setter
       TraceVar(a, "p");
       CallOn(a, "this", "hasOwnProperty", {"p"}, 1).Trace();
       return a;
     },
     {"true", "set", "get", "got", "true", "sym frame 1"}},
    {"GeometryTargetsAndPoints", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "m"}, 2).Op(op::Pop);
       CallOn(a, "m", "createEmptyMovieClip", {1, "k"}, 2).Op(op::Pop);
       a.Push({"m._x", 10}).Op(op::SetVariable);
       // a target by name is read from the clip measured, not from the caller
       CallOn(a, "m", "getBounds", {"k"}, 1).Op(op::TypeOf).Trace();
       CallOn(a, "m", "getBounds", {"m"}, 1).Op(op::TypeOf).Trace();
       CallOn(a, "m", "getBounds", {""}, 1).Op(op::TypeOf).Trace();
       // only a point holding both coordinates as numbers moves
       a.Push({"x", 1, "y", 2, 2}).Op(op::InitObject);
       SetVar(a, "p");
       a.Push({"p"}).Op(op::GetVariable).Push({1, "m"}).Op(op::GetVariable).Push({"localToGlobal"});
       a.Op(op::CallMethod).Op(op::Pop);
       TraceVar(a, "p.x");
       a.Push({"x", 1, "y", "2", 2}).Op(op::InitObject);
       SetVar(a, "q");
       a.Push({"q"}).Op(op::GetVariable).Push({1, "m"}).Op(op::GetVariable).Push({"localToGlobal"});
       a.Op(op::CallMethod).Op(op::Pop);
       TraceVar(a, "q.x");
       return a;
     },
     {"object", "undefined", "undefined", "11", "1", "sym frame 1"}},
    {"BoundsMapEachPieceThroughTheClipsBetween", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "m"}, 2).Op(op::Pop);
       CallOn(a, "m", "createEmptyMovieClip", {1, "k"}, 2).Op(op::Pop);
       CallOn(a, "m.k", "createEmptyMovieClip", {1, "j"}, 2).Op(op::Pop);
       CallOn(a, "m.k.j", "beginFill", {0xff0000}, 1).Op(op::Pop);
       for (auto [y, x] : {std::pair{0, 100}, std::pair{100, 100}, std::pair{100, 0}, std::pair{0, 0}})
         CallOn(a, "m.k.j", "lineTo", {y, x}, 2).Op(op::Pop);
       CallOn(a, "m.k.j", "endFill", {}, 0).Op(op::Pop);
       a.Push({"m.k._rotation", -45}).Op(op::SetVariable);
       a.Push({"m.k.j._rotation", 45}).Op(op::SetVariable);
       // the turns cancel: m holds the square itself, not a box of a box
       CallOn(a, "m", "getBounds", {}, 0);
       a.Push({"xMax"}).Op(op::GetMember).Trace();
       // a clip's own box is what another clip's space maps
       CallOn(a, "m.k", "getBounds", {"_root"}, 1);
       a.Push({"xMax"}).Op(op::GetMember).Trace();
       return a;
     },
     {"100", "150", "sym frame 1"}},
    {"AClipsOwnBoxIsKeptInWholeTwips", 7, 1,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {1, "m"}, 2).Op(op::Pop);
       CallOn(a, "m", "createEmptyMovieClip", {1, "k"}, 2).Op(op::Pop);
       CallOn(a, "m.k", "beginFill", {0xff0000}, 1).Op(op::Pop);
       for (auto [y, x] : {std::pair{0.0, 10.1}, std::pair{10.1, 10.1}, std::pair{10.1, 0.0}, std::pair{0.0, 0.0}})
         CallOn(a, "m.k", "lineTo", {y, x}, 2).Op(op::Pop);
       CallOn(a, "m.k", "endFill", {}, 0).Op(op::Pop);
       // k spans 60.6 twips of m, which keeps 61; doubled that is 6.1 px, not 6.05
       a.Push({"m.k._xscale", 30}).Op(op::SetVariable);
       a.Push({"m._xscale", 200}).Op(op::SetVariable);
       CallOn(a, "m", "getBounds", {"_root"}, 1);
       a.Push({"xMax"}).Op(op::GetMember).Trace();
       return a;
     },
     {"6.1", "sym frame 1"}},
};

class ClipScript : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipScript, TracesExpectedOutput) {
  const ClipCase& c = GetParam();
  EXPECT_EQ(PlayMovie(ClipMovie(c.version, c.code(), c.ticks), c.ticks), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sprite `id` whose frame 1 traces `text`.
void TracingSprite(MovieWriter& m, std::uint16_t id, const std::string& text) {
  TimelineWriter s;
  s.DoAction(Actions().Trace(text)).ShowFrame();
  m.DefineSprite(id, s);
}

PlaceObject PlaceWith(std::uint16_t depth, std::uint16_t id, const std::string& name, std::uint32_t events,
                      const Actions& handler) {
  PlaceObject p;
  p.depth = depth;
  p.characterId = id;
  p.name = name;
  p.clipActions = {{events, 0, handler.Bytes()}};
  return p;
}

struct OrderCase {
  const char* name;
  int ticks;
  std::function<std::vector<std::uint8_t>()> movie;
  Lines expected;
};

const OrderCase kOrderCases[] = {
    // A frame's scripts and the first frames of the clips it places run in
    // the order of its tags.
    {"ScriptsAndPlacementsRunInTagOrder", 1,
     [] {
       MovieWriter m(7, 100, 100);
       TracingSprite(m, 2, "child");
       m.DoAction(Actions().Trace("root before"));
       m.PlaceNew(1, 2, {}, "c");
       m.DoAction(Actions().Trace("root after")).ShowFrame();
       return m.Bytes();
     },
     {"root before", "child", "root after"}},
    // Frames skipped by a goto start their clips in the order of their
    // tags, whatever their depths.
    {"GotoStartsSkippedClipsInTagOrder", 2,
     [] {
       MovieWriter m(7, 100, 100);
       TracingSprite(m, 2, "placed second frame");
       TracingSprite(m, 3, "placed third frame");
       m.ShowFrame();
       m.DoAction(Actions().GotoFrame(3).Stop()).ShowFrame();
       m.PlaceNew(5, 2).ShowFrame();
       m.PlaceNew(1, 3).ShowFrame();
       m.ShowFrame();
       return m.Bytes();
     },
     {"placed second frame", "placed third frame"}},
    // Looping back makes new instances, numbered depth first as when the
    // frame first played.
    {"RewindNumbersNewClipsDepthFirst", 3,
     [] {
       MovieWriter m(7, 100, 100);
       Actions name;
       TraceVar(name, "this._name");
       TimelineWriter leaf;
       leaf.DoAction(name).ShowFrame();
       m.DefineSprite(2, leaf);
       TimelineWriter holder;
       holder.PlaceNew(1, 2).ShowFrame();
       m.DefineSprite(3, holder);
       m.PlaceNew(1, 3).PlaceNew(2, 2).ShowFrame();
       m.Remove(1).Remove(2).ShowFrame();
       return m.Bytes();
     },
     {"instance2", "instance3", "instance5", "instance6"}},
    // A clip with an unload handler that its timeline removes stays below
    // every depth until the frame ends; its handler runs where the removal
    // came among the frame's scripts.
    {"UnloadingClipStaysUntilTheFrameEnds", 3,
     [] {
       MovieWriter m(7, 100, 100);
       TracingSprite(m, 2, "clip frame 1");
       m.Place(PlaceWith(5, 2, "clip", clipevent::Unload, Actions().Trace("unload"))).ShowFrame();
       Actions depth;
       CallOn(depth, "clip", "getDepth", {}, 0).Trace();
       m.DoAction(Actions().Trace("before"));
       m.Remove(5);
       m.DoAction(depth).ShowFrame();
       Actions gone;
       TraceVar(gone, "clip");
       m.DoAction(gone.Stop()).ShowFrame();
       return m.Bytes();
     },
     {"clip frame 1", "before", "unload", "-16390", "undefined"}},
    // removeMovieClip leaves a clip with onUnload to run it after the
    // calling script; a clip without one goes at once.
    {"RemovedClipUnloadsAfterTheScript", 1,
     [] {
       MovieWriter m(7, 100, 100);
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {3, "k"}, 2).Op(op::Pop);
       CallOn(a, "this", "createEmptyMovieClip", {4, "plain"}, 2).Op(op::Pop);
       Actions bye;
       bye.Push({"bye "}).Push({"this"}).Op(op::GetVariable).Op(op::Add2).Trace();
       a.Push({"k"}).Op(op::GetVariable).Push({"onUnload"});
       test::DefineFunction(a, "", {}, bye);
       a.Op(op::SetMember);
       CallOn(a, "k", "removeMovieClip", {}, 0).Op(op::Pop);
       CallOn(a, "plain", "removeMovieClip", {}, 0).Op(op::Pop);
       CallOn(a, "k", "getDepth", {}, 0).Trace();
       TraceVar(a, "plain");
       // a clip on its way out cannot be removed again
       CallOn(a, "k", "removeMovieClip", {}, 0).Op(op::Pop);
       a.Trace("script end");
       m.DoAction(a.Stop()).ShowFrame();
       return m.Bytes();
     },
     {"-32772", "undefined", "script end", "bye _level0.k"}},
    // Going back keeps what scripts put at their own depths and drops what
    // they put at timeline depths.
    {"RewindKeepsOnlyScriptDepths", 2,
     [] {
       MovieWriter m(7, 100, 100);
       Actions f1;
       auto later = f1.NewLabel(), end = f1.NewLabel();
       f1.Push({"made"}).Op(op::GetVariable).If(later).Jump(end);
       f1.Bind(later);
       TraceVar(f1, "s");
       TraceVar(f1, "t");
       f1.Stop();
       f1.Bind(end);
       m.DoAction(f1).ShowFrame();
       Actions f2;
       CallOn(f2, "this", "createEmptyMovieClip", {5, "s"}, 2).Op(op::Pop);
       CallOn(f2, "this", "createEmptyMovieClip", {-100, "t"}, 2).Op(op::Pop);
       f2.Push({"made", true}).Op(op::SetVariable).GotoFrame(0);
       m.DoAction(f2).ShowFrame();
       return m.Bytes();
     },
     {"_level0.s", "undefined"}},
    // A sprite whose definition ends with an unfinished frame plays it
    // once and stays there; a finished one loops.
    {"UnfinishedLastFramePlaysOnce", 4,
     [] {
       MovieWriter m(7, 100, 100);
       TimelineWriter open;
       open.DoAction(Actions().Trace("open 1")).ShowFrame();
       open.DoAction(Actions().Trace("open 2"));
       m.DefineSprite(2, open);
       TimelineWriter closed;
       closed.DoAction(Actions().Trace("closed 1")).ShowFrame();
       closed.DoAction(Actions().Trace("closed 2")).ShowFrame();
       m.DefineSprite(3, closed);
       m.PlaceNew(1, 2).PlaceNew(2, 3).ShowFrame();
       return m.Bytes();
     },
     {"open 1", "closed 1", "closed 2", "open 2", "closed 1", "closed 2"}},
    // Methods of a clip's class answer its onLoad and onEnterFrame.
    {"ClassMethodsHandleClipEvents", 2,
     [] {
       MovieWriter m(7, 100, 100);
       TracingSprite(m, 2, "sym frame 1");
       test::ExportAssets(m, {{2, "Sym"}});
       Actions init;
       test::DefineFunction(init, "C", {}, Actions());
       Actions onLoad, onEnter;
       onLoad.Push({"onLoad "}).Push({"this"}).Op(op::GetVariable).Push({"_name"}).Op(op::GetMember).Op(op::Add2).Trace();
       onEnter.Trace("enterFrame");
       for (auto [name, body] : {std::pair{"onLoad", &onLoad}, std::pair{"onEnterFrame", &onEnter}}) {
         init.Push({"C"}).Op(op::GetVariable).Push({"prototype"}).Op(op::GetMember).Push({name});
         test::DefineFunction(init, "", {}, *body);
         init.Op(op::SetMember);
       }
       init.Push({"C"}).Op(op::GetVariable).Push({"Sym", 2, "Object"}).Op(op::GetVariable);
       init.Push({"registerClass"}).Op(op::CallMethod).Op(op::Pop);
       m.DoInitAction(2, init);
       m.PlaceNew(1, 2, {}, "placed").ShowFrame();
       return m.Bytes();
     },
     {"sym frame 1", "onLoad placed", "enterFrame"}},
    // Before SWF 6 a button is no object of its own: a clip inside it sees
    // the button's parent as its _parent, and the button's name gives that too.
    {"ButtonsOfSwf5AreTheirParent", 1,
     [] {
       MovieWriter m(5, 100, 100);
       Actions inner;
       TraceVar(inner, "this");
       TraceVar(inner, "_parent");
       inner.Push({"_parent"}).Op(op::GetVariable).Op(op::TypeOf).Trace();
       TraceVar(inner, "_root.b");
       TimelineWriter s;
       s.DoAction(inner).ShowFrame();
       m.DefineSprite(2, s);
       Button b;
       b.id = 3;
       b.version = 2;
       ButtonRecord r = test::ButtonShows(ButtonRecord::Up, 2, 1);
       b.records = {r};
       test::DefineButton(m, b);
       m.PlaceNew(1, 3, {}, "b").ShowFrame();
       return m.Bytes();
     },
     {"_level0.b.instance1", "_level0", "movieclip", "_level0"}},
    // gotoAndStop: 32-bit frame numbers (0 and below name none, the count
    // wraps), text as a whole number or a label, past the end the last
    // frame without its scripts.
    {"GotoFrameNumbersAndLabels", 1,
     [] {
       MovieWriter m(7, 100, 100);
       TimelineWriter s;
       s.DoAction(Actions().Stop()).ShowFrame();
       s.Label("two").ShowFrame();
       s.DoAction(Actions().Trace("three")).ShowFrame();
       m.DefineSprite(2, s);
       m.PlaceNew(1, 2, {}, "c");
       Actions a;
       for (Actions::PushValue v : std::initializer_list<Actions::PushValue>{
                999, 0, 1, 4294967298.0, -2147483648.0, 1, -99, "two", "3", "4.5"}) {
         CallOn(a, "c", "gotoAndStop", {v}, 1).Op(op::Pop);
         TraceVar(a, "c._currentframe");
       }
       m.DoAction(a).ShowFrame();
       return m.Bytes();
     },
     {"3", "3", "1", "2", "3", "1", "1", "2", "3", "3", "three"}},
    // A class registered for a symbol gives its clips their prototype
    // before their construct handlers and runs its constructor after them;
    // clips made by script run it at once.
    {"RegisteredClassConstructsClips", 1,
     [] {
       MovieWriter m(7, 100, 100);
       TracingSprite(m, 2, "sym frame 1");
       test::ExportAssets(m, {{2, "Sym"}});
       Actions init;
       Actions ctor;
       ctor.Push({"ctor "}).Push({"this"}).Op(op::GetVariable).Push({"_name"}).Op(op::GetMember).Op(op::Add2).Trace();
       test::DefineFunction(init, "C", {}, ctor);
       init.Push({"C"}).Op(op::GetVariable).Push({"prototype"}).Op(op::GetMember).Push({"greeting", "hi"}).Op(op::SetMember);
       init.Push({"C"}).Op(op::GetVariable).Push({"Sym", 2, "Object"}).Op(op::GetVariable);
       init.Push({"registerClass"}).Op(op::CallMethod).Op(op::Pop);
       m.DoInitAction(2, init);
       Actions construct;
       construct.Push({"construct "}).Push({"this"}).Op(op::GetVariable).Push({"greeting"}).Op(op::GetMember);
       construct.Op(op::Add2).Trace();
       m.Place(PlaceWith(1, 2, "placed", clipevent::Construct, construct));
       Actions root;
       CallOn(root, "this", "attachMovie", {5, "made", "sYm"}, 3).Op(op::Pop);
       TraceVar(root, "made.greeting");
       root.Push({"made"}).Op(op::GetVariable).Push({"C"}).Op(op::GetVariable).Op(op::InstanceOf).Trace();
       // forgotten: later clips are plain
       CallOn(root, "Object", "registerClass", {Actions::Null{}, "Sym"}, 2).Trace();
       CallOn(root, "this", "attachMovie", {6, "plain", "Sym"}, 3).Op(op::Pop);
       TraceVar(root, "plain.greeting");
       m.DoAction(root.Stop()).ShowFrame();
       return m.Bytes();
     },
     {"construct hi", "ctor placed", "sym frame 1", "ctor made", "hi", "true", "true", "undefined", "sym frame 1",
      "sym frame 1"}},
    // A clip a script gave a depth (even its own) is no longer moved by the
    // timeline; a removal at the depth it now holds still takes it.
    {"SwappedClipLeavesTimelineMoves", 3,
     [] {
       MovieWriter m(7, 100, 100);
       TimelineWriter s;
       s.ShowFrame();
       m.DefineSprite(2, s);
       Actions first;
       CallOn(first, "a", "getDepth", {}, 0);
       first.Push({1, "a"}).Op(op::GetVariable).Push({"swapDepths"}).Op(op::CallMethod).Op(op::Pop);
       CallOn(first, "c", "swapDepths", {-16380}, 1).Op(op::Pop);
       m.PlaceNew(1, 2, {}, "a").PlaceNew(2, 2, {}, "b").PlaceNew(3, 2, {}, "c").DoAction(first).ShowFrame();
       Matrix moved;
       moved.tx = 200;
       m.Move(1, moved).Move(2, moved).ShowFrame();
       Actions last;
       TraceVar(last, "a._x");
       TraceVar(last, "b._x");
       TraceVar(last, "c");
       m.Remove(4).DoAction(last.Stop()).ShowFrame();
       return m.Bytes();
     },
     {"0", "10", "undefined"}},
};

class FrameOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FrameOrder, TracesExpectedOutput) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(PlayMovie(c.movie(), c.ticks), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Clips, FrameOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipScriptOrder, ScriptOfRemovedClipStopsButTheCallerGoesOn) {
  MovieWriter m(7, 100, 100);
  // Sprite 3 removes itself, then would trace again.
  Actions doomed;
  doomed.Trace("doomed");
  CallOn(doomed, "this", "removeMovieClip", {}, 0).Op(op::Pop);
  doomed.Trace("not reached");
  TimelineWriter s3;
  s3.DoAction(doomed).ShowFrame();
  m.DefineSprite(3, s3);
  test::ExportAssets(m, {{3, "Doomed"}});
  Actions root;
  CallOn(root, "this", "attachMovie", {1, "g", "Doomed"}, 3).Op(op::Pop);
  root.Trace("root goes on");
  m.DoAction(root).ShowFrame();
  m.DoAction(Actions().Trace("root after").Stop()).ShowFrame();
  EXPECT_EQ(PlayMovie(m.Bytes(), 2), (Lines{"root goes on", "doomed", "root after"}));
}

TEST(ClipLimits, CreatedClipsCountAgainstTheObjectCap) {
  Player p;
  PlayMovie(ClipMovie(7, Actions().Stop()), 1, &p);
  Stage& s = *p.GetStage();
  std::size_t before = s.ObjectCount();
  s.SetActionBudget(Stage::kMaxObjects * 2);
  int made = 0;
  while (s.CreateClip(s.Root(), nullptr, 0, "c", made, nullptr)) ++made;
  EXPECT_EQ(s.ObjectCount(), Stage::kMaxObjects);
  EXPECT_EQ(static_cast<std::size_t>(made), Stage::kMaxObjects - before);
  // Removing frees the slots again.
  for (int d = 0; d < 10; ++d) {
    Clip* c = s.ResolveTarget(&s.Root(), "c");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(s.RemoveClip(*c));
  }
  EXPECT_EQ(s.ObjectCount(), Stage::kMaxObjects - 10);
  EXPECT_NE(s.CreateClip(s.Root(), nullptr, 0, "again", -1, nullptr), nullptr);
}

TEST(ClipLimits, NestingAndWorkBudgetStopCreation) {
  Player p;
  PlayMovie(ClipMovie(7, Actions().Stop()), 1, &p);
  Stage& s = *p.GetStage();
  Clip* c = &s.Root();
  int levels = 0;
  while (Clip* k = s.CreateClip(*c, nullptr, 0, "n", 0, nullptr)) c = k, ++levels;
  EXPECT_EQ(levels, Stage::kMaxNesting);
  // A script creating clips forever is stopped by the budget, not the cap.
  Actions loop;
  loop.Push({"i", 0}).Op(op::SetVariable);
  auto top = loop.NewLabel();
  loop.Bind(top);
  loop.Push({"i", "i"}).Op(op::GetVariable).Op(op::Increment).Op(op::SetVariable);
  loop.Push({"i"}).Op(op::GetVariable).Push({"x", 2, "createEmptyMovieClip"}).Op(op::CallFunction).Op(op::Pop);
  loop.Push({true}).If(top);
  Player q;
  PlayMovie(ClipMovie(7, loop), 1, &q);
  EXPECT_TRUE(q.GetStage()->BudgetExceeded());
  EXPECT_LT(q.GetStage()->ObjectCount(), Stage::kMaxObjects);
  // Every iteration used a new depth, so each clip made before the stop is counted.
  EXPECT_GT(q.GetStage()->ObjectCount(), 100u);
}

}  // namespace
}  // namespace swf
