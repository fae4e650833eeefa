// The drawing API and clip geometry as scripts use them: drawn scenes
// against committed images, and bounds, points, hit tests and the
// flash.geom classes as tables of traced values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "TestImage.h"
#include "swf/Player.h"
#include "swf/Limits.h"
#include "swf/display/Drawing.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using test::Actions;
using test::MovieWriter;
namespace op = test::op;
using V = Actions::PushValue;
using Lines = std::vector<std::string>;

// Puts one value on the stack.
using Emit = std::function<void(Actions&)>;
// The value is captured by copy, so the same Emit can run in several calls and pushes the same
// value each time.
Emit Val(V v) {
  return [v](Actions& a) { a.Push({v}); };
}
// Items go on the stack last to first and then their count, so InitArray, which pops the count and
// then the elements, gets the first item as index 0: Arr({1, 2}) pushes 2, 1, 2.
Emit Arr(std::vector<V> items) {
  return [items](Actions& a) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) a.Push({*it});
    a.Push({static_cast<int>(items.size())}).Op(op::InitArray);
  };
}
// Each field is pushed as a name and value pair, followed by the number of pairs, the layout
// InitObject pops.
Emit Obj(std::vector<std::pair<std::string, V>> fields) {
  return [fields](Actions& a) {
    for (const auto& [k, v] : fields) a.Push({k, v});
    a.Push({static_cast<int>(fields.size())}).Op(op::InitObject);
  };
}
// Pushes whatever the name resolves to, such as the clip behind "_root" or "disc", rather than the
// name string itself.
Emit Var(const std::string& name) {
  return [name](Actions& a) { a.Push({name}).Op(op::GetVariable); };
}
// Leaves target.method(args) on the stack.
Actions& Call(Actions& a, const std::string& target, const std::string& method, std::vector<Emit> args) {
  // Arguments are emitted last to first, then come the count, the target looked up by name and the
  // method name: Call(a, "mc", "moveTo", {Val(5), Val(6)}) pushes 6, 5, 2, the mc clip and
  // "moveTo", which CallMethod pops from the top down.
  for (auto it = args.rbegin(); it != args.rend(); ++it) (*it)(a);
  return a.Push({static_cast<int>(args.size()), target}).Op(op::GetVariable).Push({method}).Op(op::CallMethod);
}
// Pops the call's result so that a long run of calls leaves the stack as it found it.
Actions& Do(Actions& a, const std::string& target, const std::string& method, std::vector<Emit> args) {
  return Call(a, target, method, std::move(args)).Op(op::Pop);
}
// name = target.method(args)
Actions& Keep(Actions& a, const std::string& name, const std::string& target, const std::string& method,
              std::vector<Emit> args) {
  // The name goes on first so that, once CallMethod leaves its result above it, SetVariable finds
  // the value on top and the name under it.
  a.Push({name});
  return Call(a, target, method, std::move(args)).Op(op::SetVariable);
}
Actions& TraceMember(Actions& a, const std::string& var, const std::string& member) {
  return a.Push({var}).Op(op::GetVariable).Push({member}).Op(op::GetMember).Op(op::Trace);
}
// Pushes the object, the member name and the value, which SetMember pops in reverse.
Actions& SetMember(Actions& a, const std::string& var, const std::string& member, V v) {
  return a.Push({var}).Op(op::GetVariable).Push({member, v}).Op(op::SetMember);
}
// The returned clip is dropped; later code reaches it by looking its name up with GetVariable.
Actions& NewClip(Actions& a, const std::string& name, int depth) {
  return Do(a, "_root", "createEmptyMovieClip", {Val(name), Val(depth)});
}
// Four edges end back at (x0, y0), so the loop is closed by an explicit edge that the current line
// style strokes like the others.
void Rect(Actions& a, const std::string& mc, double x0, double y0, double x1, double y1) {
  Do(a, mc, "moveTo", {Val(x0), Val(y0)});
  Do(a, mc, "lineTo", {Val(x1), Val(y0)});
  Do(a, mc, "lineTo", {Val(x1), Val(y1)});
  Do(a, mc, "lineTo", {Val(x0), Val(y1)});
  Do(a, mc, "lineTo", {Val(x0), Val(y0)});
}

// A 160 x 120 movie whose first frame runs `a`; a red square shape sits at
// depth 1 of the root, so root drawing shows under it.
std::vector<std::uint8_t> DrawMovie(const Actions& a, bool square = false) {
  MovieWriter m(8, 160, 120);
  m.Background({255, 255, 255, 255});
  if (square) {
    test::ShapeBuilder b(3);
    // The pixel values are scaled by kTwips because shape records hold twips.
    b.Rectangle(60 * test::kTwips, 40 * test::kTwips, 40 * test::kTwips, 40 * test::kTwips,
                b.AddSolidFill({230, 40, 40, 255}));
    m.DefineShape(b.Build(1));
    // At depth 1 of the root the square lies under any clip created at a higher depth, such as the
    // one at depth 5 in drawing_under_children.
    m.PlaceNew(1, 1);
  }
  // The actions run in the same first frame that shows the square, so one Advance of the player is
  // enough to see both.
  m.DoAction(a).ShowFrame();
  return m.Bytes();
}

// One golden-image scene: name gives both the test's name and its PNG file, code builds the
// actions afresh on each call, and square adds the red square of DrawMovie.
struct DrawScene {
  const char* name;
  std::function<Actions()> code;
  bool square = false;
};

// Each scene here needs a matching PNG under golden, which a run with GLINTREX_UPDATE_GOLDEN=1
// writes.
const DrawScene kScenes[] = {
    {"drawing_fills_lines",
     [] {
       Actions a;
       NewClip(a, "mc", 1);
       // Colours are 0xRRGGBB and alphas are percent, 100 being opaque.
       Do(a, "mc", "beginFill", {Val(0x3366CC), Val(100)});
       Do(a, "mc", "lineStyle", {Val(4), Val(0x000000), Val(100)});
       Rect(a, "mc", 10, 10, 70, 50);
       Do(a, "mc", "endFill", {});
       // Half transparent, closed by endFill with a stroke on the closing side.
       Do(a, "mc", "beginFill", {Val(0x00AA00), Val(50)});
       Do(a, "mc", "moveTo", {Val(40), Val(30)});
       Do(a, "mc", "lineTo", {Val(120), Val(30)});
       // The curve bends toward (150, 70) and ends at (100, 100); endFill then joins (100, 100)
       // back to (40, 30).
       Do(a, "mc", "curveTo", {Val(150), Val(70), Val(100), Val(100)});
       Do(a, "mc", "endFill", {});
       // A hairline, then no line at all: the last edge moves the pen only.
       Do(a, "mc", "lineStyle", {Val(0), Val(0xFF0000)});
       Do(a, "mc", "moveTo", {Val(5), Val(110)});
       Do(a, "mc", "lineTo", {Val(155), Val(110)});
       Do(a, "mc", "lineStyle", {});
       Do(a, "mc", "lineTo", {Val(5), Val(5)});
       return a;
     }},
    {"drawing_caps_joins",
     [] {
       Actions a;
       NewClip(a, "mc", 1);
       const char* caps[] = {"none", "round", "square"};
       const char* joints[] = {"miter", "round", "bevel"};
       for (int i = 0; i < 3; ++i) {
         // The arguments are thickness, colour, alpha, pixel hinting, scale mode, caps, joints and
         // miter limit; each column pairs one cap style with one joint style.
         Do(a, "mc", "lineStyle", {Val(10), Val(0x2040A0), Val(100), Val(false), Val("normal"), Val(caps[i]),
                                   Val(joints[i]), Val(10)});
         // Columns start at x = 20, 70 and 120; each is a peak 30 wide rising from y 100 to 20, so
         // the caps show at both feet and the joint at the top.
         const double x = 20 + i * 50;
         Do(a, "mc", "moveTo", {Val(x), Val(100)});
         Do(a, "mc", "lineTo", {Val(x + 15), Val(20)});
         Do(a, "mc", "lineTo", {Val(x + 30), Val(100)});
       }
       return a;
     }},
    {"drawing_gradients",
     [] {
       Actions a;
       // Each gradient takes type, colours, alphas, ratios from 0 to 255 and a matrix, then
       // optionally spread, interpolation and focal point; each Rect below covers exactly the box
       // its matrix names.
       NewClip(a, "mc", 1);
       // Linear, by the box form, turned a quarter: red at the top.
       Do(a, "mc", "beginGradientFill",
          {Val("linear"), Arr({0xFF0000, 0x0000FF}), Arr({100, 100}), Arr({0, 255}),
           Obj({{"matrixType", "box"}, {"x", 5}, {"y", 5}, {"w", 70}, {"h", 50}, {"r", std::numbers::pi / 2}})});
       Rect(a, "mc", 5, 5, 75, 55);
       Do(a, "mc", "endFill", {});
       // Radial by the 3x3 form (the square from -1 to 1), reflected.
       Do(a, "mc", "beginGradientFill",
          {Val("radial"), Arr({0xFFFF00, 0x008000}), Arr({100, 100}), Arr({0, 255}),
           Obj({{"a", 20}, {"b", 0}, {"d", 0}, {"e", 20}, {"g", 120}, {"h", 30}}), Val("reflect")});
       // The 3x3 form puts the gradient's centre at (g, h) = (120, 30), the middle of this box,
       // and a and e stretch the unit square to 20 pixels either way, so reflect repeats it beyond
       // that.
       Rect(a, "mc", 85, 5, 155, 55);
       Do(a, "mc", "endFill", {});
       // Radial with its focal point pulled left, three stops, half alpha in the middle.
       Do(a, "mc", "beginGradientFill",
          {Val("radial"), Arr({0xFFFFFF, 0xFF8000, 0x400080}), Arr({100, 50, 100}), Arr({0, 128, 255}),
           Obj({{"matrixType", "box"}, {"x", 40}, {"y", 62}, {"w", 80}, {"h", 54}, {"r", 0}}), Val("pad"),
           Val("RGB"), Val(-0.8)});
       // The focal ratio -0.8 moves the focal point most of the way toward the left edge; the
       // ratio 128 puts the half-alpha middle stop halfway along.
       Rect(a, "mc", 40, 62, 120, 116);
       Do(a, "mc", "endFill", {});
       return a;
     }},
    {"drawing_line_gradient",
     [] {
       Actions a;
       NewClip(a, "mc", 1);
       // lineGradientStyle then paints the 12-pixel stroke with a gradient whose box spans x from
       // 10 to 150, covering the path's x range of 15 to 145.
       Do(a, "mc", "lineStyle", {Val(12), Val(0)});
       Do(a, "mc", "lineGradientStyle",
          {Val("linear"), Arr({0xFF0000, 0x00C000}), Arr({100, 100}), Arr({0, 255}),
           Obj({{"matrixType", "box"}, {"x", 10}, {"y", 0}, {"w", 140}, {"h", 120}, {"r", 0}})});
       Do(a, "mc", "moveTo", {Val(15), Val(20)});
       Do(a, "mc", "lineTo", {Val(145), Val(20)});
       Do(a, "mc", "curveTo", {Val(80), Val(140), Val(15), Val(60)});
       return a;
     }},
    {"drawing_under_children",
     [] {
       // The root's own drawing lies under its red square; the clip's drawing above it.
       Actions a;
       Do(a, "_root", "lineStyle", {Val(8), Val(0x00A000)});
       Do(a, "_root", "moveTo", {Val(0), Val(0)});
       Do(a, "_root", "lineTo", {Val(160), Val(120)});
       // Depth 5 puts the clip and its blue line above the square at depth 1.
       NewClip(a, "mc", 5);
       Do(a, "mc", "lineStyle", {Val(8), Val(0x0000FF)});
       Do(a, "mc", "moveTo", {Val(160), Val(0)});
       Do(a, "mc", "lineTo", {Val(0), Val(120)});
       return a;
     },
     true},
    {"drawing_set_mask",
     [] {
       // A drawn circle masks a striped clip; clear() on a third clip leaves nothing.
       Actions a;
       NewClip(a, "stripes", 1);
       // Eight stripes 20 pixels wide cover the 160-pixel stage, alternating the two colours.
       for (int i = 0; i < 8; ++i) {
         Do(a, "stripes", "beginFill", {Val(i % 2 ? 0x000080 : 0xE0A000)});
         Rect(a, "stripes", i * 20, 0, i * 20 + 20, 120);
         Do(a, "stripes", "endFill", {});
       }
       NewClip(a, "disc", 2);
       Do(a, "disc", "beginFill", {Val(0xFFFFFF)});
       // Four quadratic curves through (130, 60), (80, 110), (30, 60) and back to (80, 10)
       // approximate a disc of radius 50 around (80, 60).
       Do(a, "disc", "moveTo", {Val(80), Val(10)});
       Do(a, "disc", "curveTo", {Val(130), Val(10), Val(130), Val(60)});
       Do(a, "disc", "curveTo", {Val(130), Val(110), Val(80), Val(110)});
       Do(a, "disc", "curveTo", {Val(30), Val(110), Val(30), Val(60)});
       Do(a, "disc", "curveTo", {Val(30), Val(10), Val(80), Val(10)});
       Do(a, "disc", "endFill", {});
       Do(a, "stripes", "setMask", {Var("disc")});
       NewClip(a, "gone", 3);
       Do(a, "gone", "beginFill", {Val(0xFF0000)});
       Rect(a, "gone", 0, 0, 50, 50);
       // clear drops the red fill drawn just above, so the clip shows nothing although it still
       // exists.
       Do(a, "gone", "clear", {});
       // Neither the main movie nor a clip's parent can mask it.
       Do(a, "gone", "setMask", {Var("_root")});
       Do(a, "stripes", "createEmptyMovieClip", {Val("kid"), Val(1)});
       // Call cannot be used because the target, stripes.kid, is a member rather than a variable:
       // the stripes clip is pushed as the one argument, then the count, then kid is fetched from
       // stripes, and the result is popped.
       Var("stripes")(a);
       a.Push({1, "stripes"}).Op(op::GetVariable).Push({"kid"}).Op(op::GetMember);
       a.Push({"setMask"}).Op(op::CallMethod).Op(op::Pop);
       return a;
     }},
    {"drawing_gradient_ratios",
     [] {
       // Four linear gradients, red to blue along x, one per column; only
       // ratios that cut to 0..255 and at most eight arguments draw.
       Actions a;
       NewClip(a, "mc", 1);
       // Each column is 30 pixels wide at x 5, 45, 85 and 125, and its gradient box matches its
       // rectangle.
       const double x[] = {5, 45, 85, 125};
       // Column by column: -0.99 and 255.9 cut toward zero to 0 and 255 and draw; -1 and 256 fall
       // outside 0 to 255; the last column has good ratios but gets a ninth argument.
       const V lows[] = {-0.99, -1, 0, 0};
       const V highs[] = {255.9, 255, 256, 255};
       for (int i = 0; i < 4; ++i) {
         std::vector<Emit> args = {Val("linear"), Arr({0xFF0000, 0x0000FF}), Arr({100, 100}), Arr({lows[i], highs[i]}),
                                   Obj({{"matrixType", "box"}, {"x", x[i]}, {"y", 5}, {"w", 30}, {"h", 110}, {"r", 0}}),
                                   Val("pad"), Val("linearRGB"), Val(0)};
         if (i == 3) args.push_back(Val("extra"));
         // A 1-pixel black line is set before each fill so that every rectangle gets an outline of
         // its own.
         Do(a, "mc", "lineStyle", {Val(1), Val(0)});
         Do(a, "mc", "beginGradientFill", args);
         Rect(a, "mc", x[i], 5, x[i] + 30, 115);
         Do(a, "mc", "endFill", {});
       }
       return a;
     }},
    {"drawing_mask_fills_only",
     [] {
       // The mask's thick outline adds nothing: only its filled square shows the stripes.
       Actions a;
       NewClip(a, "stripes", 1);
       for (int i = 0; i < 8; ++i) {
         Do(a, "stripes", "beginFill", {Val(i % 2 ? 0x000080 : 0xE0A000)});
         Rect(a, "stripes", i * 20, 0, i * 20 + 20, 120);
         Do(a, "stripes", "endFill", {});
       }
       NewClip(a, "box", 2);
       // The 20-pixel line reaches 10 pixels beyond the square on each side, yet the stripes show
       // only inside the filled square.
       Do(a, "box", "lineStyle", {Val(20), Val(0x00FF00)});
       Do(a, "box", "beginFill", {Val(0xFFFFFF)});
       Rect(a, "box", 40, 30, 120, 90);
       Do(a, "box", "endFill", {});
       Do(a, "stripes", "setMask", {Var("box")});
       return a;
     }},
};

// Parameterized over kScenes; each instance renders one scene and compares it with its PNG.
class Drawn : public ::testing::TestWithParam<DrawScene> {};

// GLINTREX_UPDATE_GOLDEN=1 rewrites the images instead of comparing.
TEST_P(Drawn, MatchesCommittedImage) {
  const DrawScene& s = GetParam();
  Player p;
  p.Load(DrawMovie(s.code(), s.square));
  // One Advance plays the first frame, running its actions before the image is taken.
  p.Advance();
  test::Image actual = test::RenderImage(p, 160, 120);
  const std::string path = std::string(GLINTREX_SWF_TEST_DIR) + "/golden/" + s.name + ".png";
  const char* update = std::getenv("GLINTREX_UPDATE_GOLDEN");
  // With the variable set to 1 the rendered image replaces the file and the test passes without
  // comparing.
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(test::SavePng(actual, path)) << path;
    return;
  }
  test::Image expected = test::LoadPng(path);
  ASSERT_FALSE(expected.Empty()) << "missing " << path << " (GLINTREX_UPDATE_GOLDEN=1 writes it)";
  // Compare gets a tolerance of 2; the test needs matching sizes and no outliers, and otherwise
  // reports the largest difference.
  test::Diff d = test::Compare(expected, actual, 2);
  ASSERT_TRUE(d.sizeMatches);
  EXPECT_EQ(d.outliers, 0u) << "largest difference " << d.maxDiff;
}

INSTANTIATE_TEST_SUITE_P(Script, Drawn, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// The focal point of a script's gradient is kept in 8.8 fixed point, cut
// toward zero, as a shape record would hold it: the repeated rings of a small
// gradient far from its centre show a step of 1/256.
TEST(DrawingModel, FocalPointKeptIn256ths) {
  // Each draw fills the whole stage with a 16-pixel radial gradient that repeats, so far from its
  // centre the rings multiply any change in the focal point; the raw pixel bytes are returned for
  // exact comparison.
  auto draw = [](double focal) {
    Actions a;
    NewClip(a, "mc", 1);
    Do(a, "mc", "beginGradientFill",
       {Val("radial"), Arr({0xFF0000, 0x0000FF}), Arr({100, 100}), Arr({0, 255}),
        Obj({{"matrixType", "box"}, {"x", 0}, {"y", 0}, {"w", 16}, {"h", 16}, {"r", 0}}), Val("repeat"), Val("RGB"),
        Val(focal)});
    Rect(a, "mc", 0, 0, 160, 120);
    Do(a, "mc", "endFill", {});
    Player p;
    p.Load(DrawMovie(a));
    p.Advance();
    return test::RenderImage(p, 160, 120).rgba;
  };
  for (double sign : {1.0, -1.0}) {
    // 204/256 is 0.796875; 0.8 gives 204.8 and 204.99 both cut to 204 and render the same, while
    // 205 does not; with the minus sign -204.8 cuts to -204, not -205, which is what cutting
    // toward zero rather than flooring means.
    const auto kept = draw(sign * 204 / 256);
    EXPECT_TRUE(draw(sign * 0.8) == kept) << sign;
    EXPECT_TRUE(draw(sign * 204.99 / 256) == kept) << sign;
    EXPECT_FALSE(draw(sign * 205 / 256) == kept) << sign;
  }
}

// A script's gradient matrix is kept in 16.16 fixed point, cut toward zero:
// a small repeated gradient far from its centre shows a step of 1/65536.
TEST(DrawingModel, GradientMatrixKeptIn65536ths) {
  // The matrix object form with a, b, c, d, tx and ty; d is -scale, so the gradient is mirrored
  // vertically at the same size.
  auto draw = [](double scale) {
    Actions a;
    NewClip(a, "mc", 1);
    Do(a, "mc", "beginGradientFill",
       {Val("radial"), Arr({0xFF0000, 0x0000FF}), Arr({100, 100}), Arr({0, 255}),
        Obj({{"a", scale}, {"b", 0}, {"c", 0}, {"d", -scale}, {"tx", 0}, {"ty", 0}}), Val("repeat")});
    Rect(a, "mc", 0, 0, 160, 120);
    Do(a, "mc", "endFill", {});
    Player p;
    p.Load(DrawMovie(a));
    p.Advance();
    return test::RenderImage(p, 160, 120).rgba;
  };
  // 0.01 times 65536 is 655.36, and it and 655.99 both cut to 655, as 655/65536 does; 656 is the
  // first different step.
  const auto kept = draw(655.0 / 65536);
  EXPECT_TRUE(draw(0.01) == kept);  // 655.36 / 65536
  EXPECT_TRUE(draw(655.99 / 65536) == kept);
  EXPECT_FALSE(draw(656.0 / 65536) == kept);
}

// A clip "mc" at (100, 50), scaled 200% across, holding a drawn 40 x 20
// rectangle at (10, 10) with a 4-pixel line, and a triangle "tri" at the
// stage's origin; then `code`.
std::vector<std::uint8_t> GeometryMovie(const std::function<void(Actions&)>& code) {
  // Every case starts from the same three clips, mc, tri and empty at depths 1 to 3, with the
  // case's own code appended after them in the same frame.
  Actions a;
  NewClip(a, "mc", 1);
  SetMember(a, "mc", "_x", 100);
  SetMember(a, "mc", "_y", 50);
  // Only x is doubled, so widths on the stage are twice the drawn ones while heights stay as
  // drawn.
  SetMember(a, "mc", "_xscale", 200);
  Do(a, "mc", "lineStyle", {Val(4), Val(0)});
  Do(a, "mc", "beginFill", {Val(0xFF0000)});
  Rect(a, "mc", 10, 10, 50, 30);
  Do(a, "mc", "endFill", {});
  NewClip(a, "tri", 2);
  Do(a, "tri", "beginFill", {Val(0x00FF00)});
  Do(a, "tri", "moveTo", {Val(0), Val(0)});
  Do(a, "tri", "lineTo", {Val(40), Val(0)});
  Do(a, "tri", "lineTo", {Val(0), Val(40)});
  Do(a, "tri", "endFill", {});
  NewClip(a, "empty", 3);
  code(a);
  MovieWriter m(8, 200, 150);
  m.DoAction(a).ShowFrame();
  return m.Bytes();
}

void TraceRect(Actions& a, const std::string& var) {
  for (const char* f : {"xMin", "xMax", "yMin", "yMax"}) TraceMember(a, var, f);
}

struct GeometryCase {
  const char* name;
  std::function<void(Actions&)> code;
  Lines expected;
};

// For mc: its 10..50 by 10..30 box widened by half the 4-pixel line is 8..52 by 8..32; in the root
// x maps to 100 + 2x and y to 50 + y, giving 116..204 by 58..82, and getRect without the line
// gives 120..200 by 60..80.
const GeometryCase kGeometry[] = {
    {"bounds in own space include half the line",
     [](Actions& a) {
       Keep(a, "r", "mc", "getBounds", {});
       TraceRect(a, "r");
     },
     {"8", "52", "8", "32"}},
    {"bounds in the root's space",
     [](Actions& a) {
       Keep(a, "r", "mc", "getBounds", {Var("_root")});
       TraceRect(a, "r");
     },
     {"116", "204", "58", "82"}},
    {"rect leaves the line out",
     [](Actions& a) {
       Keep(a, "r", "mc", "getRect", {Var("_root")});
       TraceRect(a, "r");
     },
     {"120", "200", "60", "80"}},
    {"an empty clip's bounds",
     [](Actions& a) {
       Keep(a, "r", "empty", "getBounds", {});
       TraceRect(a, "r");
     },
     {"6710886.35", "6710886.35", "6710886.35", "6710886.35"}},
    {"width and height follow the drawing",
     [](Actions& a) {
       // _width is the root-space width 204 - 116 = 88 and _height 82 - 58 = 24; setting _width to
       // 44, half of that, halves the 200% x scale to 100.
       TraceMember(a, "mc", "_width");
       TraceMember(a, "mc", "_height");
       SetMember(a, "mc", "_width", 44);
       TraceMember(a, "mc", "_xscale");
     },
     {"88", "24", "100"}},
    {"points between spaces",
     [](Actions& a) {
       // The point object is changed in place by both calls, so tracing p after each shows the
       // result: (10, 10) in mc maps to (100 + 2 * 10, 50 + 10) = (120, 60) and back.
       a.Push({"p"});
       Obj({{"x", 10}, {"y", 10}})(a);
       a.Op(op::SetVariable);
       Do(a, "mc", "localToGlobal", {Var("p")});
       TraceMember(a, "p", "x");
       TraceMember(a, "p", "y");
       Do(a, "mc", "globalToLocal", {Var("p")});
       TraceMember(a, "p", "x");
       TraceMember(a, "p", "y");
     },
     {"120", "60", "10", "10"}},
    {"hit tests by box and by shape",
     [](Actions& a) {
       // (30, 30) is in the triangle's box but beyond its diagonal.
       Call(a, "tri", "hitTest", {Val(30), Val(30), Val(false)}).Op(op::Trace);
       // With the third argument true the test follows the shape: (30, 30) lies past the
       // triangle's diagonal x + y = 40, while (10, 10) lies inside.
       Call(a, "tri", "hitTest", {Val(30), Val(30), Val(true)}).Op(op::Trace);
       Call(a, "tri", "hitTest", {Val(10), Val(10), Val(true)}).Op(op::Trace);
       // Points are in stage coordinates: (150, 70) falls inside mc's rectangle, which covers x
       // 120 to 200 and y 60 to 80 on the stage.
       Call(a, "mc", "hitTest", {Val(150), Val(70), Val(true)}).Op(op::Trace);
       // Between clips: tri's box ends at x 40, far left of mc's at 116, and the empty clip hits
       // nothing either.
       Call(a, "mc", "hitTest", {Var("tri")}).Op(op::Trace);
       Call(a, "empty", "hitTest", {Var("tri")}).Op(op::Trace);
     },
     {"true", "false", "true", "true", "false", "false"}},
    {"flash.geom values",
     [](Actions& a) {
       a.Push({"p"});
       // Constructor arguments are pushed last to first before the count, so this is new
       // flash.geom.Point(3, 4), whose length is sqrt(9 + 16) = 5.
       a.Push({4, 3, 2, "flash"}).Op(op::GetVariable).Push({"geom"}).Op(op::GetMember).Push({"Point"});
       a.Op(op::NewMethod).Op(op::SetVariable);
       Call(a, "p", "toString", {}).Op(op::Trace);
       TraceMember(a, "p", "length");
       a.Push({"m"});
       a.Push({0, "flash"}).Op(op::GetVariable).Push({"geom"}).Op(op::GetMember).Push({"Matrix"});
       a.Op(op::NewMethod).Op(op::SetVariable);
       // Starting from the matrix built with no arguments, scale(2, 3) then translate(10, -5)
       // sends (3, 4) to (2 * 3 + 10, 3 * 4 - 5) = (16, 7).
       Do(a, "m", "scale", {Val(2), Val(3)});
       Do(a, "m", "translate", {Val(10), Val(-5)});
       Keep(a, "q", "m", "transformPoint", {Var("p")});
       Call(a, "q", "toString", {}).Op(op::Trace);
       // Inverting gives a = 1/2, d = 1/3, tx = -10/2 = -5 and ty = 5/3, printed to fifteen
       // digits.
       Do(a, "m", "invert", {});
       Call(a, "m", "toString", {}).Op(op::Trace);
       a.Push({"r"});
       // This is new Rectangle(0, 0, 10, 10); setting right to 4 leaves x at 0 and makes the width
       // 4, and (3, 9) lies inside x 0..4 by y 0..10.
       a.Push({10, 10, 0, 0, 4, "flash"}).Op(op::GetVariable).Push({"geom"}).Op(op::GetMember).Push({"Rectangle"});
       a.Op(op::NewMethod).Op(op::SetVariable);
       SetMember(a, "r", "right", 4);
       Call(a, "r", "toString", {}).Op(op::Trace);
       Call(a, "r", "contains", {Val(3), Val(9)}).Op(op::Trace);
     },
     {"(x=3, y=4)", "5", "(x=16, y=7)", "(a=0.5, b=0, c=0, d=0.333333333333333, tx=-5, ty=1.66666666666667)",
      "(x=0, y=0, w=4, h=10)", "true"}},
    {"coordinates that are not numbers draw nothing",
     [](Actions& a) {
       // Only the pen move to (5, 5) takes effect before the first trace, so the width is 0; the
       // pen stays there, so lineTo(15, 5) draws a 10-pixel edge and the 1-pixel line adds half a
       // pixel at each end, giving 11.
       Do(a, "empty", "lineStyle", {Val(1)});
       Do(a, "empty", "moveTo", {Val(5), Val(5)});
       Do(a, "empty", "lineTo", {Val(std::nan("")), Val(100)});
       Do(a, "empty", "lineTo", {Val(INFINITY), Val(-INFINITY)});
       Do(a, "empty", "curveTo", {Val(5), Val(5), Val(INFINITY)});
       TraceMember(a, "empty", "_width");
       Do(a, "empty", "lineTo", {Val(15), Val(5)});
       TraceMember(a, "empty", "_width");
     },
     {"0", "11"}},
    {"Color changes the fields given, in percent and offsets",
     [](Actions& a) {
       // new Color(mc): the clip is pushed as the single constructor argument, with the count 1,
       // before the class name.
       a.Push({"c", "mc"}).Op(op::GetVariable).Push({1, "Color"}).Op(op::NewObject).Op(op::SetVariable);
       // Only aa, rb and gb are given, so ra keeps its 100, and gb reads back as 70000 - 65536 =
       // 4464.
       Do(a, "c", "setTransform", {Obj({{"aa", 50}, {"rb", -300}, {"gb", 70000}})});
       Keep(a, "t", "c", "getTransform", {});
       for (const char* f : {"ra", "aa", "rb", "gb"}) TraceMember(a, "t", f);
       // 0x123456 traces in decimal as 1193046.
       Do(a, "c", "setRGB", {Val(0x123456)});
       Call(a, "c", "getRGB", {}).Op(op::Trace);
       // No target: nothing to colour.
       a.Push({"d", 0, "Color"}).Op(op::NewObject).Op(op::SetVariable);
       Call(a, "d", "getRGB", {}).Op(op::Trace);
     },
     // 70000 wraps in 16 bits.
     {"100", "50", "-300", "4464", "1193046", "undefined"}},
    {"a clip's transform",
     [](Actions& a) {
       // The matrix holds mc's 200% x scale as a = 2 and its position as tx and ty; pixelBounds
       // matches getBounds in the root, 116 to 204 by 58 to 82.
       a.Push({"t"}).Push({"mc"}).Op(op::GetVariable).Push({"transform"}).Op(op::GetMember).Op(op::SetVariable);
       a.Push({"t"}).Op(op::GetVariable).Push({"matrix"}).Op(op::GetMember).Op(op::Trace);
       a.Push({"t"}).Op(op::GetVariable).Push({"pixelBounds"}).Op(op::GetMember).Op(op::Trace);
       a.Push({"ct"}).Push({"t"}).Op(op::GetVariable).Push({"colorTransform"}).Op(op::GetMember).Op(op::SetVariable);
       // The rgb change is made on the fetched colorTransform and then assigned back; the final
       // read goes through mc afresh and shows 0x00FF80 = 65408.
       SetMember(a, "ct", "rgb", 0x00FF80);
       a.Push({"t"}).Op(op::GetVariable).Push({"colorTransform"}).Push({"ct"}).Op(op::GetVariable).Op(op::SetMember);
       a.Push({"mc"}).Op(op::GetVariable).Push({"transform"}).Op(op::GetMember).Push({"colorTransform"});
       a.Op(op::GetMember).Push({"rgb"}).Op(op::GetMember).Op(op::Trace);
     },
     {"(a=2, b=0, c=0, d=1, tx=100, ty=50)", "(x=116, y=58, w=88, h=24)", "65408"}},
    {"setMask takes names, numbers and colon paths",
     [](Actions& a) {
       // A variable named "7" holds tri, so the number 7 passed below finds tri through it.
       a.Push({"7", "tri"}).Op(op::GetVariable).Op(op::SetVariable);
       // In order: the name, both colon paths and 7 find tri; "nothing" and -1 find no clip and
       // give false; null gives true, and no argument at all gives undefined.
       for (const V& v : std::vector<V>{"tri", "_level0:tri", "_level0:_root.tri", 7, "nothing", -1, Actions::Null{}})
         Call(a, "mc", "setMask", {Val(v)}).Op(op::Trace);
       Call(a, "mc", "setMask", {}).Op(op::Trace);
       // A clip cannot mask itself or be masked by the main movie.
       Call(a, "mc", "setMask", {Var("mc")}).Op(op::Trace);
       Call(a, "mc", "setMask", {Var("_root")}).Op(op::Trace);
     },
     {"true", "true", "true", "true", "false", "false", "true", "undefined", "false", "false"}},
    {"a reference keeps its clip when another takes the name",
     [](Actions& a) {
       // Both clips get the name twin, at depths 5 and 6, and each variable keeps a reference to
       // its own clip.
       Keep(a, "first", "_root", "createEmptyMovieClip", {Val("twin"), Val(5)});
       Keep(a, "second", "_root", "createEmptyMovieClip", {Val("twin"), Val(6)});
       SetMember(a, "first", "_x", 10);
       SetMember(a, "second", "_x", 20);
       TraceMember(a, "first", "_x");
       TraceMember(a, "second", "_x");
       // Once its clip is gone the reference finds the name's new holder.
       Do(a, "first", "removeMovieClip", {});
       // first now finds the clip at depth 6, so it reads second's _x of 20.
       TraceMember(a, "first", "_x");
     },
     {"10", "20", "20"}},
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, TracesExpectedValues) {
  const GeometryCase& c = GetParam();
  // Each case plays one frame and compares all traced lines at once, so an extra or missing trace
  // fails the case too.
  EXPECT_EQ(test::PlayMovie(GeometryMovie(c.code), 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Script, Geometry, ::testing::ValuesIn(kGeometry), [](const auto& info) {
  // Test names may hold only letters, digits and underscores, so every other character of the
  // case's sentence becomes '_'.
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// The model under the script calls, in twips.
TEST(DrawingModel, FillLoopsCloseWithTheLineAndLinesStackInOrder) {
  // Coordinates are twips, so a width of 20 is one pixel; the pen starts at (0, 0), where
  // BeginFill opens the first loop.
  Drawing d;
  LineStyle line;
  line.width = 20;
  d.SetLine(line);
  FillStyle fill;
  d.BeginFill(fill);
  d.LineTo(100, 0);
  d.LineTo(100, 100);
  d.MoveTo(200, 200);  // closes the first loop
  d.LineTo(300, 200);
  // The second loop runs (200, 200), (300, 200), (300, 300) and is shown closed back to (200,
  // 200).
  d.LineTo(300, 300);
  // Still open, it shows closed: two loops of three edges.
  EXPECT_EQ(d.Geometry().groups[0].fills[0].segments.size(), 6u);
  EXPECT_EQ(d.Geometry().groups[0].lines[0].segments.size(), 6u);
  d.EndFill();
  d.LineTo(0, 0);  // after the fill: above it, in a group of its own
  const ShapeGeometry& g = d.Geometry();
  ASSERT_EQ(g.groups.size(), 2u);
  ASSERT_EQ(g.groups[0].fills.size(), 1u);
  EXPECT_EQ(g.groups[0].fills[0].segments.size(), 6u);  // two loops of three
  ASSERT_EQ(g.groups[0].lines.size(), 1u);
  EXPECT_EQ(g.groups[0].lines[0].segments.size(), 6u);  // the closing edges are stroked too
  EXPECT_TRUE(g.groups[1].fills.empty());
  ASSERT_EQ(g.groups[1].lines.size(), 1u);
  EXPECT_EQ(g.groups[1].lines[0].segments.size(), 1u);
  // minX 0 is where the first loop starts and the last line ends; maxY 300 is the second loop's
  // far corner.
  EXPECT_EQ(g.minX, 0);
  EXPECT_EQ(g.maxY, 300);
  d.Clear();
  EXPECT_TRUE(d.Empty());
  d.LineTo(5, 5);  // clear dropped the line style too
  EXPECT_TRUE(d.Empty());
}

TEST(DrawingModel, StopsAtTheEdgeLimitAndStillClosesFills) {
  Drawing d;
  // No line style is set, so only fill edges are made.
  d.BeginFill(FillStyle{});
  std::size_t added = 0;
  // LineTo reports whether it added an edge; the points zigzag between x 0 and 100 while y climbs
  // by 1, so each call moves the pen somewhere new.
  for (std::size_t i = 0; i < limits::kMaxDrawnEdges + 10; ++i) added += d.LineTo(i % 2 ? 0 : 100, double(i));
  EXPECT_EQ(added, limits::kMaxDrawnEdges);
  EXPECT_FALSE(d.LineTo(1, 1));
  // EndFill still adds the closing edge back to (0, 0) past the limit, which makes kMaxDrawnEdges
  // + 1 segments.
  d.EndFill();
  const auto& segs = d.Geometry().groups[0].fills[0].segments;
  EXPECT_EQ(segs.size(), limits::kMaxDrawnEdges + 1);
  EXPECT_EQ(segs.back().x1, 0);  // back to where the fill began
  EXPECT_EQ(segs.back().y1, 0);
}

}  // namespace
}  // namespace swf
