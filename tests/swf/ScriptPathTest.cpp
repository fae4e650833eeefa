// Target paths in scripts (slash and dot forms, "a:b" variables, _levelN,
// tellTarget), clip events and their order, and getURL targets: each case a
// small movie whose trace output is checked.
#include <gtest/gtest.h>

#include <functional>

#include "swf/Player.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfClipExtra.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using test::Actions;
using test::CallOn;
using test::MovieWriter;
using test::PlayMovie;
using test::TimelineWriter;
using test::TraceVar;
namespace op = test::op;
using Lines = std::vector<std::string>;

// Pushes the path and reads it with GetVariable, leaving the value on the stack for a following
// Trace or op; returning the builder lets calls chain.
Actions& Get(Actions& a, const std::string& path) { return a.Push({path}).Op(op::GetVariable); }
Actions& Set(Actions& a, const std::string& path, Actions::PushValue v) {
  // Name goes below value because Push sends its list in order, so the value ends on top, which is
  // where SetVariable takes it from.
  return a.Push({path, v}).Op(op::SetVariable);
}

// Root holds clip "a" (sprite 3, n = "a") holding clip "b" (sprite 2,
// n = "b"); the root sets n = "root". `root` runs in root frame 1 after
// those, `inA` in frame 2 of "a" (a timeline of its own).
std::vector<std::uint8_t> PathMovie(int version, const Actions& root, const Actions& inA = Actions()) {
  // The SWF version comes from each case, so the same tree can be played under different version
  // rules.
  MovieWriter m(version, 100, 100);
  TimelineWriter b;
  Actions nb;
  // Sprite 2 has one frame, so its own n is set once to "b" when it first plays.
  Set(nb, "n", "b");
  b.DoAction(nb).ShowFrame();
  m.DefineSprite(2, b);
  TimelineWriter a;
  Actions na;
  Set(na, "n", "a");
  // Clip "b" is placed before the frame action runs, so b already exists when "a" sets its n.
  a.PlaceNew(1, 2, {}, "b").DoAction(na).ShowFrame();
  // The Stop is appended to a copy of inA and leaves "a" parked on frame 2, so inA does not run a
  // second time while the root keeps playing.
  a.DoAction(Actions(inA).Stop()).ShowFrame();
  m.DefineSprite(3, a);
  // "a" is placed on root frame 1, so it and "b" exist before the root's frame 2 script runs.
  m.PlaceNew(1, 3, {}, "a");
  Actions r;
  Set(r, "n", "root");
  m.DoAction(r).ShowFrame();
  m.DoAction(root).ShowFrame();
  // With three root frames, the three advances the tests make run each root script once: n =
  // "root" first, then `root`.
  m.ShowFrame();
  return m.Bytes();
}

// root and inA are factories, so each parameter builds fresh Actions; expected lists every trace
// line in order, and an extra or missing line fails the case.
struct PathCase {
  const char* name;
  int version;
  std::function<Actions()> root;
  std::function<Actions()> inA;
  Lines expected;
};

const PathCase kPathCases[] = {
    {"SlashAndColonForms", 7,
     [] {
       Actions a;
       // Writes v on clip b through a dot path, so every read form below has the same "x" to find.
       Set(a, "a.b.v", "x");
       // Forms mix slash paths, colon variables, leading colons, a ".." climb, a slash before the
       // colon and a _level0 start; "/:n" reads the root's own n, hence the final "root".
       for (const char* p : {"/a/b:v", "a:b:v", ":::a.b:v", "/a/../a/b:v", "a/b/:v", "_level0.a.b.v", "/:n"})
         Get(a, p).Trace();
       return a;
     },
     [] { return Actions(); },
     {"x", "x", "x", "x", "x", "x", "root"}},
    {"MissingPathsReadUndefinedAndSetNothing", 7,
     [] {
       Actions a;
       // A set through a path to a missing clip stores nothing, not even on the root, so the plain
       // v read below is undefined as well.
       Set(a, "/nope:v", 1);
       Get(a, "/nope:v").Trace();
       Get(a, "v").Trace();
       Get(a, "a/b//:n").Trace();  // an empty name between slashes
       // A slash path whose last name is neither a clip nor a variable of "a" reads undefined.
       Get(a, "/a/nope").Trace();
       return a;
     },
     [] { return Actions(); },
     {"undefined", "undefined", "undefined", "undefined"}},
    {"SlashPathAloneNamesTheClip", 7,
     [] {
       Actions a;
       // A pure slash path gives the clip itself, traced as its dot path "_level0.a.b"; "/" alone
       // gives the root.
       Get(a, "/a/b").Trace();
       Get(a, "/").Trace();
       Get(a, "a/b/..").Trace();  // cut at the last '.': the name "" on "a/b/."
       a.Push({"a/b/.."}).Op(op::SetTarget2);  // as a target the ".." climbs
       // Reads property 13 of the current target with an empty target name; the "a" traced shows
       // the ".." climbed from b to a.
       a.Push({"", 13}).Op(op::GetProperty).Trace();
       // Clearing the target returns names to the root timeline before the case ends.
       a.SetTarget("");
       return a;
     },
     [] { return Actions(); },
     {"_level0.a.b", "_level0", "undefined", "a"}},
    {"DotEndsNamesOnlyBeforeASlash", 7,
     [] {
       Actions a;
       a.Push({"a/b.c"}).Op(op::SetTarget2);  // "b.c" is one name after the slash
       // Undefined here because no clip named "b.c" sits under a, so the target does not resolve.
       a.Push({"", 13}).Op(op::GetProperty).Trace();
       a.SetTarget("");
       // With no slash, the dot separates names and reaches clip b, traced as "b".
       a.Push({"a.b"}).Op(op::SetTarget2);
       a.Push({"", 13}).Op(op::GetProperty).Trace();
       a.SetTarget("");
       return a;
     },
     [] { return Actions(); },
     {"undefined", "b"}},
    {"ColonsBeforeANameOnly", 7,
     [] {
       Actions a;
       // tellTarget(p) { trace(_name) } for each: colons lead to a name, or to none
       for (const char* p : {"a/b:", "::a:::b", "a/b::", "a:"}) {
         a.Push({p}).Op(op::SetTarget2);
         a.Push({"", 13}).Op(op::GetProperty).Trace();
         // Resetting after each path makes every target resolve from the root, not from the
         // previous one.
         a.SetTarget("");
       }
       return a;
     },
     [] { return Actions(); },
     {"b", "b", "undefined", "a"}},
    {"ThisStartsPathsInFunctionsWithoutThis", 7,
     [] {
       // function f() { a/b:w = 1 via "this/a/b:w" } as DefineFunction2 suppressing this
       Actions body;
       body.Push({"this/a/b:w", 1}).Op(op::SetVariable);
       // With `this` suppressed, reading it by name inside the function gives the first expected
       // line, undefined.
       body.Push({"this"}).Op(op::GetVariable).Trace();
       Actions a;
       test::DefineFunction2(a, "f", 2, 0x02, {}, body);
       a.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);
       // The traced 1 shows the "this/" prefix still led to a.b although `this` by name was
       // undefined.
       Get(a, "a.b.w").Trace();
       return a;
     },
     [] { return Actions(); },
     {"undefined", "1"}},
    {"PathNamingNoClipReadsAsAPlainName", 7,
     [] {
       Actions a;
       // SetMember stores a property whose whole name is "nope/a", with no path parsing, so the
       // read below can find it.
       a.Push({"_root"}).Op(op::GetVariable).Push({"nope/a", "plain"}).Op(op::SetMember);
       Get(a, "nope/a").Trace();  // no clip "nope": the variable of that whole name
       Get(a, "a/b").Trace();     // a clip first
       // "nope/b" is neither a clip path nor a stored name, so it reads undefined.
       Get(a, "nope/b").Trace();
       return a;
     },
     [] { return Actions(); },
     {"plain", "_level0.a.b", "undefined"}},
    {"Levels", 7,
     [] {
       Actions a;
       Get(a, "_level0").Trace();
       Get(a, "_level0.a.n").Trace();
       // Only one movie is loaded, so _level1 and any path under it read undefined.
       Get(a, "_level1").Trace();
       Get(a, "_level1.a").Trace();
       return a;
     },
     [] { return Actions(); },
     {"_level0", "a", "undefined", "undefined"}},
    {"TellTargetChangesNamesButNotThis", 7, [] { return Actions(); },
     [] {
       Actions a;
       // inA runs on a's timeline, so target "b" resolves from a; n reads "b" while `this` below
       // still reads "_level0.a".
       a.SetTarget("b");
       Get(a, "n").Trace();
       Get(a, "this").Trace();
       a.SetTarget("nope");  // names no clip: names resolve on the root
       Get(a, "n").Trace();
       // An empty target goes back to a, the timeline running this script, so n reads "a".
       a.SetTarget("");
       Get(a, "n").Trace();
       // "../" climbs from a to the root, so n reads "root".
       a.Push({"../"}).Op(op::SetTarget2);
       Get(a, "n").Trace();
       a.Push({Actions::Undefined{}}).Op(op::SetTarget2);  // back to the clip's own timeline
       Get(a, "n").Trace();
       a.SetTarget("");
       return a;
     },
     {"b", "_level0.a", "root", "a", "root", "a"}},
    {"VarWithAPathOutsideFunctions", 7,
     [] {
       Actions a;
       // Outside a function, DefineLocal with a slash path sets w on clip a, read back as "set".
       a.Push({"/a:w", "set"}).Op(op::DefineLocal);
       TraceVar(a, "a.w");
       // DefineLocal2 declares u on b with no value; hasOwnProperty still reports it, tracing
       // "true".
       a.Push({"/a/b:u"}).Op(op::DefineLocal2);
       CallOn(a, "a.b", "hasOwnProperty", {"u"}, 1).Trace();
       // A path to a missing clip stores z nowhere, so a plain z on the root stays undefined.
       a.Push({"/nope:z", 1}).Op(op::DefineLocal);
       Get(a, "z").Trace();
       return a;
     },
     [] { return Actions(); },
     {"set", "true", "undefined"}},
    {"RemovedClipReadsAsEmpty", 7,
     [] {
       Actions a;
       CallOn(a, "this", "createEmptyMovieClip", {5, "kid"}, 2);
       // StackSwap puts the name under the returned clip, so SetVariable stores r = the new clip.
       a.Push({"r"}).Op(op::StackSwap).Op(op::SetVariable);
       // The removal's result is popped; r still holds its reference to the removed clip.
       CallOn(a, "kid", "removeMovieClip", {}, 0).Op(op::Pop);
       a.Push({"["});
       Get(a, "r");
       // "[" + r + "]" traces "[]": a removed clip converts to an empty string.
       a.Op(op::Add2).Push({"]"}).Op(op::Add2).Trace();
       return a;
     },
     [] { return Actions(); },
     {"[]"}},
};

class ScriptPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ScriptPath, TracesExpectedOutput) {
  const PathCase& c = GetParam();
  // Three frames are played so the root's frame 2 and a's frame 2 both run; the trace lines are
  // compared whole.
  EXPECT_EQ(PlayMovie(PathMovie(c.version, c.root(), c.inA()), 3), c.expected);
}

// Each case's name becomes the test name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Paths, ScriptPath, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sprite 2 traces "<tag> frame 1"; it is placed on root frame 2 as "clip"
// with handlers tracing their event's name, and removed on frame 4.
std::vector<std::uint8_t> EventMovie(std::vector<ClipAction> handlers, const Actions& frame2 = Actions()) {
  MovieWriter m(8, 100, 100);
  TimelineWriter sprite;
  // The sprite's single frame trace marks when the clip's own timeline first runs relative to its
  // events.
  sprite.DoAction(Actions().Trace("clip frame 1")).ShowFrame();
  m.DefineSprite(2, sprite);
  m.DoAction(Actions().Trace("root 1")).ShowFrame();
  // frame2 is copied and runs before "root 2", both ahead of placing the clip in the same frame.
  m.DoAction(Actions(frame2).Trace("root 2"));
  PlaceObject p;
  p.depth = 1;
  p.characterId = 2;
  p.name = "clip";
  p.clipActions = std::move(handlers);
  m.Place(p).ShowFrame();
  m.DoAction(Actions().Trace("root 3")).ShowFrame();
  // Removing depth 1 on frame 4 fires the unload handlers; Stop keeps the root from looping back
  // to frame 1.
  m.Remove(1).DoAction(Actions().Trace("root 4").Stop()).ShowFrame();
  return m.Bytes();
}

ClipAction On(std::uint32_t events, const std::string& text) {
  // Each handler is a trace of its text compiled to bytes, fired for every event bit set in the
  // mask.
  return {events, 0, Actions().Trace(text).Bytes()};
}

TEST(ClipEvents, RunInTheOrderOfTheirKind) {
  using namespace clipevent;
  // Handlers are listed in mixed order; the expected lines follow event kind instead: init and
  // construct before root 2, load before the clip's first frame, enterFrame after it, and the Load
  // | Unload handler once for each.
  Lines lines = PlayMovie(EventMovie({On(Unload, "unload"), On(EnterFrame, "enterFrame"), On(Load, "load"),
                                      On(Initialize, "init"), On(Construct, "construct"),
                                      On(Load | Unload, "load or unload")}),
                          4);
  EXPECT_EQ(lines, (Lines{"root 1", "init", "construct", "root 2", "load", "load or unload", "clip frame 1",
                          "enterFrame", "root 3", "unload", "load or unload", "root 4"}));
}

TEST(ClipEvents, UnloadHandlerAndMethodRunBeforeTheClipGoes) {
  Actions f2;
  // clip.onUnload = function () { trace("onUnload " + this._name) }
  Actions body;
  body.Push({"onUnload "});
  Get(body, "this").Push({"_name"}).Op(op::GetMember).Op(op::Add2).Trace();
  // Pushes clip and the member name; the function value is pushed next, then SetMember stores
  // clip.onUnload.
  Get(f2, "clip").Push({"onUnload"});
  test::DefineFunction(f2, "", {}, body);
  f2.Op(op::SetMember);
  // The clip-event unload runs first, then the onUnload method, both before root 4 and while
  // this._name is still "clip".
  Lines lines = PlayMovie(EventMovie({On(clipevent::Unload, "unload")}, f2), 4);
  EXPECT_EQ(lines, (Lines{"root 1", "root 2", "clip frame 1", "root 3", "unload", "onUnload clip", "root 4"}));
}

TEST(ClipEvents, DuplicatesKeepTheHandlers) {
  Actions f2;
  // The duplicate's result is popped; the copy carries the Load handler, giving a second "load"
  // and "clip frame 1".
  CallOn(f2, "clip", "duplicateMovieClip", {5, "copy"}, 2).Op(op::Pop);
  Lines lines = PlayMovie(EventMovie({On(clipevent::Load, "load")}, f2), 2);
  EXPECT_EQ(lines, (Lines{"root 1", "root 2", "load", "clip frame 1", "load", "clip frame 1"}));
}

TEST(ClipEvents, MouseEventsReachEveryClipWithHandlers) {
  Player p;
  Lines lines;
  p.onTrace = [&](const std::string& t) { lines.push_back(t); };
  p.Load(EventMovie({On(clipevent::MouseDown, "down"), On(clipevent::MouseUp, "up"),
                     On(clipevent::MouseMove, "move")}));
  p.Advance();
  // Two advances put the clip on stage; clearing then drops the frame traces so only mouse
  // handlers are compared.
  p.Advance();
  lines.clear();
  p.MouseMove(10, 10);
  p.MouseDown(10, 10);
  p.MouseUp(10, 10);
  EXPECT_EQ(lines, (Lines{"move", "down", "up"}));
}

TEST(GetUrl, TargetsAreNormalisedAndLoadsDoNotNavigate) {
  struct Row {
    const char* target;
    const char* expected;  // null: no navigation
  };
  // Any case of "blank" maps to "_blank", while "self" without an underscore stays as given;
  // _level1 and clip paths trigger no onGetURL call.
  const Row rows[] = {{"_blank", "_blank"}, {"blank", "_blank"}, {"_BlAnK", "_blank"}, {"BLANK", "_blank"},
                      {"_self", "_self"},   {"self", "self"},     {"myWindow", "myWindow"}, {"", ""},
                      {"_parent", "_parent"}, {"_level1", nullptr}, {"a", nullptr},   {"/a/b", nullptr}};
  for (const Row& r : rows) {
    Actions a;
    a.GetURL("https://example.com/", r.target);
    Player p;
    std::vector<std::pair<std::string, std::string>> seen;
    p.onGetURL = [&](const std::string& u, const std::string& t) { seen.emplace_back(u, t); };
    p.Load(PathMovie(7, a));
    // Three advances reach root frame 2, where the getURL runs.
    for (int i = 0; i < 3; ++i) p.Advance();
    if (r.expected) {
      // ASSERT ends the test on a wrong count, so seen[0] is never read on an empty vector.
      ASSERT_EQ(seen.size(), 1u) << r.target;
      EXPECT_EQ(seen[0].second, r.expected) << r.target;
    } else {
      EXPECT_TRUE(seen.empty()) << r.target;
    }
  }
}


// getURL with GET or POST hands the host the current timeline's variables,
// newest first as for..in lists them; without a method none go, and the
// load forms (loadMovie, loadVariables) are no navigation at all.
TEST(GetUrl, RequestCarriesMethodAndVariables) {
  struct Row {
    std::uint8_t flags;
    const char* expected;  // method and variables; null: no navigation
  };
  // Per these rows, flags 1 and 2 give GET and POST with the variables, 0 gives an empty method
  // and none, and 0x40, 0x80 and 0xC2 give no navigation.
  const Row rows[] = {{0, "|"}, {1, "GET|v2=2;v1=x y&z;n=root;"}, {2, "POST|v2=2;v1=x y&z;n=root;"},
                      {0x40, nullptr}, {0x80, nullptr}, {0xC2, nullptr}};
  for (const Row& r : rows) {
    Actions a;
    // A space and an ampersand are kept as written in the expected line, so the values reach the
    // host unescaped.
    Set(a, "v1", "x y&z");
    Set(a, "v2", 2);
    a.Push({"http://example.com/", "_blank"}).GetURL2(r.flags);
    Player p;
    // Setting playerVersion makes $version exist; it is skipped in the line because its value
    // depends on the host.
    p.playerVersion = "TST 1,0,0,0";
    std::vector<std::string> seen;
    p.onNavigate = [&](const UrlRequest& q) {
      std::string line = q.method + "|";
      // The order v2, v1, n in the expected rows is newest first.
      for (const auto& [k, v] : q.variables)
        if (k != "$version") line += k + "=" + v + ";";
      EXPECT_EQ(q.url, "http://example.com/");
      EXPECT_EQ(q.target, "_blank");
      seen.push_back(line);
    };
    p.Load(PathMovie(7, a));
    for (int i = 0; i < 3; ++i) p.Advance();
    if (r.expected) {
      // Exactly one navigation per row; a second call would add a line.
      EXPECT_EQ(seen, (std::vector<std::string>{r.expected})) << int(r.flags);
    } else {
      EXPECT_TRUE(seen.empty()) << int(r.flags);
    }
  }
}

// The main movie's $version variable reports the player's version.
TEST(GetUrl, VersionVariableOnTheMainTimeline) {
  Actions a;
  Get(a, "$version").Trace();
  // The path reads a's timeline, which has no $version, giving undefined.
  Get(a, "a/:$version").Trace();
  Player p;
  p.playerVersion = "TST 1,2,3,4";
  std::vector<std::string> lines;
  p.onTrace = [&](const std::string& t) { lines.push_back(t); };
  p.Load(PathMovie(7, a));
  for (int i = 0; i < 3; ++i) p.Advance();
  EXPECT_EQ(lines, (Lines{"TST 1,2,3,4", "undefined"}));
}

}  // namespace
}  // namespace swf
