// Input text fields: focus by click, typed characters and editing keys,
// maxChars, restrict, password stars, the bound variable and onChanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenCheck.h"
#include "swf/Player.h"
#include "swf/display/Stage.h"
#include "swf/display/TextField.h"
#include "swf/format/Movie.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfButtonText.h"
#include "tests/support/SwfClipExtra.h"

namespace swf {
namespace {

using namespace swf::test;
// Shorthand for kTwips, which turns the pixel sizes below into twips.
constexpr int T = kTwips;

// Virtual-key codes the host forwards.
constexpr int kVkBack = 8, kVkEnter = 13, kVkEnd = 35, kVkHome = 36, kVkLeft = 37, kVkRight = 39, kVkDelete = 46;

// A key entry: a character typed, or a virtual key (negative).
struct Entry {
  int code;
};
// Negating the key code lets the loop tell keys from characters by sign: Vk(kVkBack) is {-8}, sent
// as KeyDown(8).
Entry Vk(int vk) { return {-vk}; }

struct InputCase {
  const char* name;
  std::string initial;
  std::vector<Entry> keys;
  std::string text;  // what the field and its variable hold after
  // Zero means no limit, since the test sets maxLength only when this is nonzero.
  int maxChars = 0;
  // Null leaves the field's restrict property unset.
  const char* restrict = nullptr;
  bool multiline = false;
};

std::vector<Entry> Typed(const std::u32string& s) {
  std::vector<Entry> out;
  for (char32_t c : s) out.push_back({static_cast<int>(c)});
  return out;
}

// The cases assume the focusing click leaves the caret after the initial text. For instance "ABCD"
// with Back drops D, Home moves to 0 and Delete drops A, giving "BC"; "\\-" is the C string \- so
// only the dash is kept; non-ASCII text is expected back as UTF-8 bytes; Enter adds a carriage
// return only in a multiline field.
std::vector<InputCase> InputCases() {
  return {
      {"typing_appends_at_the_end", "AB", Typed(U"CD"), "ABCD"},
      {"backspace_and_delete", "ABCD", {Vk(kVkBack), Vk(kVkHome), Vk(kVkDelete)}, "BC"},
      {"arrows_move_the_caret", "AC", {Vk(kVkLeft), {'B'}, Vk(kVkRight), {'D'}}, "ABCD"},
      {"home_and_end", "B", {Vk(kVkHome), {'A'}, Vk(kVkEnd), {'C'}}, "ABC"},
      {"caret_stops_at_the_ends", "A", {Vk(kVkRight), Vk(kVkRight), {'B'}, Vk(kVkHome), Vk(kVkLeft), Vk(kVkBack), {'C'}},
       "CAB"},
      {"backspace_at_the_start_does_nothing", "", {Vk(kVkBack), Vk(kVkDelete)}, ""},
      {"max_chars_stops_typing", "A", Typed(U"BCDE"), "ABC", 3},
      {"restrict_keeps_listed_characters", "", Typed(U"AbC1-D"), "AC1D", 0, "A-Z0-9"},
      {"restrict_caret_excludes", "", Typed(U"ABCD"), "AD", 0, "^BC"},
      {"restrict_escapes_a_dash", "", Typed(U"A-B"), "-", 0, "\\-"},
      {"non_ascii_characters", "", Typed(U"\u00e9\u4e2d"), "\xC3\xA9\xE4\xB8\xAD"},
      {"enter_breaks_a_multiline_field", "A", {Vk(kVkEnter), {'B'}}, "A\rB", 0, nullptr, true},
      {"enter_ignored_on_one_line", "A", {Vk(kVkEnter), {'B'}}, "AB"},
  };
}

class TextInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(TextInput, KeysEditTheTextAndItsVariable) {
  const InputCase& c = GetParam();
  MovieWriter m(8, 240, 120);
  DefineFont(m, BoxFont(1, 3, u"ABCD "));
  EditText e;
  e.id = 3;
  // Bounds are 200 x 40 px and the field is placed at (10, 10) px, so the click at (50, 20) lands
  // inside it.
  e.bounds = {0, 200 * T, 0, 40 * T};
  e.fontId = 1;
  e.height = 16 * T;
  e.useOutlines = true;
  e.border = true;
  e.multiline = c.multiline;
  e.variable = "v";
  e.initialText = c.initial;
  if (c.maxChars) e.maxLength = static_cast<std::uint16_t>(c.maxChars);
  DefineEditText(m, e);
  m.PlaceNew(1, 3, Translate(10 * T, 10 * T), "f");
  Actions a;
  // Sets the bound variable to the initial text as well, so the field and v start equal and the
  // test checks that both follow the edits.
  a.Push({"v", c.initial}).Op(avm1::Op::SetVariable);
  // Runs f.restrict = c.restrict from the same frame script, before any key arrives.
  if (c.restrict) a.Push({"f"}).Op(avm1::Op::GetVariable).Push({"restrict", c.restrict}).Op(avm1::Op::SetMember);
  m.DoAction(a).ShowFrame();
  Player p;
  p.Load(m.Bytes());
  p.Advance();
  p.MouseDown(50, 20);
  p.MouseUp(50, 20);
  for (const Entry& k : c.keys) {
    if (k.code < 0) p.KeyDown(-k.code);
    else p.KeyChar(k.code);
  }
  Stage& s = *p.GetStage();
  Clip* f = s.ResolveTarget(&s.Root(), "f");
  // ASSERT stops the test here, so the lines below never dereference a null clip or field.
  ASSERT_TRUE(f && f->field);
  EXPECT_TRUE(f->field->focused);
  EXPECT_EQ(f->field->text, c.text);
  ASSERT_TRUE(s.Root().vars.count("v"));
  EXPECT_EQ(s.Root().vars.at("v").str(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Text, TextInput, ::testing::ValuesIn(InputCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A movie with an input field "f" at (10, 10) px, 200 x 40, and a read-only one "r" below.
std::vector<std::uint8_t> TwoFields(bool password, const Actions& script) {
  MovieWriter m(8, 240, 120);
  m.Background({255, 255, 255, 255});
  DefineFont(m, BoxFont(1, 3, u"ABCD *"));
  EditText e;
  e.id = 3;
  e.bounds = {0, 200 * T, 0, 40 * T};
  e.fontId = 1;
  e.height = 16 * T;
  e.color = {20, 20, 20, 255};
  e.useOutlines = true;
  e.border = true;
  e.password = password;
  DefineEditText(m, e);
  // The read-only field copies font, size and colour from the input one and sits 50 px lower, so a
  // click at y = 70 hits it.
  EditText r = e;
  r.id = 4;
  r.readOnly = true;
  r.password = false;
  r.initialText = "AB";
  DefineEditText(m, r);
  m.PlaceNew(1, 3, Translate(10 * T, 10 * T), "f").PlaceNew(2, 4, Translate(10 * T, 60 * T), "r");
  m.DoAction(script).ShowFrame();
  return m.Bytes();
}

TEST(TextInputFocus, ClicksGiveAndTakeTheFocus) {
  Player p;
  p.Load(TwoFields(false, Actions()));
  p.Advance();
  Stage& s = *p.GetStage();
  Clip* f = s.ResolveTarget(&s.Root(), "f");
  ASSERT_TRUE(f);
  // Typing before any click goes nowhere.
  p.KeyChar('A');
  EXPECT_EQ(f->field->text, "");
  p.MouseDown(20, 20);
  EXPECT_EQ(s.FocusedField(), f);
  p.KeyChar('A');
  // A read-only field does not take the focus; the click takes it away.
  p.MouseDown(20, 70);
  EXPECT_EQ(s.FocusedField(), nullptr);
  p.KeyChar('B');
  EXPECT_EQ(f->field->text, "A");
  EXPECT_EQ(s.ResolveTarget(&s.Root(), "r")->field->text, "AB");
}

// Expects three traces: 'A' gives "A", Left moves before it, 'B' gives "BA", the first Delete
// removes A to leave "B", and the second Delete finds nothing after the caret and fires nothing.
TEST(TextInputFocus, OnChangedRunsForEveryEdit) {
  // f.onChanged = function() { trace(f.text); }
  Actions fn;
  TraceVar(fn, "f.text");
  Actions a;
  a.Push({"f"}).Op(avm1::Op::GetVariable).Push({"onChanged"});
  DefineFunction(a, "", {}, fn);
  a.Op(avm1::Op::SetMember);
  Player p;
  std::vector<std::string> traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(TwoFields(false, a));
  p.Advance();
  p.MouseDown(20, 20);
  p.KeyChar('A');
  p.KeyDown(kVkLeft);  // moves the caret only
  p.KeyChar('B');
  p.KeyDown(kVkDelete);
  p.KeyDown(kVkDelete);  // nothing after the caret: no change
  EXPECT_EQ(traces, (std::vector<std::string>{"A", "BA", "B"}));
}

TEST(TextInputFocus, ScriptsSetAndReadTheFocus) {
  // trace(Selection.getFocus()); trace(Selection.setFocus("r")); trace(Selection.setFocus("f"));
  // trace(Selection.getFocus());
  Actions a;
  // Pushes the arguments, then their count and the Selection object, then the method name, the
  // order CallMethod pops them in; each call's result is traced.
  auto call = [&](const char* method, std::initializer_list<Actions::PushValue> args) {
    if (args.size()) a.Push(args);
    a.Push({static_cast<double>(args.size()), "Selection"}).Op(avm1::Op::GetVariable);
    a.Push({method}).Op(avm1::Op::CallMethod).Trace();
  };
  call("getFocus", {});
  call("setFocus", {"r"});
  call("setFocus", {"f"});
  call("getFocus", {});
  Player p;
  std::vector<std::string> traces;
  p.onTrace = [&](const std::string& t) { traces.push_back(t); };
  p.Load(TwoFields(false, a));
  p.Advance();
  p.KeyChar('D');
  Stage& s = *p.GetStage();
  // Nothing has focus at first, so getFocus gives "null"; focusing read-only "r" fails, "f"
  // succeeds, and getFocus then reports its path, which is why the 'D' reaches "f" without a
  // click.
  EXPECT_EQ(traces, (std::vector<std::string>{"null", "false", "true", "_level0.f"}));
  EXPECT_EQ(s.ResolveTarget(&s.Root(), "f")->field->text, "D");
}

TEST(TextInputFocus, SelectionPlacesAndReportsTheCaret) {
  // f.text = "ABCD"; Selection.setFocus("f"); Selection.setSelection(0, end); trace the span's ends and caret
  struct Row {
    double end;
    std::vector<std::string> traces;
    const char* typed;
  };
  // Each row expects begin, end and caret to report the same clamped end, and the typed star lands
  // there without replacing anything: 99 clamps to the length 4 and -3 to 0.
  const Row rows[] = {
      {1, {"1", "1", "1"}, "A*BCD"},
      {99, {"4", "4", "4"}, "ABCD*"},  // the text set by the same script counts
      {-3, {"0", "0", "0"}, "*ABCD"},
  };
  for (const Row& r : rows) {
    Actions a;
    a.Push({"f"}).Op(avm1::Op::GetVariable).Push({"text", "ABCD"}).Op(avm1::Op::SetMember);
    auto call = [&](const char* method, std::initializer_list<Actions::PushValue> args, bool trace) {
      if (args.size()) a.Push(args);
      a.Push({static_cast<double>(args.size()), "Selection"}).Op(avm1::Op::GetVariable);
      a.Push({method}).Op(avm1::Op::CallMethod);
      if (trace) a.Trace();
      else a.Op(avm1::Op::Pop);
    };
    call("setFocus", {"f"}, false);
    call("setSelection", {r.end, 0}, false);  // arguments pushed last first: (0, end)
    for (const char* m : {"getBeginIndex", "getEndIndex", "getCaretIndex"}) call(m, {}, true);
    Player p;
    std::vector<std::string> traces;
    p.onTrace = [&](const std::string& t) { traces.push_back(t); };
    p.Load(TwoFields(false, a));
    p.Advance();
    // No click here: the focus comes only from the script's setFocus.
    p.KeyChar('*');
    Stage& s = *p.GetStage();
    EXPECT_EQ(traces, r.traces) << r.end;
    EXPECT_EQ(s.ResolveTarget(&s.Root(), "f")->field->text, r.typed) << r.end;
  }
}

TEST(TextInputFocus, PasswordFieldShowsStarsAndACaret) {
  Player p;
  p.Load(TwoFields(true, Actions()));
  p.Advance();
  p.MouseDown(20, 20);
  for (char c : std::string("ABC")) p.KeyChar(c);
  // Moving the caret left one place puts it before the last star in the golden image, while the
  // field's text still holds the real letters.
  p.KeyDown(kVkLeft);
  Stage& s = *p.GetStage();
  EXPECT_EQ(s.ResolveTarget(&s.Root(), "f")->field->text, "ABC");
  ExpectGolden(RenderImage(p, 240, 120), "field_input_password_caret");
}

}  // namespace
}  // namespace swf
