// The script library beyond the core classes: Date on an injected clock and
// zone, broadcasters and the input listeners, shared objects, timers, and
// the conversions of the global functions. Each case a small movie whose
// trace output is checked.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <tuple>

#include "swf/Player.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfWriter.h"
#include "swf/format/Types.h"
#include "tests/swf/TestImage.h"

namespace swf {
namespace {

using test::Actions;
using test::MovieWriter;
namespace op = test::op;
using Lines = std::vector<std::string>;
using Args = std::vector<Actions::PushValue>;

// 2024-02-29 13:05:09.123 UTC, a Thursday in a leap year.
constexpr double kNow = 1709211909123.0;

// Short names for the shared script builders.
Actions& Get(Actions& a, const std::string& path) { return test::GetPath(a, path); }
void PushArgs(Actions& a, const Args& args) { test::PushCallArgs(a, args); }
Actions& CallM(Actions& a, const std::string& path, const std::string& method, const Args& args = {}) {
  return test::CallPath(a, path, method, args);
}
Actions& TraceM(Actions& a, const std::string& path, const std::string& method, const Args& args = {}) {
  return test::TracePath(a, path, method, args);
}
Actions& New(Actions& a, const std::string& var, const std::string& cls, const Args& args = {}) {
  return test::NewVar(a, var, cls, args);
}
// trace(fn(args))
Actions& TraceF(Actions& a, const std::string& fn, const Args& args) {
  PushArgs(a, args);
  return a.Push({fn}).Op(op::CallFunction).Trace();
}

struct LibraryCase {
  const char* name;
  double zoneMinutes;  // local offset from UTC
  std::function<Actions()> code;
  Lines expected;
};

const LibraryCase kCases[] = {
    {"DateNowInLocalAndUtc", 60,
     [] {
       Actions a;
       New(a, "d", "Date");
       for (const char* m : {"getTime", "getFullYear", "getYear", "getMonth", "getDate", "getDay", "getHours",
                             "getUTCHours", "getMinutes", "getSeconds", "getMilliseconds", "getTimezoneOffset"})
         TraceM(a, "d", m);
       Get(a, "d").Trace();
       return a;
     },
     {"1709211909123", "2024", "124", "1", "29", "4", "14", "13", "5", "9", "123", "-60",
      "Thu Feb 29 14:05:09 GMT+0100 2024"}},
    {"DateFromLocalPartsAndOverflowingSetters", 60,
     [] {
       Actions a;
       New(a, "d", "Date", {2000, 0, 31});
       TraceM(a, "d", "getTime");
       // February 31st of a leap year is March 2nd.
       TraceM(a, "d", "setMonth", {1});
       TraceM(a, "d", "getMonth");
       TraceM(a, "d", "getDate");
       // 25 hours UTC run into the next day.
       CallM(a, "d", "setUTCHours", {25, 30}).Op(op::Pop);
       Get(a, "d").Trace();
       TraceM(a, "d", "setFullYear", {1999, 11, 31});
       Get(a, "d").Trace();
       return a;
     },
     {"949273200000", "951951600000", "2", "2", "Thu Mar 2 02:30:00 GMT+0100 2000", "946603800000",
      "Fri Dec 31 02:30:00 GMT+0100 1999"}},
    {"DateUtcTwoDigitYearsAndInvalidDates", -300,
     [] {
       Actions a;
       TraceM(a, "Date", "UTC", {99, 11, 31, 23, 59, 59, 999});
       TraceM(a, "Date", "UTC", {2024, 1});
       New(a, "d", "Date", {0.0});
       Get(a, "d").Trace();
       TraceM(a, "d", "getTimezoneOffset");
       New(a, "f", "Date", {"junk"});
       Get(a, "f").Trace();
       TraceM(a, "f", "getFullYear");
       TraceM(a, "f", "setDate", {3});
       return a;
     },
     {"946684799999", "1706745600000", "Wed Dec 31 19:00:00 GMT-0500 1969", "300", "Invalid Date", "NaN", "NaN"}},
    {"BroadcasterSendsToEachListenerOnce", 0,
     [] {
       Actions a;
       a.Push({"o", 0}).Op(op::InitObject).Op(op::SetVariable);
       a.Push({"l", 0}).Op(op::InitObject).Op(op::SetVariable);
       Actions body;
       body.Push({"ping "}).Push({"x"}).Op(op::GetVariable).Op(op::Add2).Trace();
       Get(a, "l").Push({"onPing"});
       test::DefineFunction(a, "", {"x"}, body);
       a.Op(op::SetMember);
       CallM(a, "AsBroadcaster", "initialize", {}).Op(op::Pop);  // no object: nothing happens
       Get(a, "o").Push({1});
       Get(a, "AsBroadcaster").Push({"initialize"}).Op(op::CallMethod).Op(op::Pop);
       // o.addListener(l) twice: one entry.
       for (int i = 0; i < 2; ++i) {
         Get(a, "l").Push({1});
         Get(a, "o").Push({"addListener"}).Op(op::CallMethod).Trace();
       }
       TraceM(a, "o", "broadcastMessage", {"onPing", 5});
       Get(a, "l").Push({1});
       Get(a, "o").Push({"removeListener"}).Op(op::CallMethod).Trace();
       Get(a, "l").Push({1});
       Get(a, "o").Push({"removeListener"}).Op(op::CallMethod).Trace();
       TraceM(a, "o", "broadcastMessage", {"onPing", 6});
       return a;
     },
     {"true", "true", "ping 5", "true", "true", "false", "false"}},
    {"SharedObjectsByNameForTheSession", 0,
     [] {
       Actions a;
       a.Push({"so"});
       CallM(a, "SharedObject", "getLocal", {"scores"}).Op(op::SetVariable);
       Get(a, "so.data").Push({"best", 42}).Op(op::SetMember);
       a.Push({"again"});
       CallM(a, "SharedObject", "getLocal", {"scores"}).Op(op::SetVariable);
       Get(a, "again.data.best").Trace();
       TraceM(a, "so", "flush");
       TraceM(a, "SharedObject", "getLocal", {"a/../b c"});
       TraceM(a, "so", "clear");
       Get(a, "again.data.best").Trace();
       return a;
     },
     {"42", "true", "null", "undefined", "undefined"}},
    {"StageSystemAndKeyConstants", 0,
     [] {
       Actions a;
       Get(a, "Stage.width").Trace();
       Get(a, "Stage").Push({"width", 5}).Op(op::SetMember);  // read-only
       Get(a, "Stage.height").Trace();
       Get(a, "Stage.scaleMode").Trace();
       Get(a, "System.capabilities.hasAudio").Trace();
       Get(a, "Key.LEFT").Trace();
       TraceM(a, "Key", "isDown", {65});
       return a;
     },
     {"320", "240", "showAll", "true", "37", "false"}},
    {"ParseFloatReadsAsMuchAsItCan", 0,
     [] {
       Actions a;
       for (const char* s : {"  -12.5e1x", "1.2345.678", "1.2345.6e50", "10e-", "1e4294967297", "Infinity", ".5", "-.e5"})
         TraceF(a, "parseFloat", {s});
       return a;
     },
     {"-125", "1.2345678", "1.23456", "10", "10", "NaN", "0.5", "NaN"}},
    {"ParseIntSignBeforeAHexPrefix", 0,
     [] {
       Actions a;
       // In radix 34 and up x is a digit: the number reads on, signed only after blanks.
       TraceF(a, "parseInt", {"-0x100", 36});
       TraceF(a, "parseInt", {" -0x100", 36});
       TraceF(a, "parseInt", {"+0x123", 33});
       TraceF(a, "parseInt", {"-0x100"});
       return a;
     },
     {"1540944", "-1540944", "NaN", "NaN"}},
    {"ObjectWrapsPrimitivesAndComparesText", 0,
     [] {
       Actions a;
       a.Push({"n", 5, 1, "Object"}).Op(op::NewObject).Op(op::SetVariable);
       Get(a, "n").Op(op::TypeOf).Trace();
       Get(a, "n").Push({1}).Op(op::Add2).Trace();
       // Characters beyond the basic plane sort after all others.
       a.Push({"\xEF\xBD\xA1", "\xF0\x90\x80\x82"}).Op(op::Less2).Trace();
       a.Push({"b", "a"}).Op(op::Less2).Trace();
       return a;
     },
     {"object", "6", "true", "false"}},
    {"ObjectWithoutValueEqualsOnlyUndefined", 0,
     [] {
       Actions a;
       // _global has no valueOf: it equals undefined and null, never a number, NaN included.
       Get(a, "_global").Push({"x"}).Op(op::ToNumber).Op(op::Equals2).Trace();
       Get(a, "_global").Push({0}).Op(op::Equals2).Trace();
       Get(a, "_global").Push({Actions::Undefined{}}).Op(op::Equals2).Trace();
       Get(a, "_global").Push({Actions::Null{}}).Op(op::Equals2).Trace();
       return a;
     },
     {"false", "false", "true", "true"}},
    {"ClassesAnswerInstanceOfForTheirInterfaces", 0,
     [] {
       Actions a;
       Actions empty;
       for (const char* f : {"I", "J", "C"}) test::DefineFunction(a, f, {}, empty);
       // C implements I
       Get(a, "I").Push({1});
       Get(a, "C").Op(op::ImplementsOp);
       New(a, "x", "C");
       Get(a, "x");
       Get(a, "I").Op(op::InstanceOf).Trace();
       Get(a, "x");
       Get(a, "J").Op(op::InstanceOf).Trace();
       Get(a, "I");
       Get(a, "x").Op(op::CastOp).Op(op::TypeOf).Trace();
       Get(a, "J");
       Get(a, "x").Op(op::CastOp).Trace();
       return a;
     },
     {"true", "false", "object", "null"}},
};

class Library : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(Library, TracesExpectedOutput) {
  const LibraryCase& c = GetParam();
  MovieWriter m(8, 320, 240);
  m.DoAction(c.code()).ShowFrame();
  Player p;
  p.wallClock = [] { return kNow; };
  double zone = c.zoneMinutes;
  p.zoneOffsetMinutes = [zone](double) { return zone; };
  EXPECT_EQ(test::PlayMovie(m.Bytes(), 1, &p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Library, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A zone whose offset changes with the date (summer time) gives each date its own offset.
TEST(LibraryDate, ZoneOffsetFollowsTheDate) {
  Actions a;
  New(a, "w", "Date", {2024, 0, 15, 12});
  New(a, "s", "Date", {2024, 6, 15, 12});
  TraceM(a, "w", "getTimezoneOffset");
  TraceM(a, "s", "getTimezoneOffset");
  TraceM(a, "w", "getUTCHours");
  TraceM(a, "s", "getUTCHours");
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  Player p;
  // Summer time from April to September.
  p.zoneOffsetMinutes = [](double t) { return t >= 1711929600000.0 && t < 1727740800000.0 ? 120.0 : 60.0; };
  EXPECT_EQ(test::PlayMovie(m.Bytes(), 1, &p), (Lines{"-60", "-120", "11", "10"}));
}

// Key and Mouse listeners hear the host's input; the key state answers between events.
TEST(LibraryInput, KeyAndMouseListenersHearInput) {
  Actions a;
  a.Push({"kl", 0}).Op(op::InitObject).Op(op::SetVariable);
  Actions down;
  down.Push({"down "});
  CallM(down, "Key", "getCode").Op(op::Add2).Push({" "}).Op(op::Add2);
  CallM(down, "Key", "getAscii").Op(op::Add2).Trace();
  Get(a, "kl").Push({"onKeyDown"});
  test::DefineFunction(a, "", {}, down);
  a.Op(op::SetMember);
  Actions up;
  up.Push({"up "});
  CallM(up, "Key", "isDown", {65}).Op(op::Add2).Trace();
  Get(a, "kl").Push({"onKeyUp"});
  test::DefineFunction(a, "", {}, up);
  a.Op(op::SetMember);
  Get(a, "kl").Push({1});
  Get(a, "Key").Push({"addListener"}).Op(op::CallMethod).Op(op::Pop);
  a.Push({"ml", 0}).Op(op::InitObject).Op(op::SetVariable);
  Actions mouse;
  mouse.Push({"mouse down"}).Trace();
  Get(a, "ml").Push({"onMouseDown"});
  test::DefineFunction(a, "", {}, mouse);
  a.Op(op::SetMember);
  Actions wheel;
  wheel.Push({"wheel "}).Push({"d"}).Op(op::GetVariable).Op(op::Add2).Trace();
  Get(a, "ml").Push({"onMouseWheel"});
  test::DefineFunction(a, "", {"d"}, wheel);
  a.Op(op::SetMember);
  Get(a, "ml").Push({1});
  Get(a, "Mouse").Push({"addListener"}).Op(op::CallMethod).Op(op::Pop);
  a.Stop();
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  Player p;
  test::PlayMovie(m.Bytes(), 1, &p);
  Lines lines;
  p.onTrace = [&](const std::string& t) { lines.push_back(t); };
  p.KeyDown(65);
  p.KeyUp(65);
  p.KeyDown(13);
  p.MouseDown(10, 10);
  p.MouseUp(10, 10);
  p.MouseWheel(-2);
  p.KeyDown(186, 233);  // a layout's own key: the host tells what it types
  EXPECT_EQ(lines, (Lines{"down 65 97", "up false", "down 13 13", "mouse down", "wheel -2", "down 186 233"}));
}

// Clip events and on(keyPress) of clips hear the keys as listeners do.
TEST(LibraryInput, KeyClipEventsAndKeyPressHandlers) {
  auto on = [](std::uint32_t events, std::uint8_t key, const char* text) {
    return ClipAction{events, key, Actions().Trace(text).Bytes()};
  };
  MovieWriter m(8, 100, 100);
  test::TimelineWriter sprite;
  sprite.ShowFrame();
  m.DefineSprite(2, sprite);
  PlaceObject place;
  place.depth = 1;
  place.characterId = 2;
  place.name = "clip";
  place.clipActions = {on(clipevent::KeyDown, 0, "keyDown"), on(clipevent::KeyUp, 0, "keyUp"),
                       on(clipevent::KeyPress, 1, "press Left"), on(clipevent::KeyPress, 'a', "press a")};
  m.Place(place).DoAction(Actions().Stop()).ShowFrame();
  Player p;
  test::PlayMovie(m.Bytes(), 2, &p);
  Lines lines;
  p.onTrace = [&](const std::string& t) { lines.push_back(t); };
  p.KeyDown(37);  // Left
  p.KeyUp(37);
  p.KeyDown(65);
  p.KeyChar('a');
  p.KeyUp(65);
  p.KeyChar('b');  // no handler for b
  EXPECT_EQ(lines, (Lines{"keyDown", "press Left", "keyUp", "keyDown", "press a", "keyUp"}));
}

// Shared objects kept by a host store: one movie writes, the next run reads.
using Store = std::map<std::string, std::vector<std::uint8_t>>;

Player::SharedObjectStore StoreIn(Store& files) {
  Player::SharedObjectStore s;
  s.read = [&files](const std::string& name) -> std::optional<std::vector<std::uint8_t>> {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
  s.write = [&files](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    files[name] = bytes;
    return true;
  };
  return s;
}

Lines RunWithStore(Store& files, const Actions& a) {
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  Player p;
  p.SetSharedObjectStore(StoreIn(files));
  return test::PlayMovie(m.Bytes(), 1, &p);
}

Actions OpenScores() {
  Actions a;
  a.Push({"so"});
  CallM(a, "SharedObject", "getLocal", {"scores"}).Op(op::SetVariable);
  return a;
}

TEST(LibrarySharedObject, DataOutlivesTheMovie) {
  Store files;
  Actions w = OpenScores();
  Get(w, "so.data").Push({"n", 1.5}).Op(op::SetMember);
  Get(w, "so.data").Push({"s", "h\xC3\xA9llo"}).Op(op::SetMember);
  Get(w, "so.data").Push({"b", true}).Op(op::SetMember);
  Get(w, "so.data").Push({"u", Actions::Null{}}).Op(op::SetMember);
  Get(w, "so.data").Push({"list", "two", 1, 2}).Op(op::InitArray).Op(op::SetMember);
  Get(w, "so.data").Push({"when"});
  PushArgs(w, {86400000});
  w.Push({"Date"}).Op(op::NewObject).Op(op::SetMember);
  Get(w, "so.data").Push({"nested", "k", "v", 1}).Op(op::InitObject).Op(op::SetMember);
  Get(w, "so.data.nested").Push({"self"});
  Get(w, "so.data.nested").Op(op::SetMember);
  Get(w, "so.data").Push({"f"});
  test::DefineFunction(w, "", {}, Actions());
  w.Op(op::SetMember);
  TraceM(w, "so", "flush");
  EXPECT_EQ(RunWithStore(files, w), (Lines{"true"}));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.begin()->first, "scores.sol");

  Actions r = OpenScores();
  for (const char* path : {"so.data.n", "so.data.s", "so.data.b", "so.data.u", "so.data.list.length",
                           "so.data.list.1", "so.data.nested.k", "so.data.f"})
    Get(r, path).Trace();
  TraceM(r, "so.data.when", "getTime");
  Get(r, "so.data.nested.self");
  Get(r, "so.data.nested").Op(op::StrictEquals).Trace();
  EXPECT_EQ(RunWithStore(files, r), (Lines{"1.5", "h\xC3\xA9llo", "true", "null", "2", "two", "v", "undefined",
                                          "86400000", "true"}));
}

// Names and local paths become file names inside the store, or getLocal answers null.
TEST(LibrarySharedObject, NamesStayInsideTheStore) {
  struct Row {
    const char* name;
    const char* localPath;  // null: none given
    const char* file;       // null: getLocal gives null
  };
  const Row rows[] = {
      {"scores", nullptr, "scores.sol"},
      {"scores", "/", "scores.sol"},
      {"scores", "/games//space/", "games/space/scores.sol"},
      {"con", nullptr, "%63on.sol"},
      {"Lpt1.x", nullptr, "%4Cpt1.x.sol"},
      {"a.b.", nullptr, "a.b%2E.sol"},
      {"h\xC3\xA9*", nullptr, "h\xC3\xA9%2A.sol"},
      {"a/b", nullptr, nullptr},
      {"..", nullptr, nullptr},
      {"x", "/../x", nullptr},
      {"x", "/a/./b", nullptr},
      {"x", "C:/x", nullptr},
      {"x", "\\x", nullptr},
      {"a b", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Row& r : rows) {
    Store files;
    Actions a;
    a.Push({"so"});
    if (r.localPath) CallM(a, "SharedObject", "getLocal", {r.name, r.localPath});
    else CallM(a, "SharedObject", "getLocal", {r.name});
    a.Op(op::SetVariable);
    Get(a, "so").Trace();
    Get(a, "so.data").Push({"x", 1}).Op(op::SetMember);
    CallM(a, "so", "flush").Op(op::Pop);
    Lines out = RunWithStore(files, a);
    if (!r.file) {
      EXPECT_EQ(out, (Lines{"null"})) << r.name;
      EXPECT_TRUE(files.empty()) << r.name;
    } else {
      EXPECT_EQ(out, (Lines{"[object Object]"})) << r.name;
      ASSERT_EQ(files.size(), 1u) << r.name;
      EXPECT_EQ(files.begin()->first, r.file) << r.name;
    }
  }
}

// Beyond the cap flush refuses and writes nothing; within it, it writes.
TEST(LibrarySharedObject, FlushKeepsToTheCap) {
  Store files;
  Actions a = OpenScores();
  Get(a, "so.data").Push({"big", std::string(50000, 'x')});
  a.Op(op::PushDuplicate).Op(op::Add2).Op(op::PushDuplicate).Op(op::Add2).Op(op::SetMember);  // 200000 chars
  TraceM(a, "so", "flush");
  Get(a, "so.data").Push({"big", "x"}).Op(op::SetMember);
  TraceM(a, "so", "flush", {1000000});
  CallM(a, "so", "getSize").Push({0}).Op(op::Greater).Trace();
  // Unloading writes what flush refused earlier, now that it fits.
  EXPECT_EQ(RunWithStore(files, a), (Lines{"false", "false", "true"}));
  ASSERT_EQ(files.count("scores.sol"), 1u);
  Actions r = OpenScores();
  Get(r, "so.data.big").Trace();
  EXPECT_EQ(RunWithStore(files, r), (Lines{"x"}));
}

// A damaged or foreign file reads as empty data; nothing breaks.
TEST(LibrarySharedObject, DamagedFilesReadAsEmpty) {
  Store good;
  Actions w = OpenScores();
  Get(w, "so.data").Push({"k", "value"}).Op(op::SetMember);
  Get(w, "so.data").Push({"list", "x", 1, 2}).Op(op::InitArray).Op(op::SetMember);
  RunWithStore(good, w);
  const std::vector<std::uint8_t> whole = good.at("scores.sol");
  std::vector<std::vector<std::uint8_t>> damaged = {
      {}, {1, 2, 3}, std::vector<std::uint8_t>(whole.begin(), whole.end() - 1), whole};
  damaged[3][5] = 0xFF;  // the data is not an object
  damaged.push_back(whole);
  damaged.back().push_back(0);  // bytes after the end
  for (std::size_t n = 0; n + 1 < whole.size(); ++n)  // every shorter prefix
    damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
  for (const auto& bytes : damaged) {
    Store files{{"scores.sol", bytes}};
    Actions r = OpenScores();
    Get(r, "so.data.k").Trace();
    TraceM(r, "so", "getSize");
    EXPECT_EQ(RunWithStore(files, r), (Lines{"undefined", "0"}));
  }
}

// Array's methods on an object that is not an array: its numbered members and length.
TEST(LibraryArray, MethodsWorkOnArrayLikeObjects) {
  Actions a;
  a.Push({"o", "0", "a", "1", "b", "length", 2, 3}).Op(op::InitObject).Op(op::SetVariable);
  // trace(Array.prototype[m].call(o, args...))
  auto call = [&](const char* m, const Args& args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push({*it});
    Get(a, "o").Push({static_cast<int>(args.size()) + 1});
    Get(a, std::string("Array.prototype.") + m).Push({"call"}).Op(op::CallMethod).Trace();
  };
  call("push", {"c"});
  Get(a, "o.length").Trace();
  Get(a, "o.2").Trace();
  call("pop", {});
  Get(a, "o.length").Trace();
  Get(a, "o.2").Trace();
  call("reverse", {});
  call("join", {"-"});
  call("shift", {});
  call("splice", {0, 0, "x", "y"});
  call("join", {});
  call("slice", {1});
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), (Lines{"3", "3", "c", "c", "2", "undefined", "[object Object]", "b-a", "b",
                                               "", "x,y,a", "y,a"}));
}

// sort by its flags, and sortOn by fields; each row sorts a fresh array.
TEST(LibraryArray, SortFlagsAndSortOn) {
  struct Row {
    const char* name;
    Args elems;
    const char* method;  // sort or sortOn
    Args args;
    const char* result;  // what the call gives back, joined
    const char* after;   // the array afterwards
  };
  const Row rows[] = {
      {"text order", {"b", 10, "B", 9, 1}, "sort", {}, "1,10,9,B,b", "1,10,9,B,b"},
      {"numeric", {10, 9, 100, 1}, "sort", {16}, "1,9,10,100", "1,9,10,100"},
      {"numeric descending", {10, 9, 100, 1}, "sort", {18}, "100,10,9,1", "100,10,9,1"},
      {"case-insensitive", {"b", "C", "a"}, "sort", {1}, "a,b,C", "a,b,C"},
      {"unique with a tie", {"b", "a", "b"}, "sort", {4}, "0", "b,a,b"},
      {"unique without", {"b", "a", "c"}, "sort", {4}, "a,b,c", "a,b,c"},
      {"indexed", {"c", "a", "b"}, "sort", {8}, "1,2,0", "c,a,b"},
      {"indexed descending", {"c", "a", "b"}, "sort", {10}, "0,2,1", "c,a,b"},
  };
  for (const Row& r : rows) {
    Actions a;
    a.Push({"arr"});
    for (auto it = r.elems.rbegin(); it != r.elems.rend(); ++it) a.Push({*it});
    a.Push({static_cast<int>(r.elems.size())}).Op(op::InitArray).Op(op::SetVariable);
    a.Push({"res"});
    CallM(a, "arr", r.method, r.args).Op(op::SetVariable);
    Get(a, "res").Trace();
    Get(a, "arr").Trace();
    MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), (Lines{r.result, r.after})) << r.name;
  }
}

TEST(LibraryArray, SortOnComparesFieldsInTurn) {
  struct Row {
    const char* name;
    std::function<void(Actions&)> pushArgs;  // the arguments and their count
    const char* order;                        // names of the records afterwards
  };
  const Row rows[] = {
      {"one field, numeric", [](Actions& a) { a.Push({16, "v", 2}); }, "z,x,y,w"},
      {"one field, as text", [](Actions& a) { a.Push({0, "v", 2}); }, "y,z,w,x"},
      // ["n", "g"]: n alone decides
      {"two fields", [](Actions& a) { a.Push({"g", "n", 2}).Op(op::InitArray).Push({1}); }, "w,x,y,z"},
      // ["g", "v"] with [DESCENDING, NUMERIC]: g backwards, then v as numbers
      {"two fields, flags each",
       [](Actions& a) { a.Push({16, 2, 2}).Op(op::InitArray).Push({"v", "g", 2}).Op(op::InitArray).Push({2}); },
       "x,w,z,y"},
  };
  for (const Row& r : rows) {
    Actions a;
    // records n, g, v: x b 3, w b 20, z a 2, y a 10
    a.Push({"recs"});
    const std::tuple<const char*, const char*, int> recs[] = {{"x", "b", 3}, {"w", "b", 20}, {"z", "a", 2}, {"y", "a", 10}};
    for (auto it = std::rbegin(recs); it != std::rend(recs); ++it)
      a.Push({"n", std::get<0>(*it), "g", std::get<1>(*it), "v", std::get<2>(*it), 3}).Op(op::InitObject);
    a.Push({4}).Op(op::InitArray).Op(op::SetVariable);
    r.pushArgs(a);
    Get(a, "recs").Push({"sortOn"}).Op(op::CallMethod).Op(op::Pop);
    a.Push({"names", 0}).Op(op::InitArray).Op(op::SetVariable);
    for (int i = 0; i < 4; ++i) {
      Get(a, "recs." + std::to_string(i) + ".n").Push({1});
      Get(a, "names").Push({"push"}).Op(op::CallMethod).Op(op::Pop);
    }
    Get(a, "names").Trace();
    MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), (Lines{r.order})) << r.name;
  }
}

// Traces the names a for..in of `path` lists, comma-separated.
Actions& TraceKeys(Actions& a, const std::string& path) {
  a.Push({"keys", ""}).Op(op::SetVariable);
  Get(a, path).Op(op::Enumerate2);
  Actions::Label loop = a.NewLabel(), done = a.NewLabel();
  a.Bind(loop).StoreRegister(0).Push({Actions::Null{}}).Op(op::Equals2).If(done);
  a.Push({"keys"});
  Get(a, "keys").Push({Actions::Register{0}}).Op(op::Add2).Push({","}).Op(op::Add2).Op(op::SetVariable);
  a.Jump(loop).Bind(done);
  return Get(a, "keys").Trace();
}

// An array's length is a signed 32-bit number: a numbered name at or past it
// moves it (wrapping past 2^31), names wrap modulo 2^32 first, and a length
// set lower drops the elements from there up to the old length.
TEST(LibraryArray, LengthFollowsNumberedNamesIn32Bits) {
  struct Row {
    const char* name;    // set arr[name] = "x", or "length=N" to set the length
    const char* length;  // arr.length afterwards
  };
  const Row rows[] = {
      {"0", "1"},
      {"length=0", "0"},
      {"length=1", "1"},            // a hole, not an element
      {"1", "2"},
      {"3", "4"},
      {"-5", "4"},                  // below the length: no change
      {"2147483648", "4"},          // -2147483648 in 32 bits
      {"2147483647", "-2147483648"},  // wraps, and drops 1 and 3
      {"2147483648", "-2147483647"},
      {"4294967295", "0"},          // -1
      {"4294967296", "1"},          // 0
      {"302231454903659441160191", "-2147483648"},  // 2^78 + 2^31 - 1
      {"length=2.9", "2"},
      {"length=-3", "-3"},
  };
  Actions a;
  a.Push({"arr", 0}).Op(op::InitArray).Op(op::SetVariable);
  Lines expected;
  for (const Row& r : rows) {
    std::string name = r.name;
    if (name.rfind("length=", 0) == 0) {
      Get(a, "arr").Push({"length", std::stod(name.substr(7))}).Op(op::SetMember);
    } else {
      Get(a, "arr").Push({name, "x"}).Op(op::SetMember);
    }
    Get(a, "arr.length").Trace();
    expected.push_back(r.length);
    if (name == "2147483647") {
      TraceKeys(a, "arr");
      expected.push_back("2147483647,2147483648,-5,");
    }
  }
  // Holes are not listed; `delete` makes one.
  a.Push({"h", 0}).Op(op::InitArray).Op(op::SetVariable);
  Get(a, "h").Push({"4", "x"}).Op(op::SetMember);
  Get(a, "h").Push({"1", "y"}).Op(op::SetMember);
  Get(a, "h").Push({"4"}).Op(op::Delete).Trace();
  Get(a, "h").Push({"4"}).Op(op::Delete).Trace();
  TraceKeys(a, "h");
  Get(a, "h.length").Trace();
  expected.insert(expected.end(), {"true", "false", "1,", "5"});
  MovieWriter m(7, 100, 100);
  m.DoAction(a).ShowFrame();
  EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), expected);
}

// sort calls a script comparator in the order of the player's quicksort
// (pivot first in each range, scanned from both ends), which shows in what
// the comparator sees and where equal elements end up.
TEST(LibraryArray, SortCallsTheComparatorInThePlayersOrder) {
  struct Row {
    const char* name;
    Args elems;
    const char* calls;  // "a:b" per call, answering by the elements' numbers
    const char* after;
  };
  const Row rows[] = {
      {"two", {2, 1}, "2:1 ", "1,2"},
      {"sorted", {1, 2, 3}, "1:2 1:3 1:2 2:3 ", "1,2,3"},
      {"reversed", {3, 2, 1}, "3:2 3:1 1:2 ", "1,2,3"},
      {"equal ones swap", {2, "1a", "1b"}, "2:1a 2:1b 1b:1a ", "1b,1a,2"},
  };
  for (const Row& r : rows) {
    Actions cmp;  // log += a + ":" + b + " "; return parseFloat(a) - parseFloat(b)
    cmp.Push({"log"}).Push({"log"}).Op(op::GetVariable).Push({"a"}).Op(op::GetVariable).Op(op::Add2);
    cmp.Push({":"}).Op(op::Add2).Push({"b"}).Op(op::GetVariable).Op(op::Add2).Push({" "}).Op(op::Add2);
    cmp.Op(op::SetVariable);
    cmp.Push({"a"}).Op(op::GetVariable).Push({1, "parseFloat"}).Op(op::CallFunction);
    cmp.Push({"b"}).Op(op::GetVariable).Push({1, "parseFloat"}).Op(op::CallFunction).Op(op::Subtract);
    cmp.Op(op::Return);
    Actions a;
    a.Push({"log", ""}).Op(op::SetVariable);
    a.Push({"arr"});
    for (auto it = r.elems.rbegin(); it != r.elems.rend(); ++it) a.Push({*it});
    a.Push({static_cast<int>(r.elems.size())}).Op(op::InitArray).Op(op::SetVariable);
    test::DefineFunction(a, "", {"a", "b"}, cmp);
    a.Push({1});
    Get(a, "arr").Push({"sort"}).Op(op::CallMethod).Op(op::Pop);
    Get(a, "log").Trace();
    Get(a, "arr").Trace();
    MovieWriter m(7, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), (Lines{r.calls, r.after})) << r.name;
  }
}

// What changes with the movie's version: rows of (version, code, output).
TEST(LibraryVersions, StringsAndGlobalFunctionsBySwfVersion) {
  struct Row {
    const char* name;
    int version;
    std::function<void(Actions&)> code;
    Lines expected;
  };
  const auto splitRow = [](const Args& args) {
    return [args](Actions& a) {
      a.Push({"s", "a,b,c"}).Op(op::SetVariable);
      CallM(a, "s", "split", args).Push({"length"}).Op(op::GetMember).Trace();
    };
  };
  const Row rows[] = {
      {"charCodeAt past the end, SWF 5", 5, [](Actions& a) { a.Push({"s", "ab"}).Op(op::SetVariable); TraceM(a, "s", "charCodeAt", {2}); TraceM(a, "s", "charCodeAt", {-1}); }, {"0", "NaN"}},
      {"charCodeAt past the end, SWF 6", 6, [](Actions& a) { a.Push({"s", "ab"}).Op(op::SetVariable); TraceM(a, "s", "charCodeAt", {2}); TraceM(a, "s", "charCodeAt", {-1}); }, {"NaN", "NaN"}},
      {"split without separator, SWF 5", 5, splitRow({}), {"3"}},
      {"split without separator, SWF 6", 6, splitRow({}), {"1"}},
      {"split on empty text, SWF 5", 5, splitRow({""}), {"1"}},
      {"split on empty text, SWF 6", 6, splitRow({""}), {"5"}},
      {"split limit without separator, SWF 5", 5, splitRow({Actions::Undefined{}, 0}), {"0"}},
      {"split limit without separator, SWF 6", 6, splitRow({Actions::Undefined{}, 0}), {"1"}},
      {"isNaN and isFinite without an argument, SWF 5", 5, [](Actions& a) { TraceF(a, "isNaN", {}); TraceF(a, "isFinite", {}); TraceF(a, "isNaN", {Actions::Undefined{}}); }, {"true", "false", "false"}},
      {"isNaN and isFinite without an argument, SWF 7", 7, [](Actions& a) { TraceF(a, "isNaN", {}); TraceF(a, "isFinite", {}); TraceF(a, "isNaN", {Actions::Undefined{}}); }, {"true", "false", "true"}},
      {"Boolean without a value", 7, [](Actions& a) { TraceF(a, "Boolean", {}); TraceF(a, "Boolean", {1}); }, {"undefined", "true"}},
      {"case tables beyond Latin", 8, [](Actions& a) {
         a.Push({"s", "\xC7\x85\xCE\xA3\xCF\x82\xD0\x96\xE1\xB8\x80\xE2\x92\xB6"}).Op(op::SetVariable);  // ǅΣςЖḀⒶ
         TraceM(a, "s", "toLowerCase");
         TraceM(a, "s", "toUpperCase");
       // final sigma goes up to U+03A2 in the player's table
       }, {"\xC7\x86\xCF\x83\xCF\x82\xD0\xB6\xE1\xB8\x81\xE2\x93\x90", "\xC7\x84\xCE\xA3\xCE\xA2\xD0\x96\xE1\xB8\x80\xE2\x92\xB6"}},
  };
  for (const Row& r : rows) {
    Actions a;
    r.code(a);
    MovieWriter m(r.version, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), r.expected) << r.name;
  }
}

// Timeline actions convert their operands as the player does, even when the
// target is missing: numbers through valueOf, frames and names through toString.
TEST(LibraryConversions, TimelineActionsConvertTheirOperands) {
  struct Row {
    const char* name;
    std::function<void(Actions&)> code;  // uses the object o
    Lines expected;
  };
  const Row rows[] = {
      {"_x of a missing clip", [](Actions& a) { a.Push({"nowhere", 0}); Get(a, "o").Op(op::SetProperty); }, {"valueOf"}},
      {"_name of a missing clip", [](Actions& a) { a.Push({"nowhere", 13}); Get(a, "o").Op(op::SetProperty); }, {"toString"}},
      {"_url of a missing clip", [](Actions& a) { a.Push({"nowhere", 15}); Get(a, "o").Op(op::SetProperty); }, {}},
      {"a frame to go to", [](Actions& a) { Get(a, "o").GotoFrame2(false); }, {"toString"}},
      // startDrag(target, lock, constrain[, rectangle]): what is left shows what it took
      {"startDrag constrained by 1",
       [](Actions& a) { a.Push({"rest", 1, 2, 3, 4, 1, 0, "nowhere"}).Op(op::StartDrag).Trace(); }, {"rest"}},
      {"startDrag with another flag",
       [](Actions& a) { a.Push({"rest", 1, 2, 3, 4, 7, 0, "nowhere"}).Op(op::StartDrag).Trace(); }, {"4"}},
      {"startDrag flag through valueOf",
       [](Actions& a) { a.Push({"rest", 1, 2, 3, 4}); Get(a, "o").Push({0, "nowhere"}).Op(op::StartDrag).Trace(); },
       {"valueOf", "rest"}},
  };
  for (const Row& r : rows) {
    Actions a;
    a.Push({"o", 0}).Op(op::InitObject).Op(op::SetVariable);
    Actions valueOf, toString;
    valueOf.Trace("valueOf").Push({1}).Op(op::Return);
    toString.Trace("toString").Push({"nowhere"}).Op(op::Return);
    Get(a, "o").Push({"valueOf"});
    test::DefineFunction(a, "", {}, valueOf);
    a.Op(op::SetMember);
    Get(a, "o").Push({"toString"});
    test::DefineFunction(a, "", {}, toString);
    a.Op(op::SetMember);
    r.code(a);
    a.Stop();
    MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), r.expected) << r.name;
  }
}

// call(frame) runs a frame's code: numbers wrap at 32 bits, and under a
// tellTarget that names no clip the code's own timeline answers.
TEST(LibraryConversions, CallRunsTheCodeOfAFrame) {
  struct Row {
    const char* name;
    std::function<void(Actions&)> code;
    Lines expected;
  };
  const Row rows[] = {
      {"by number", [](Actions& a) { a.Push({2}).Record(op::Call, {}); }, {"frame 2"}},
      {"by label text", [](Actions& a) { a.Push({"2"}).Record(op::Call, {}); }, {"frame 2"}},
      {"wrapping past 32 bits", [](Actions& a) { a.Push({4294967298.0}).Record(op::Call, {}); }, {"frame 2"}},
      {"past the last frame", [](Actions& a) { a.Push({3}).Record(op::Call, {}); }, {}},
      {"under a missing target", [](Actions& a) { a.SetTarget("nowhere").Push({2}).Record(op::Call, {}).SetTarget(""); }, {"frame 2"}},
  };
  for (const Row& r : rows) {
    Actions first;
    r.code(first);
    first.Stop();
    MovieWriter m(8, 100, 100);
    m.DoAction(first).ShowFrame();
    m.DoAction(Actions().Trace("frame 2")).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), r.expected) << r.name;
  }
}

// x.member = value
Actions& SetM(Actions& a, const std::string& path, const std::string& member, Actions::PushValue v) {
  Get(a, path).Push({member, v});
  return a.Op(op::SetMember);
}

// XML parsed from text and written back; rows of (code, output).
TEST(LibraryXml, ParsesWalksAndWritesDocuments) {
  struct Row {
    const char* name;
    std::function<void(Actions&)> code;
    Lines expected;
  };
  const auto parse = [](const char* src) { return [src](Actions& a) { New(a, "x", "XML", {src}); }; };
  const auto status = [](const char* src) {
    return [src](Actions& a) {
      New(a, "x", "XML", {src});
      Get(a, "x.status").Trace();
    };
  };
  const Row rows[] = {
      {"elements, attributes, text and neighbours",
       [&](Actions& a) {
         parse("<a b=\"1\" c='two'><c>hi &amp; bye</c><d/></a>")(a);
         for (const char* p : {"x.status", "x.firstChild.nodeName", "x.firstChild.nodeType", "x.firstChild.attributes.b",
                               "x.firstChild.attributes.c", "x.firstChild.childNodes.length",
                               "x.firstChild.firstChild.firstChild.nodeValue", "x.firstChild.firstChild.firstChild.nodeType",
                               "x.firstChild.firstChild.firstChild.nodeName", "x.firstChild.nodeValue",
                               "x.firstChild.firstChild.nextSibling.nodeName", "x.firstChild.lastChild.nodeName",
                               "x.firstChild.firstChild.previousSibling", "x.firstChild.lastChild.nextSibling",
                               "x.firstChild.parentNode.firstChild.nodeName", "x.parentNode"})
           Get(a, p).Trace();
         TraceM(a, "x.firstChild", "hasChildNodes");
         TraceM(a, "x.firstChild.lastChild", "hasChildNodes");
         Get(a, "x").Trace();
       },
       {"0", "a", "1", "1", "two", "2", "hi & bye", "3", "null", "null", "d", "d", "null", "null", "a", "null", "true",
        // attributes written in for..in order, newest first
        "false", "<a c=\"two\" b=\"1\"><c>hi &amp; bye</c><d /></a>"}},
      {"declaration, document type and CDATA",
       [&](Actions& a) {
         parse("<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a><![CDATA[<b>]]><!-- note --></a>")(a);
         Get(a, "x.xmlDecl").Trace();
         Get(a, "x.docTypeDecl").Trace();
         Get(a, "x.firstChild.firstChild.nodeValue").Trace();
         Get(a, "x.firstChild.childNodes.length").Trace();
         Get(a, "x").Trace();
       },
       {"<?xml version=\"1.0\"?>", "<!DOCTYPE a [<!ELEMENT a ANY>]>", "<b>", "1",
        "<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY>]><a>&lt;b&gt;</a>"}},
      {"white space kept unless ignoreWhite",
       [&](Actions& a) {
         parse("<a>\n  <b> x </b>\n</a>")(a);
         Get(a, "x.firstChild.childNodes.length").Trace();
         SetM(a, "x", "ignoreWhite", true);
         CallM(a, "x", "parseXML", {"<a>\n  <b> x </b>\n</a>"}).Op(op::Pop);
         Get(a, "x.firstChild.childNodes.length").Trace();
         Get(a, "x.firstChild.firstChild.firstChild.nodeValue").Trace();
         // set on the prototype, it holds for every document
         SetM(a, "XML.prototype", "ignoreWhite", true);
         parse("<a> <b/> </a>")(a);
         Get(a, "x.firstChild.childNodes.length").Trace();
       },
       {"3", "1", " x ", "1"}},
      {"a CDATA section left open", status("<a><![CDATA[x</a>"), {"-2"}},
      {"a declaration left open", status("<?xml version=\"1.0\""), {"-3"}},
      {"a document type left open", status("<!DOCTYPE a"), {"-4"}},
      {"a comment left open", status("<a><!-- x</a>"), {"-5"}},
      {"an attribute without a value", status("<a b></a>"), {"-6"}},
      {"an attribute value left open", status("<a b=\"1></a>"), {"-8"}},
      {"a start tag never closed", status("<a><b></b>"), {"-9"}},
      {"an end tag of another element", status("<a></b>"), {"-9"}},
      {"an end tag without a start", status("</a>"), {"-10"}},
      {"what parsed before an error stays",
       [&](Actions& a) {
         parse("<a/><b/></c>")(a);
         Get(a, "x.childNodes.length").Trace();
         Get(a, "x").Trace();
       },
       {"2", "<a /><b />"}},
      {"entities in text and attributes",
       [&](Actions& a) {
         parse("<a t=\"&lt;&quot;&#65;&#x42;\">&apos;&gt;&#233;&unknown;</a>")(a);
         Get(a, "x.firstChild.attributes.t").Trace();
         Get(a, "x.firstChild.firstChild.nodeValue").Trace();
       },
       {"<\"AB", "'>\xC3\xA9&unknown;"}},
  };
  for (const Row& r : rows) {
    Actions a;
    r.code(a);
    MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), r.expected) << r.name;
  }
}

// Trees built and changed by script.
TEST(LibraryXml, BuildsAndRearrangesNodes) {
  struct Row {
    const char* name;
    std::function<void(Actions&)> code;  // x is <r><a/><b/></r>
    Lines expected;
  };
  const Row rows[] = {
      {"created nodes appended",
       [](Actions& a) {
         a.Push({"e"});
         CallM(a, "x", "createElement", {"p"}).Op(op::SetVariable);
         a.Push({"t"});
         CallM(a, "x", "createTextNode", {"1 < 2"}).Op(op::SetVariable);
         Get(a, "t.nodeType").Trace();
         CallM(a, "e", "appendChild", {}).Op(op::Pop);  // nothing to append
         Get(a, "e").Trace();
         a.Push({"t"}).Op(op::GetVariable).Push({1, "e"}).Op(op::GetVariable).Push({"appendChild"}).Op(op::CallMethod).Op(op::Pop);
         Get(a, "e").Trace();
         Get(a, "t.parentNode.nodeName").Trace();
       },
       {"3", "<p />", "<p>1 &lt; 2</p>", "p"}},
      {"a node moves from its old parent",
       [](Actions& a) {
         // x.firstChild.appendChild(x.firstChild.lastChild): b goes under a
         Get(a, "x.firstChild.lastChild").Push({1});
         Get(a, "x.firstChild.firstChild").Push({"appendChild"}).Op(op::CallMethod).Op(op::Pop);
         Get(a, "x").Trace();
       },
       {"<r><a><b /></a></r>"}},
      {"insertBefore and removeNode",
       [](Actions& a) {
         Get(a, "x.firstChild.lastChild").Push({"n"}).Op(op::StackSwap).Op(op::SetVariable);
         Get(a, "x.firstChild.firstChild");
         Get(a, "n").Push({2});
         Get(a, "x.firstChild").Push({"insertBefore"}).Op(op::CallMethod).Op(op::Pop);
         Get(a, "x").Trace();
         CallM(a, "n", "removeNode").Op(op::Pop);
         Get(a, "x").Trace();
         Get(a, "n.parentNode").Trace();
       },
       {"<r><b /><a /></r>", "<r><a /></r>", "null"}},
      {"cloneNode, shallow and deep",
       [](Actions& a) {
         CallM(a, "x.firstChild", "cloneNode", {false}).Trace();
         CallM(a, "x.firstChild", "cloneNode", {true}).Trace();
         CallM(a, "x.firstChild", "cloneNode", {true}).Push({"parentNode"}).Op(op::GetMember).Trace();
       },
       {"<r />", "<r><a /><b /></r>", "null"}},
      {"a node never goes under itself",
       [](Actions& a) {
         Get(a, "x.firstChild").Push({1});
         Get(a, "x.firstChild.firstChild").Push({"appendChild"}).Op(op::CallMethod).Op(op::Pop);
         Get(a, "x").Trace();
       },
       {"<r><a /><b /></r>"}},
      {"XMLNode made directly",
       [](Actions& a) {
         New(a, "n", "XMLNode", {1, "item"});
         Get(a, "n").Trace();
         New(a, "n", "XMLNode", {3, "a&b"});
         Get(a, "n").Trace();
         Get(a, "n.nodeName").Trace();
       },
       {"<item />", "a&amp;b", "null"}},
      {"namespaces by prefix",
       [](Actions& a) {
         New(a, "y", "XML", {"<r xmlns=\"d\" xmlns:s=\"u\"><s:t/><v/></r>"});
         for (const char* p : {"y.firstChild.firstChild.prefix", "y.firstChild.firstChild.localName",
                               "y.firstChild.firstChild.namespaceURI", "y.firstChild.lastChild.prefix",
                               "y.firstChild.lastChild.namespaceURI"})
           Get(a, p).Trace();
         TraceM(a, "y.firstChild.firstChild", "getPrefixForNamespace", {"u"});
         TraceM(a, "y.firstChild.firstChild", "getNamespaceForPrefix", {"s"});
         TraceM(a, "y.firstChild.firstChild", "getNamespaceForPrefix", {"q"});
       },
       {"s", "t", "u", "", "d", "s", "u", "null"}},
  };
  for (const Row& r : rows) {
    Actions a;
    New(a, "x", "XML", {"<r><a/><b/></r>"});
    r.code(a);
    MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), r.expected) << r.name;
  }
}

// LoadVars reads and writes URL-encoded variables.
TEST(LibraryLoadVars, DecodesAndEncodesVariables) {
  Actions a;
  New(a, "v", "LoadVars");
  CallM(a, "v", "decode", {"a=1&b=x+y%21&&c"}).Op(op::Pop);
  for (const char* p : {"v.a", "v.b", "v.c", "v.contentType"}) Get(a, p).Trace();
  New(a, "w", "LoadVars");
  SetM(a, "w", "name", "a b&c=d");
  TraceM(a, "w", "toString");
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  EXPECT_EQ(test::PlayMovie(m.Bytes(), 1),
            (Lines{"1", "x y!", "", "application/x-www-form-urlencoded", "name=a%20b%26c%3Dd"}));
}

// Nothing is fetched: a load reports failure to onLoad on a later frame,
// and sending reports false.
TEST(LibraryLoadVars, LoadsFailOnALaterFrame) {
  struct Row {
    const char* cls;
    const char* method;
    Args args;  // v itself is the target of sendAndLoad
    Lines expected;
  };
  const Row rows[] = {
      {"XML", "load", {"http://example.com/a.xml"}, {"true", "now", "false", "false"}},
      {"LoadVars", "load", {"data.txt"}, {"true", "now", "false", "false"}},
      {"XML", "load", {}, {"false", "now"}},
      // handed to the host as a page to open, which it may refuse
      {"LoadVars", "send", {"http://example.com/", "_blank"}, {"true", "now"}},
      {"XML", "send", {"http://example.com/"}, {"false", "now"}},
  };
  for (const Row& r : rows) {
    Actions onLoad;
    onLoad.Push({"ok"}).Op(op::GetVariable).Trace();
    onLoad.Push({"this"}).Op(op::GetVariable).Push({"loaded"}).Op(op::GetMember).Trace();
    Actions a;
    New(a, "v", r.cls);
    Get(a, "v").Push({"onLoad"});
    test::DefineFunction(a, "", {"ok"}, onLoad);
    a.Op(op::SetMember);
    TraceM(a, "v", r.method, r.args);
    a.Trace("now").Stop();
    MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    Lines out = test::PlayMovie(m.Bytes(), 4);
    EXPECT_EQ(out, r.expected) << r.cls << "." << r.method;
  }
}

// Global functions and the static objects' smaller methods.
TEST(LibraryGlobals, SmallerFunctions) {
  struct Row {
    const char* name;
    std::function<void(Actions&)> code;
    Lines expected;
  };
  const Row rows[] = {
      {"getVersion as $version", [](Actions& a) { TraceF(a, "getVersion", {}); a.Push({"$version"}).Op(op::GetVariable).Trace(); },
       {"WIN 8,0,0,0", "WIN 8,0,0,0"}},
      {"updateAfterEvent is a function", [](Actions& a) { a.Push({"updateAfterEvent"}).Op(op::GetVariable).Op(op::TypeOf).Trace(); TraceF(a, "updateAfterEvent", {}); },
       {"function", "undefined"}},
      {"Key.isAccessible", [](Actions& a) { TraceM(a, "Key", "isAccessible"); }, {"true"}},
      {"Selection spans without a focused field", [](Actions& a) {
         for (const char* m : {"getBeginIndex", "getEndIndex", "getCaretIndex"}) TraceM(a, "Selection", m);
         CallM(a, "Selection", "setSelection", {0, 2}).Trace();
       }, {"-1", "-1", "-1", "undefined"}},
  };
  for (const Row& r : rows) {
    Actions a;
    r.code(a);
    MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), r.expected) << r.name;
  }
}

// Stage.scaleMode and Stage.align read back as the documented names,
// whatever case or order the letters came in.
TEST(LibraryStage, ScaleModeAndAlignNames) {
  struct Row {
    const char* property;
    const char* set;  // nullptr: read the default
    const char* expected;
  };
  const Row rows[] = {
      {"scaleMode", nullptr, "showAll"}, {"scaleMode", "noScale", "noScale"}, {"scaleMode", "EXACTFIT", "exactFit"},
      {"scaleMode", "noBorder", "noBorder"}, {"scaleMode", "bogus", "showAll"},
      {"align", nullptr, ""}, {"align", "tl", "TL"}, {"align", "RB", "BR"}, {"align", "T", "T"},
      {"align", "LR", "L"}, {"align", "x", ""},
  };
  for (const Row& r : rows) {
    Actions a;
    if (r.set) SetM(a, "Stage", r.property, r.set);
    Get(a, std::string("Stage.") + r.property).Trace();
    MovieWriter m(8, 100, 100);
    m.DoAction(a).ShowFrame();
    EXPECT_EQ(test::PlayMovie(m.Bytes(), 1), (Lines{r.expected})) << r.property << " = " << (r.set ? r.set : "");
  }
}

// Unscaled, the movie keeps its size in a larger view, at the corner
// Stage.align names; Stage.width is the view's and onResize tells of it.
TEST(LibraryStage, UnscaledMovieSeesItsView) {
  Actions resized;
  resized.Push({"resize "});
  Get(resized, "Stage.width").Op(op::Add2).Push({"x"}).Op(op::Add2);
  Get(resized, "Stage.height").Op(op::Add2).Trace();
  Actions a;
  SetM(a, "Stage", "scaleMode", "noScale");
  SetM(a, "Stage", "align", "TL");
  Get(a, "Stage.width").Trace();
  a.Push({"l", 0}).Op(op::InitObject).Op(op::SetVariable);
  Get(a, "l").Push({"onResize"});
  test::DefineFunction(a, "", {}, resized);
  a.Op(op::SetMember);
  a.Stop();
  Actions listen;  // Stage.addListener(l)
  Get(listen, "l").Push({1});
  Get(listen, "Stage").Push({"addListener"}).Op(op::CallMethod).Op(op::Pop);
  MovieWriter m(8, 100, 50);
  m.Background({255, 255, 255, 255});
  test::ShapeBuilder b(3);
  b.Rectangle(0, 0, 100 * 20, 50 * 20, b.AddSolidFill({255, 0, 0, 255}));
  m.DefineShape(b.Build(1));
  m.PlaceNew(1, 1);
  m.DoAction(a).DoAction(listen).ShowFrame();
  Player p;
  Lines traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(m.Bytes());
  p.Advance();
  test::Image img = test::RenderImage(p, 300, 200);
  p.Advance();
  EXPECT_EQ(traces, (Lines{"100", "resize 300x200"}));
  struct Pixel {
    int x, y;
    bool red;
  };
  for (const Pixel& px : {Pixel{2, 2, true}, Pixel{97, 47, true}, Pixel{103, 10, false}, Pixel{10, 53, false},
                          Pixel{150, 100, false}}) {
    const std::uint8_t* c = img.At(px.x, px.y);
    EXPECT_EQ(c[0] == 255 && c[1] == 0, px.red) << px.x << "," << px.y;
  }
}

// setTimeout calls once; setInterval until cleared.
TEST(LibraryTimers, TimeoutRunsOnce) {
  Actions tick;
  tick.Push({"once"}).Trace();
  Actions a;
  test::DefineFunction(a, "tick", {}, tick);
  a.Push({1, "tick"}).Op(op::GetVariable).Push({2, "setTimeout"}).Op(op::CallFunction).Op(op::Pop);
  a.Stop();
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  EXPECT_EQ(test::PlayMovie(m.Bytes(), 6), (Lines{"once"}));
}

}  // namespace
}  // namespace swf
