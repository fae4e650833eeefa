// BitmapData from script: each case a small movie that builds bitmaps, works
// on them and traces pixels back; the pixel operations themselves on tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "swf/Player.h"
#include "swf/raster/Raster.h"
#include "swf/display/BitmapSurface.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfClipExtra.h"
#include "tests/support/SwfMediaExtra.h"
#include "tests/support/SwfWriter.h"
#include "tests/swf/TestImage.h"

namespace swf {
namespace {

using test::Actions;
using test::MovieWriter;
namespace op = test::op;
using Lines = std::vector<std::string>;
constexpr int T = 20;

// Script arguments: numbers, strings, variables, and objects with members
// as Rectangle, Point and ColorTransform have them.
struct Var {
  std::string name;
};
struct Members {
  std::vector<std::pair<std::string, double>> values;
};
// An array of numbers (a filter's matrix, a gradient's colours).
struct Nums {
  std::vector<double> values;
};
using Arg = std::variant<double, std::string, Var, Members, bool, Nums>;
Members R(double x, double y, double w, double h) { return {{{"x", x}, {"y", y}, {"width", w}, {"height", h}}}; }
Members P(double x, double y) { return {{{"x", x}, {"y", y}}}; }

void PushArg(Actions& a, const Arg& v) {
  if (auto* n = std::get_if<double>(&v)) a.Push({*n});
  else if (auto* s = std::get_if<std::string>(&v)) a.Push({*s});
  else if (auto* b = std::get_if<bool>(&v)) a.Push({*b});
  else if (auto* r = std::get_if<Var>(&v)) a.Push({r->name}).Op(op::GetVariable);
  else if (auto* list = std::get_if<Nums>(&v)) {
    for (auto it = list->values.rbegin(); it != list->values.rend(); ++it) a.Push({*it});
    a.Push({static_cast<int>(list->values.size())}).Op(op::InitArray);
  } else {
    const Members& m = std::get<Members>(v);
    for (const auto& [k, x] : m.values) a.Push({k, x});
    a.Push({static_cast<int>(m.values.size())}).Op(op::InitObject);
  }
}
void PushArgs(Actions& a, const std::vector<Arg>& args) {
  for (auto it = args.rbegin(); it != args.rend(); ++it) PushArg(a, *it);
  a.Push({static_cast<int>(args.size())});
}
// name = new flash.display.BitmapData(args)
Actions& New(Actions& a, const std::string& name, std::vector<Arg> args) {
  a.Push({name});
  PushArgs(a, args);
  a.Push({"flash"}).Op(op::GetVariable).Push({"display"}).Op(op::GetMember).Push({"BitmapData"});
  a.Op(op::NewMethod).Op(op::SetVariable);
  return a;
}
// name = new flash.filters.cls(args)
Actions& NewFilter(Actions& a, const std::string& name, const std::string& cls, std::vector<Arg> args) {
  a.Push({name});
  PushArgs(a, args);
  a.Push({"flash"}).Op(op::GetVariable).Push({"filters"}).Op(op::GetMember).Push({cls});
  a.Op(op::NewMethod).Op(op::SetVariable);
  return a;
}
// obj.method(args), its result left on the stack.
Actions& Call(Actions& a, const std::string& obj, const std::string& method, std::vector<Arg> args) {
  PushArgs(a, args);
  a.Push({obj}).Op(op::GetVariable).Push({method}).Op(op::CallMethod);
  return a;
}
Actions& Do(Actions& a, const std::string& obj, const std::string& method, std::vector<Arg> args) {
  return Call(a, obj, method, std::move(args)).Op(op::Pop);
}
Actions& TraceCall(Actions& a, const std::string& obj, const std::string& method, std::vector<Arg> args) {
  return Call(a, obj, method, std::move(args)).Trace();
}
Actions& TracePx(Actions& a, const std::string& obj, double x, double y) {
  return TraceCall(a, obj, "getPixel32", {x, y});
}
Actions& TraceMember(Actions& a, const std::string& obj, const std::string& member) {
  return a.Push({obj}).Op(op::GetVariable).Push({member}).Op(op::GetMember).Trace();
}
// getPixel32's answer: the colour as a signed 32-bit number.
std::string Px(std::uint32_t argb) { return std::to_string(static_cast<std::int32_t>(argb)); }

Lines RunMovie(int version, const Actions& a, std::function<void(MovieWriter&)> define = {}) {
  MovieWriter m(version, 100, 100);
  if (define) define(m);
  m.DoAction(a).ShowFrame();
  return test::PlayMovie(m.Bytes(), 1);
}

struct ScriptCase {
  const char* name;
  std::function<Actions()> code;
  Lines expected;
};

const ScriptCase kCases[] = {
    {"ConstructionAndProperties",
     [] {
       Actions a;
       New(a, "t", {4.0, 3.0, true, double(0x80FF0000u)});
       for (const char* m : {"width", "height", "transparent"}) TraceMember(a, "t", m);
       TracePx(a, "t", 3, 2);
       TraceCall(a, "t", "getPixel", {0.0, 0.0});
       New(a, "o", {2.0, 2.0, false, double(0x12345678u)});
       TraceMember(a, "o", "transparent");
       TracePx(a, "o", 1, 1);
       New(a, "d", {2.0, 2.0});  // transparent white by default
       TracePx(a, "d", 0, 0);
       a.Push({"t"}).Op(op::GetVariable).Push({"rectangle"}).Op(op::GetMember).Push({"width"}).Op(op::GetMember).Trace();
       return a;
     },
     {"4", "3", "true", Px(0x80FF0000), "16711680", "false", Px(0xFF345678), Px(0xFFFFFFFF), "4"}},
    {"SizesBeyondTheLimitGiveAnInvalidBitmap",
     [] {
       Actions a;
       New(a, "z", {0.0, 5.0});
       TraceMember(a, "z", "width");
       New(a, "big", {2881.0, 1.0});
       TraceMember(a, "big", "height");
       TracePx(a, "big", 0, 0);
       New(a, "edge", {2880.0, 1.0});
       TraceMember(a, "edge", "width");
       return a;
     },
     {"-1", "-1", "-1", "2880"}},
    {"PixelsKeepOnlyWhatPremultiplicationKeeps",
     [] {
       Actions a;
       New(a, "t", {4.0, 1.0, true, 0.0});
       Do(a, "t", "setPixel32", {0.0, 0.0, double(0x40808080u)});
       Do(a, "t", "setPixel32", {1.0, 0.0, double(0x80FF0000u)});
       Do(a, "t", "setPixel32", {2.0, 0.0, double(0x00FFFFFFu)});
       Do(a, "t", "setPixel32", {3.0, 0.0, double(0x80FF0000u)});
       Do(a, "t", "setPixel", {3.0, 0.0, double(0x00FF00)});  // keeps the pixel's alpha
       for (int x = 0; x < 4; ++x) TracePx(a, "t", x, 0);
       TracePx(a, "t", 4, 0);  // outside
       New(a, "o", {1.0, 1.0, false, 0.0});
       Do(a, "o", "setPixel32", {0.0, 0.0, double(0x40808080u)});  // alpha ignored
       TracePx(a, "o", 0, 0);
       return a;
     },
     {Px(0x407F7F7F), Px(0x80FF0000), "0", Px(0x8000FF00), "0", Px(0xFF808080)}},
    {"FillRectCutToTheBitmap",
     [] {
       Actions a;
       New(a, "t", {3.0, 2.0, true, double(0xFFFFFFFFu)});
       Do(a, "t", "fillRect", {R(1, 1, 5, 5), double(0xFF0000FFu)});
       for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {2, 1}, {0, 1}}) TracePx(a, "t", x, y);
       return a;
     },
     {Px(0xFFFFFFFF), Px(0xFF0000FF), Px(0xFF0000FF), Px(0xFFFFFFFF)}},
    {"CopyPixelsReplacesMergesAndMasks",
     [] {
       Actions a;
       New(a, "src", {2.0, 2.0, true, double(0x800000FFu)});
       New(a, "dst", {4.0, 4.0, true, double(0xFFFFFFFFu)});
       Do(a, "dst", "copyPixels", {Var{"src"}, R(0, 0, 2, 2), P(3, 3)});  // cut at the corner
       Do(a, "dst", "copyPixels", {Var{"src"}, R(0, 0, 1, 1), P(0, 0), std::string{}, std::string{}, true});
       New(a, "solid", {1.0, 1.0, true, double(0xFF0000FFu)});
       New(a, "mask", {1.0, 1.0, true, double(0x80000000u)});
       Do(a, "dst", "copyPixels", {Var{"solid"}, R(0, 0, 1, 1), P(1, 0), Var{"mask"}, P(0, 0)});
       for (auto [x, y] : {std::pair{3, 3}, {2, 2}, {0, 0}, {1, 0}}) TracePx(a, "dst", x, y);
       return a;
     },
     {Px(0x800000FF), Px(0xFFFFFFFF), Px(0xFF7F7FFF), Px(0xFF7F7FFF)}},
    {"CopyChannelMovesOneChannel",
     [] {
       Actions a;
       New(a, "src", {1.0, 1.0, false, double(0xFF112233u)});
       New(a, "dst", {1.0, 1.0, true, double(0xFF000000u)});
       Do(a, "dst", "copyChannel", {Var{"src"}, R(0, 0, 1, 1), P(0, 0), 1.0, 4.0});  // red to blue
       TracePx(a, "dst", 0, 0);
       Do(a, "dst", "copyChannel", {Var{"src"}, R(0, 0, 1, 1), P(0, 0), 4.0, 8.0});  // blue to alpha
       TracePx(a, "dst", 0, 0);
       return a;
     },
     // The alpha keeps 0x11 * 0x33 / 255 of the blue: 0x0F comes back.
     {Px(0xFF000011), Px(0x3300000F)}},
    {"ColorTransformOnARectangle",
     [] {
       Actions a;
       New(a, "t", {2.0, 1.0, false, double(0xFF804020u)});
       Members ct{{{"redMultiplier", 0.5}, {"greenMultiplier", 1}, {"blueMultiplier", 1}, {"alphaMultiplier", 1},
                   {"redOffset", 0}, {"greenOffset", 0}, {"blueOffset", 10}, {"alphaOffset", 0}}};
       Do(a, "t", "colorTransform", {R(1, 0, 1, 1), ct});
       TracePx(a, "t", 0, 0);
       TracePx(a, "t", 1, 0);
       return a;
     },
     {Px(0xFF804020), Px(0xFF40402A)}},
    {"NoiseWithinItsRange",
     [] {
       Actions a;
       New(a, "t", {2.0, 2.0, true, 0.0});
       Do(a, "t", "noise", {7.0, 10.0, 10.0, 7.0, false});  // no alpha channel asked: opaque
       TracePx(a, "t", 1, 1);
       Do(a, "t", "noise", {7.0, 77.0, 77.0, 15.0, true});
       TracePx(a, "t", 0, 1);
       return a;
     },
     {Px(0xFF0A0A0A), Px(0x4D4C4C4C)}},
    {"PerlinNoiseOnTheChannelsAsked",
     [] {
       Actions a;
       // Red only: green and blue stay 0 and the opaque bitmap's alpha full.
       New(a, "n", {16.0, 16.0, false, 0.0});
       Do(a, "n", "perlinNoise", {8.0, 8.0, 2.0, 5.0, false, true, 1.0, false});
       Call(a, "n", "getPixel32", {3.0, 3.0}).Push({double(0xFF00FFFFu)}).Op(op::BitAnd).Trace();
       // Grey: one value in red, green and blue.
       New(a, "g", {16.0, 16.0, false, 0.0});
       Do(a, "g", "perlinNoise", {8.0, 8.0, 2.0, 5.0, false, true, 7.0, true});
       Call(a, "g", "getPixel", {3.0, 3.0}).Push({0xFF}).Op(op::BitAnd).Push({0x010101}).Op(op::Multiply);
       Call(a, "g", "getPixel", {3.0, 3.0}).Op(op::Equals2).Trace();
       return a;
     },
     {Px(0xFF000000), "true"}},
    {"ThresholdCountsAndColours",
     [] {
       Actions a;
       New(a, "src", {3.0, 1.0, false, double(0xFF000000u)});
       Do(a, "src", "setPixel", {1.0, 0.0, double(0x000080)});
       Do(a, "src", "setPixel", {2.0, 0.0, double(0x0000FF)});
       New(a, "dst", {3.0, 1.0, true, 0.0});
       TraceCall(a, "dst", "threshold", {Var{"src"}, R(0, 0, 3, 1), P(0, 0), std::string(">="),
                                         double(0x80), double(0xFFFF0000u), double(0xFF), true});
       for (int x = 0; x < 3; ++x) TracePx(a, "dst", x, 0);
       TraceCall(a, "dst", "threshold", {Var{"src"}, R(0, 0, 3, 1), P(0, 0), std::string("?"), 0.0});
       return a;
     },
     {"2", Px(0xFF000000), Px(0xFFFF0000), Px(0xFFFF0000), "0"}},
    {"FloodFillStopsAtOtherColours",
     [] {
       Actions a;
       New(a, "t", {3.0, 3.0, false, double(0xFFFFFFFFu)});
       for (int y = 0; y < 3; ++y) Do(a, "t", "setPixel", {1.0, double(y), 0.0});  // a wall
       Do(a, "t", "floodFill", {0.0, 1.0, double(0xFF00FF00u)});
       for (auto [x, y] : {std::pair{0, 0}, {0, 2}, {1, 1}, {2, 1}}) TracePx(a, "t", x, y);
       return a;
     },
     {Px(0xFF00FF00), Px(0xFF00FF00), Px(0xFF000000), Px(0xFFFFFFFF)}},
    {"ScrollLeavesWhatItUncovers",
     [] {
       Actions a;
       New(a, "t", {3.0, 1.0, false, 0.0});
       Do(a, "t", "setPixel", {0.0, 0.0, double(0xFF0000)});
       Do(a, "t", "setPixel", {1.0, 0.0, double(0x00FF00)});
       Do(a, "t", "setPixel", {2.0, 0.0, double(0x0000FF)});
       Do(a, "t", "scroll", {1.0, 0.0});
       for (int x = 0; x < 3; ++x) TracePx(a, "t", x, 0);
       return a;
     },
     {Px(0xFFFF0000), Px(0xFFFF0000), Px(0xFF00FF00)}},
    {"CloneIsIndependentAndDisposeEmpties",
     [] {
       Actions a;
       New(a, "t", {2.0, 1.0, true, double(0xFF00FF00u)});
       a.Push({"c"});
       Call(a, "t", "clone", {});
       a.Op(op::SetVariable);
       Do(a, "t", "setPixel32", {0.0, 0.0, 0.0});
       TracePx(a, "c", 0, 0);
       TracePx(a, "t", 0, 0);
       Do(a, "t", "dispose", {});
       TraceMember(a, "t", "width");
       TracePx(a, "t", 0, 0);
       TraceMember(a, "c", "width");
       return a;
     },
     {Px(0xFF00FF00), "0", "-1", "-1", "2"}},
    {"DrawABitmapWithMatrixColourAndClip",
     [] {
       Actions a;
       New(a, "src", {1.0, 1.0, false, double(0xFF0000FFu)});
       New(a, "dst", {4.0, 1.0, false, double(0xFFFFFFFFu)});
       Members m{{{"a", 2}, {"b", 0}, {"c", 0}, {"d", 1}, {"tx", 1}, {"ty", 0}}};
       Members red{{{"redOffset", 255}}};
       // Scaled to two pixels at x 1..3, the third cut by the clip rectangle.
       Do(a, "dst", "draw", {Var{"src"}, m, red, std::string("normal"), R(0, 0, 2, 1)});
       for (int x = 0; x < 4; ++x) TracePx(a, "dst", x, 0);
       Do(a, "dst", "draw", {Var{"src"}, Members{{{"a", 1}, {"d", 1}, {"tx", 3}}}, Members{}, std::string("multiply")});
       TracePx(a, "dst", 3, 0);
       return a;
     },
     {Px(0xFFFFFFFF), Px(0xFFFF00FF), Px(0xFFFFFFFF), Px(0xFFFFFFFF), Px(0xFF0000FF)}},
};

// applyFilter: each filter kind on a row of a few pixels, read back. One
// pixel on a clear row makes the arithmetic easy to follow: a blur of 2
// is a box of radius 1, so each pass averages three pixels.
constexpr double kWhite = double(0xFFFFFFFFu), kRed = double(0xFFFF0000u);
Actions& Row(Actions& a, const std::string& name, int width, std::initializer_list<std::pair<int, double>> set) {
  New(a, name, {double(width), 1.0, true, 0.0});
  for (auto [x, c] : set) Do(a, name, "setPixel32", {double(x), 0.0, c});
  return a;
}
// name.applyFilter(name, its whole row, (0, 0), filter): the result traced, then each pixel.
Actions& FilterRow(Actions& a, const std::string& name, int width, const std::string& filter) {
  TraceCall(a, name, "applyFilter", {Var{name}, R(0, 0, width, 1), P(0, 0), Var{filter}});
  for (int x = 0; x < width; ++x) TracePx(a, name, x, 0);
  return a;
}

const ScriptCase kApplyFilterCases[] = {
    {"BlurPassByPass",
     [] {
       Actions a;
       Row(a, "one", 5, {{2, kWhite}});
       NewFilter(a, "q1", "BlurFilter", {2.0, 0.0, 1.0});
       FilterRow(a, "one", 5, "q1");
       Row(a, "two", 5, {{2, kWhite}});
       NewFilter(a, "q2", "BlurFilter", {2.0, 0.0, 2.0});
       FilterRow(a, "two", 5, "q2");
       return a;
     },
     // 255 / 3 = 85; a second pass gives 28, 57, 85, 57, 28.
     {"0", "0", Px(0x55FFFFFF), Px(0x55FFFFFF), Px(0x55FFFFFF), "0",
      "0", Px(0x1CFFFFFF), Px(0x39FFFFFF), Px(0x55FFFFFF), Px(0x39FFFFFF), Px(0x1CFFFFFF)}},
    {"ResultSpillsPastTheRectangleAndReplaces",
     [] {
       Actions a;
       Row(a, "src", 5, {{2, kWhite}});
       New(a, "dst", {6.0, 1.0, true, double(0xFF0000FFu)});
       NewFilter(a, "b", "BlurFilter", {2.0, 0.0, 1.0});
       TraceCall(a, "dst", "applyFilter", {Var{"src"}, R(2, 0, 1, 1), P(3, 0), Var{"b"}});
       for (int x = 1; x < 6; ++x) TracePx(a, "dst", x, 0);
       // Landing wholly outside the bitmap changes nothing and is no error.
       TraceCall(a, "dst", "applyFilter", {Var{"src"}, R(0, 0, 5, 1), P(40, 0), Var{"b"}});
       TracePx(a, "dst", 1, 0);
       return a;
     },
     {"0", Px(0xFF0000FF), Px(0x55FFFFFF), Px(0x55FFFFFF), Px(0x55FFFFFF), Px(0xFF0000FF), "0", Px(0xFF0000FF)}},
    {"DropShadowMovedAlongTheAngle",
     [] {
       Actions a;
       // Distance 2 at angle 0, no blur: the shadow lands two pixels right.
       Row(a, "s", 5, {{1, kWhite}});
       NewFilter(a, "f", "DropShadowFilter", {2.0, 0.0, double(0xFF0000), 1.0, 0.0, 0.0, 1.0, 1.0, false, false, false});
       FilterRow(a, "s", 5, "f");
       Row(a, "h", 5, {{1, kWhite}});
       NewFilter(a, "hide", "DropShadowFilter", {2.0, 0.0, double(0xFF0000), 1.0, 0.0, 0.0, 1.0, 1.0, false, false, true});
       FilterRow(a, "h", 5, "hide");
       return a;
     },
     {"0", "0", Px(0xFFFFFFFF), "0", Px(0xFFFF0000), "0", "0", "0", "0", "0", Px(0xFFFF0000), "0"}},
    {"GlowKnockedOutAndStrengthened",
     [] {
       Actions a;
       // 85 doubled by strength 2; the object's own pixel knocked out.
       Row(a, "g", 5, {{2, kWhite}});
       NewFilter(a, "f", "GlowFilter", {double(0x00FF00), 1.0, 2.0, 0.0, 2.0, 1.0, false, true});
       FilterRow(a, "g", 5, "f");
       return a;
     },
     {"0", "0", Px(0xAA00FF00), "0", Px(0xAA00FF00), "0"}},
    {"BevelsLightTheEdgeFacingTheLight",
     [] {
       Actions a;
       auto bevel = [&](const char* name, const char* type, bool knockout) {
         NewFilter(a, name, "BevelFilter",
                   {1.0, 0.0, double(0xFFFFFF), 1.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, std::string(type), knockout});
       };
       bevel("inner", "inner", false);
       bevel("outer", "outer", false);
       bevel("ko", "outer", true);
       Row(a, "i", 5, {{1, kRed}, {2, kRed}, {3, kRed}});
       FilterRow(a, "i", 5, "inner");
       Row(a, "o", 5, {{1, kRed}, {2, kRed}, {3, kRed}});
       FilterRow(a, "o", 5, "outer");
       // A half-covered pixel outside the lit edge keeps half the highlight, once.
       Row(a, "k", 4, {{1, double(0x80FF0000u)}, {2, kRed}});
       FilterRow(a, "k", 4, "ko");
       return a;
     },
     {"0", "0", Px(0xFFFFFFFF), Px(0xFFFF0000), Px(0xFF000000), "0",
      "0", Px(0xFFFFFFFF), Px(0xFFFF0000), Px(0xFFFF0000), Px(0xFFFF0000), Px(0xFF000000),
      "0", Px(0x80FFFFFF), Px(0x7FFFFFFF), "0", Px(0xFF000000)}},
    {"GradientGlowAndBevelPickColoursFromTheGradient",
     [] {
       Actions a;
       Row(a, "g", 5, {{1, kWhite}});
       NewFilter(a, "gg", "GradientGlowFilter",
                 {2.0, 0.0, Nums{{double(0xFFFFFF), double(0x00FF00)}}, Nums{{0, 1}}, Nums{{0, 255}}, 0.0, 0.0, 1.0,
                  1.0, std::string("outer")});
       FilterRow(a, "g", 5, "gg");
       // Shade black below the middle, clear at it, light white above.
       Row(a, "b", 5, {{1, kRed}, {2, kRed}, {3, kRed}});
       NewFilter(a, "gb", "GradientBevelFilter",
                 {1.0, 0.0, Nums{{0, 0, 0, double(0xFFFFFF), double(0xFFFFFF)}}, Nums{{1, 1, 0, 1, 1}},
                  Nums{{0, 64, 128, 192, 255}}, 0.0, 0.0, 1.0, 1.0, std::string("inner")});
       FilterRow(a, "b", 5, "gb");
       return a;
     },
     {"0", "0", Px(0xFFFFFFFF), "0", Px(0xFF00FF00), "0",
      "0", "0", Px(0xFFFFFFFF), Px(0xFFFF0000), Px(0xFF000000), "0"}},
    {"ColourMatrixAndConvolution",
     [] {
       Actions a;
       // Red and blue swapped, green raised by 16 and held at 255.
       New(a, "m", {2.0, 1.0, false, double(0xFF112233u)});
       Do(a, "m", "setPixel", {1.0, 0.0, double(0xF0F0F0)});
       NewFilter(a, "cm", "ColorMatrixFilter",
                 {Nums{{0, 0, 1, 0, 0, 0, 1, 0, 0, 16, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}}});
       FilterRow(a, "m", 2, "cm");
       // The mean of three across: the edges repeat, or take the default black.
       for (const char* name : {"c", "d"}) {
         New(a, name, {3.0, 1.0, false, double(0xFF303030u)});
         Do(a, name, "setPixel", {1.0, 0.0, double(0x606060)});
         Do(a, name, "setPixel", {2.0, 0.0, double(0x909090)});
       }
       NewFilter(a, "clamp", "ConvolutionFilter", {3.0, 1.0, Nums{{1, 1, 1}}, 3.0, 0.0, true, true});
       FilterRow(a, "c", 3, "clamp");
       NewFilter(a, "dflt", "ConvolutionFilter", {3.0, 1.0, Nums{{1, 1, 1}}, 3.0, 0.0, true, false, 0.0, 1.0});
       FilterRow(a, "d", 3, "dflt");
       return a;
     },
     {"0", Px(0xFF333211), Px(0xFFF0FFF0),
      "0", Px(0xFF404040), Px(0xFF606060), Px(0xFF808080),
      "0", Px(0xFF303030), Px(0xFF606060), Px(0xFF505050)}},
    {"NoFilterOrNoBitmapIsAnError",
     [] {
       Actions a;
       New(a, "t", {2.0, 1.0, true, 0.0});
       New(a, "src", {2.0, 1.0, true, kWhite});
       NewFilter(a, "b", "BlurFilter", {});
       TraceCall(a, "t", "applyFilter", {Var{"src"}, R(0, 0, 2, 1), P(0, 0), 5.0});
       TraceCall(a, "t", "applyFilter", {Var{"src"}, R(0, 0, 2, 1), P(0, 0), Members{{{"blurX", 4}}}});
       TraceCall(a, "t", "applyFilter", {Var{"nothing"}, R(0, 0, 2, 1), P(0, 0), Var{"b"}});
       Do(a, "src", "dispose", {});
       TraceCall(a, "t", "applyFilter", {Var{"src"}, R(0, 0, 2, 1), P(0, 0), Var{"b"}});
       TracePx(a, "t", 0, 0);
       return a;
     },
     {"-1", "-1", "-1", "-1", "0"}},
};

class BitmapDataScript : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BitmapDataScript, TracesPixelsAfterEachOperation) {
  EXPECT_EQ(RunMovie(8, GetParam().code()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(BitmapData, BitmapDataScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(ApplyFilter, BitmapDataScript, ::testing::ValuesIn(kApplyFilterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A red 10 x 10 square in a sprite named "sq" at (30, 40) on the stage.
void RedSquareSprite(MovieWriter& m) {
  test::ShapeBuilder b(3);
  b.Rectangle(0, 0, 10 * T, 10 * T, b.AddSolidFill({255, 0, 0, 255}));
  m.DefineShape(b.Build(1));
  test::TimelineWriter sprite;
  sprite.PlaceNew(1, 1).ShowFrame();
  m.DefineSprite(2, sprite);
  m.PlaceNew(1, 2, Matrix{1, 0, 0, 1, 30 * T, 40 * T}, "sq");
}

TEST(BitmapData, DrawsAClipWithoutItsOwnPlacement) {
  Actions a;
  New(a, "b", {20.0, 20.0, false, double(0xFF000000u)});
  Do(a, "b", "draw", {Var{"sq"}, Members{{{"a", 1}, {"d", 1}, {"tx", 5}, {"ty", 5}}}});
  for (auto [x, y] : {std::pair{4, 4}, {5, 5}, {14, 14}, {15, 15}}) TracePx(a, "b", x, y);
  EXPECT_EQ(RunMovie(8, a, RedSquareSprite), (Lines{Px(0xFF000000), Px(0xFFFF0000), Px(0xFFFF0000), Px(0xFF000000)}));
}

TEST(BitmapData, LoadBitmapCopiesAnExportedBitmap) {
  Actions a;
  a.Push({"b", "pic", 1, "flash"}).Op(op::GetVariable).Push({"display"}).Op(op::GetMember);
  a.Push({"BitmapData"}).Op(op::GetMember).Push({"loadBitmap"}).Op(op::CallMethod).Op(op::SetVariable);
  TraceMember(a, "b", "width");
  TraceMember(a, "b", "transparent");
  TracePx(a, "b", 0, 0);
  TracePx(a, "b", 1, 0);
  a.Push({"none", 1, "flash"}).Op(op::GetVariable).Push({"display"}).Op(op::GetMember);
  a.Push({"BitmapData"}).Op(op::GetMember).Push({"loadBitmap"}).Op(op::CallMethod).Trace();
  auto define = [](MovieWriter& m) {
    const std::vector<std::uint8_t> argb = {255, 255, 0, 0, 128, 0, 0, 128};  // premultiplied, as stored
    test::DefineBitsLossless(m, 5, 2, 5, 2, 1, argb);
    test::ExportAssets(m, {{5, "pic"}});
  };
  EXPECT_EQ(RunMovie(8, a, define), (Lines{"2", "true", Px(0xFFFF0000), Px(0x800000FF), "undefined"}));
}

TEST(BitmapData, AttachedBitmapShowsItsLatestPixels) {
  Actions a;
  New(a, "b", {10.0, 10.0, false, double(0xFF00FF00u)});
  a.Push({1.0, "b"}).Op(op::GetVariable);
  a.Push({2, "_root"}).Op(op::GetVariable).Push({"attachBitmap"}).Op(op::CallMethod).Op(op::Pop);
  MovieWriter m(8, 100, 100);
  m.Background({255, 255, 255, 255});
  m.DoAction(a).ShowFrame();
  Actions later;
  Do(later, "b", "fillRect", {R(0, 0, 5, 10), double(0xFF0000FFu)});
  m.DoAction(later).ShowFrame();
  Player p;
  p.Load(m.Bytes());
  p.Advance();
  test::Image first = test::RenderImage(p, 100, 100);
  auto px = [](const test::Image& img, int x, int y) {
    const std::uint8_t* c = img.At(x, y);
    return std::vector<int>{c[0], c[1], c[2]};
  };
  EXPECT_EQ(px(first, 2, 2), (std::vector<int>{0, 255, 0}));
  EXPECT_EQ(px(first, 12, 2), (std::vector<int>{255, 255, 255}));
  p.Advance();
  test::Image second = test::RenderImage(p, 100, 100);
  EXPECT_EQ(px(second, 2, 2), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(px(second, 7, 2), (std::vector<int>{0, 255, 0}));
}

// A drawing filled from a bitmap shows the bitmap as it is now: frame by
// frame the part drawn again equals the whole frame drawn afresh, and a
// disposed bitmap fills nothing. The drawing is the stage's own, or that of
// a clip with a glow, whose filtered picture is kept while nothing changes.
TEST(BitmapData, BitmapFillFollowsItsBitmapUntilDisposed) {
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "in a glowing clip" : "on the stage");
    const std::string clip = filtered ? "s" : "_root";
    Actions first;
    New(first, "b", {4.0, 4.0, false, double(0xFF00FF00u)});
    Do(first, clip, "beginBitmapFill", {Var{"b"}});
    Do(first, clip, "moveTo", {10.0, 10.0});
    for (auto [x, y] : {std::pair{50.0, 10.0}, {50.0, 50.0}, {10.0, 50.0}, {10.0, 10.0}})
      Do(first, clip, "lineTo", {x, y});
    Do(first, clip, "endFill", {});
    Actions second, third, fourth;
    Do(second, "b", "fillRect", {R(0, 0, 2, 4), double(0xFF0000FFu)});
    Do(third, "b", "setPixel", {3.0, 0.0, double(0xFF0000)});
    Do(fourth, "b", "dispose", {});
    MovieWriter m(8, 60, 60);
    m.Background({255, 255, 255, 255});
    if (filtered) {
      test::TimelineWriter empty;
      empty.ShowFrame();
      m.DefineSprite(1, empty);
      PlaceObject p;
      p.version = 3;
      p.depth = 1;
      p.characterId = 1;
      p.name = "s";
      p.hasFilters = true;
      Filter glow;
      glow.kind = Filter::Kind::Glow;
      glow.color = {255, 0, 0, 255};
      p.filters = {glow};
      m.Place(p);
    }
    for (const Actions* a : {&first, &second, &third, &fourth}) m.DoAction(*a).ShowFrame();
    const std::vector<std::uint8_t> movie = m.Bytes();
    Player inc, full;
    inc.Load(movie);
    full.Load(movie);
    std::vector<std::uint32_t> a(60 * 60), b(a.size());
    raster::Canvas ca(a.data(), 60, 60, 60), cb(b.data(), 60, 60, 60);
    // The pixels at (20, 20) and (23, 20): bitmap pixels (0, 0) and (3, 0) repeated.
    const std::uint32_t want[][2] = {{0xFF00FF00u, 0xFF00FF00u},
                                     {0xFF0000FFu, 0xFF00FF00u},
                                     {0xFF0000FFu, 0xFFFF0000u},
                                     {0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (int f = 0; f < 4; ++f) {
      inc.Advance();
      full.Advance();
      inc.Render(ca);
      full.RedrawAll();
      full.Render(cb);
      EXPECT_EQ(a[20 * 60 + 20], want[f][0]) << "frame " << f + 1;
      EXPECT_EQ(a[20 * 60 + 23], want[f][1]) << "frame " << f + 1;
      EXPECT_TRUE(a == b) << "frame " << f + 1;
    }
  }
}

// Bitmaps count against the script heap: a script that keeps making
// 2880 x 2880 bitmaps (33 MB each) stops when the next would pass 128 MB.
TEST(BitmapData, MemoryOfBitmapsEndsTheScriptAtTheHeapLimit) {
  Actions a;
  a.Push({"i", 0}).Op(op::SetVariable);
  a.Push({"arr", 0}).Op(op::InitArray).Op(op::SetVariable);
  const Actions::Label loop = a.NewLabel();
  a.Bind(loop);
  a.Push({2880, 2880, 2, "flash"}).Op(op::GetVariable).Push({"display"}).Op(op::GetMember);
  a.Push({"BitmapData"}).Op(op::NewMethod);
  a.Push({1, "arr"}).Op(op::GetVariable).Push({"push"}).Op(op::CallMethod).Op(op::Pop);
  a.Push({"i", "i"}).Op(op::GetVariable).Op(op::Increment).Op(op::SetVariable);
  a.Jump(loop);
  MovieWriter m(8, 100, 100);
  m.DoAction(a).ShowFrame();
  Actions after;
  after.Push({"i"}).Op(op::GetVariable).Trace();
  m.DoAction(after).ShowFrame();
  const Lines lines = test::PlayMovie(m.Bytes(), 2);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "4");
}

// The operations on their own.
TEST(BitmapSurface, PremultipliedRoundTripTable) {
  struct Case {
    std::uint32_t in, stored, out;
  } cases[] = {
      {0xFF123456, 0xFF123456, 0xFF123456}, {0x80FF8040, 0x80804020, 0x80FF7F3F},
      {0x40808080, 0x40202020, 0x407F7F7F}, {0x01FFFFFF, 0x01010101, 0x01FFFFFF},
      {0x00ABCDEF, 0x00000000, 0x00000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bitmap::Premultiply(c.in), c.stored) << std::hex << c.in;
    EXPECT_EQ(bitmap::Unpremultiply(c.stored), c.out) << std::hex << c.in;
  }
}

TEST(BitmapSurface, NoiseIsTheSameForTheSameSeedOnly) {
  auto make = [](int seed) {
    BitmapSurface s;
    s.width = s.height = 8;
    s.pixels.assign(64, 0);
    bitmap::Noise(s, seed, 0, 255, 7, false);
    return s.pixels;
  };
  EXPECT_EQ(make(3), make(3));
  EXPECT_NE(make(3), make(4));
}

TEST(BitmapSurface, PerlinNoiseIsSmoothAndSeeded) {
  auto make = [](int seed, bool fractal) {
    BitmapSurface s;
    s.width = s.height = 32;
    s.transparent = false;
    s.pixels.assign(32 * 32, 0xFF000000u);
    bitmap::PerlinOptions o;
    o.baseX = o.baseY = 16;
    o.octaves = 2;
    o.seed = seed;
    o.fractal = fractal;
    bitmap::PerlinNoise(s, o);
    return s;
  };
  const BitmapSurface a = make(1, true);
  EXPECT_EQ(a.pixels, make(1, true).pixels);
  EXPECT_NE(a.pixels, make(2, true).pixels);
  // Neighbours differ by little: noise, not static.
  int largest = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 1; x < 32; ++x)
      largest = std::max(largest, std::abs(static_cast<int>((a.At(x, y) >> 16) & 0xFF) -
                                           static_cast<int>((a.At(x - 1, y) >> 16) & 0xFF)));
  EXPECT_LT(largest, 64);
  std::uint32_t lo = 255, hi = 0;
  for (std::uint32_t p : a.pixels) {
    lo = std::min(lo, (p >> 16) & 0xFF);
    hi = std::max(hi, (p >> 16) & 0xFF);
  }
  EXPECT_GT(hi - lo, 40u);  // not flat
}

TEST(BitmapSurface, FloodFillOfALargeAreaNeedsNoDeepRecursion) {
  BitmapSurface s;
  s.width = s.height = 1000;
  s.transparent = false;
  s.pixels.assign(1000 * 1000, 0xFFFFFFFFu);
  bitmap::FloodFill(s, 500, 500, 0xFF000000u);
  EXPECT_EQ(s.At(0, 0), 0xFF000000u);
  EXPECT_EQ(s.At(999, 999), 0xFF000000u);
}

}  // namespace
}  // namespace swf
