// Surface filters, bitmap caching, scroll rectangles and opaque
// backgrounds, drawn from movies the writer builds and compared with the
// committed images (GLINTREX_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "GoldenCases.h"
#include "GoldenCheck.h"
#include "TestImage.h"
#include "swf/Player.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using namespace swf::test;
constexpr int T = kTwips;
constexpr double kDeg45 = 0.785398;

// A blue bar with a yellow disc on it, in a sprite, placed with `place`.
std::vector<std::uint8_t> Scene(const std::function<void(PlaceObject&)>& place, const Actions* script = nullptr) {
  MovieWriter m(8, 120, 90);
  m.Background({255, 255, 255, 255});
  ShapeBuilder b(3);
  b.Rectangle(0, 0, 50 * T, 30 * T, b.AddSolidFill({40, 70, 220, 255}));
  b.Circle(25 * T, 15 * T, 9 * T, b.AddSolidFill({250, 210, 30, 255}));
  m.DefineShape(b.Build(1));
  TimelineWriter s;
  s.PlaceNew(1, 1).ShowFrame();
  m.DefineSprite(2, s);
  PlaceObject p;
  p.version = 3;
  p.depth = 1;
  p.characterId = 2;
  p.matrix = Translate(35 * T, 30 * T);
  p.name = "s";
  place(p);
  m.Place(p);
  if (script) m.DoAction(*script);
  m.ShowFrame();
  return m.Bytes();
}

Filter Make(Filter::Kind kind, double blur, int passes) {
  Filter f;
  f.kind = kind;
  f.blurX = f.blurY = blur;
  f.passes = static_cast<std::uint8_t>(passes);
  return f;
}
Filter Blur(double x, double y, int passes) {
  Filter f = Make(Filter::Kind::Blur, 0, passes);
  f.blurX = x;
  f.blurY = y;
  return f;
}
Filter Shadow(double angle, double distance, bool inner = false, bool knockout = false, bool hide = false) {
  Filter f = Make(Filter::Kind::DropShadow, 6, 2);
  f.color = {0, 0, 0, 200};
  f.angle = angle;
  f.distance = distance;
  f.inner = inner;
  f.knockout = knockout;
  f.compositeSource = !hide;
  return f;
}
Filter Glow(bool inner = false, bool knockout = false) {
  Filter f = Make(Filter::Kind::Glow, 12, 2);
  f.color = {20, 200, 60, 255};
  f.strength = 2;
  f.inner = inner;
  f.knockout = knockout;
  return f;
}
Filter Bevel(bool inner, bool onTop) {
  Filter f = Make(Filter::Kind::Bevel, 6, 2);
  f.color = {0, 0, 60, 255};
  f.highlight = {255, 255, 255, 255};
  f.angle = kDeg45;
  f.distance = 4;
  f.strength = 1.5;
  f.inner = inner;
  f.onTop = onTop;
  return f;
}
Filter GradientGlow() {
  Filter f = Make(Filter::Kind::GradientGlow, 14, 2);
  f.gradient = {{0, {255, 255, 255, 0}}, {128, {250, 220, 0, 255}}, {255, {230, 30, 30, 255}}};
  f.strength = 2;
  return f;
}
Filter GradientBevel() {
  Filter f = Make(Filter::Kind::GradientBevel, 6, 2);
  f.gradient = {{0, {0, 0, 0, 255}}, {128, {128, 128, 128, 0}}, {255, {255, 255, 255, 255}}};
  f.angle = kDeg45;
  f.distance = 4;
  f.inner = true;
  return f;
}
Filter ColorMatrix() {
  Filter f;
  f.kind = Filter::Kind::ColorMatrix;
  // Grey from the channels' weights, with red pushed up by 60.
  f.matrix = {0.3f, 0.59f, 0.11f, 0, 60, 0.3f, 0.59f, 0.11f, 0, 0, 0.3f, 0.59f, 0.11f, 0, 0, 0, 0, 0, 1, 0};
  return f;
}
Filter Convolution() {
  Filter f;
  f.kind = Filter::Kind::Convolution;
  f.matrixX = f.matrixY = 3;
  f.matrix = {-1, -1, -1, -1, 8, -1, -1, -1, -1};  // edges
  f.divisor = 1;
  f.bias = 0;
  f.preserveAlpha = true;
  return f;
}

// A glowing sprite inside a sprite that casts a shadow: the inner picture
// is made while the outer one is being drawn.
std::vector<std::uint8_t> Nested() {
  MovieWriter m(8, 120, 90);
  m.Background({255, 255, 255, 255});
  ShapeBuilder b(3);
  b.Rectangle(0, 0, 30 * T, 20 * T, b.AddSolidFill({40, 70, 220, 255}));
  m.DefineShape(b.Build(1));
  TimelineWriter inner;
  inner.PlaceNew(1, 1).ShowFrame();
  m.DefineSprite(2, inner);
  TimelineWriter outer;
  for (int i = 0; i < 2; ++i) {
    PlaceObject p;
    p.version = 3;
    p.depth = static_cast<std::uint16_t>(1 + i);
    p.characterId = 2;
    p.matrix = Translate((5 + i * 40) * T, (5 + i * 20) * T);
    p.hasFilters = true;
    p.filters = {Glow()};
    outer.Place(p);
  }
  outer.ShowFrame();
  m.DefineSprite(3, outer);
  PlaceObject p;
  p.version = 3;
  p.depth = 1;
  p.characterId = 3;
  p.matrix = Translate(10 * T, 15 * T);
  p.hasFilters = true;
  p.filters = {Shadow(kDeg45, 6)};
  m.Place(p).ShowFrame();
  return m.Bytes();
}

// Script drawing filled from a checkered BitmapData: scaled and repeated,
// then clipped, turned and smoothed.
std::vector<std::uint8_t> BitmapFill() {
  namespace O = avm1;
  Actions a;
  auto call = [&a](const char* obj, const char* method, std::vector<Actions::PushValue> args) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push({*it});
    a.Push({static_cast<int>(args.size()), obj}).Op(O::Op::GetVariable).Push({method}).Op(O::Op::CallMethod);
    a.Op(O::Op::Pop);
  };
  // Pushes {x, y, width, height} or {a, b, c, d, tx, ty} as an object, under the arguments.
  auto object = [&a](std::vector<std::pair<const char*, double>> members) {
    for (const auto& [k, v] : members) a.Push({k, v});
    a.Push({static_cast<int>(members.size())}).Op(O::Op::InitObject);
  };
  a.Push({"b", 0xFF2040C0u * 1.0, false, 8, 8, 4, "flash"}).Op(O::Op::GetVariable);
  a.Push({"display"}).Op(O::Op::GetMember).Push({"BitmapData"}).Op(O::Op::NewMethod).Op(O::Op::SetVariable);
  for (auto [x, y, color] : {std::tuple{0, 0, 0xFFFFD020u}, {4, 4, 0xFFFFD020u}, {0, 7, 0xFFE02020u}}) {
    a.Push({color * 1.0});
    object({{"x", x}, {"y", y}, {"width", 4}, {"height", y == 7 ? 1 : 4}});
    a.Push({2, "b"}).Op(O::Op::GetVariable).Push({"fillRect"}).Op(O::Op::CallMethod).Op(O::Op::Pop);
  }
  auto fill = [&](std::vector<std::pair<const char*, double>> matrix, bool repeat, bool smooth,
                  std::vector<std::pair<double, double>> path) {
    a.Push({smooth, repeat});
    object(matrix);
    a.Push({"b"}).Op(O::Op::GetVariable);
    a.Push({4, "_root"}).Op(O::Op::GetVariable).Push({"beginBitmapFill"}).Op(O::Op::CallMethod).Op(O::Op::Pop);
    call("_root", "moveTo", {path[0].first, path[0].second});
    for (std::size_t i = 1; i < path.size(); ++i) call("_root", "lineTo", {path[i].first, path[i].second});
    call("_root", "endFill", {});
  };
  fill({{"a", 2}, {"b", 0}, {"c", 0}, {"d", 2}, {"tx", 10}, {"ty", 10}}, true, false,
       {{10, 10}, {58, 10}, {58, 50}, {10, 50}, {10, 10}});
  // 30 degrees, three times the size, once.
  fill({{"a", 2.598}, {"b", 1.5}, {"c", -1.5}, {"d", 2.598}, {"tx", 85}, {"ty", 20}}, false, true,
       {{66, 12}, {114, 12}, {114, 84}, {66, 84}, {66, 12}});
  MovieWriter m(8, 120, 90);
  m.Background({255, 255, 255, 255});
  m.DoAction(a).ShowFrame();
  return m.Bytes();
}

struct FilterScene {
  const char* name;
  std::function<std::vector<std::uint8_t>()> movie;
  int width = 120, height = 90;
};

std::function<std::vector<std::uint8_t>()> With(std::vector<Filter> list) {
  return [list] {
    return Scene([&](PlaceObject& p) {
      p.hasFilters = true;
      p.filters = list;
    });
  };
}

std::vector<FilterScene> FilterScenes() {
  static const Actions scroll = [] {
    // s.scrollRect = {x: 10, y: 5, width: 30, height: 20}; s.opaqueBackground = 0xCCCCCC
    Actions a;
    a.Push({"s"}).Op(avm1::Op::GetVariable).Push({"scrollRect"});
    a.Push({"x", 10, "y", 5, "width", 30, "height", 20, 4}).Op(avm1::Op::InitObject).Op(avm1::Op::SetMember);
    a.Push({"s"}).Op(avm1::Op::GetVariable).Push({"opaqueBackground", 0xCCCCCC}).Op(avm1::Op::SetMember);
    return a;
  }();
  return {
      {"filter_blur_q1", With({Blur(10, 10, 1)})},
      {"filter_blur_q3", With({Blur(10, 10, 3)})},
      {"filter_blur_x_only", With({Blur(16, 0, 2)})},
      {"filter_shadow", With({Shadow(kDeg45, 8)})},
      {"filter_shadow_angle", With({Shadow(3.141593, 10)})},
      {"filter_shadow_inner", With({Shadow(kDeg45, 6, true)})},
      {"filter_shadow_knockout", With({Shadow(kDeg45, 8, false, true)})},
      {"filter_shadow_hide", With({Shadow(kDeg45, 8, false, false, true)})},
      {"filter_glow", With({Glow()})},
      {"filter_glow_inner", With({Glow(true)})},
      {"filter_glow_knockout", With({Glow(false, true)})},
      {"filter_bevel_inner", With({Bevel(true, false)})},
      {"filter_bevel_outer", With({Bevel(false, false)})},
      {"filter_bevel_full", With({Bevel(false, true)})},
      // Half a pixel off, so the edges are partly covered: the bevel outside
      // them fades with the object's alpha once.
      {"filter_bevel_outer_knockout",
       [] {
         return Scene([](PlaceObject& p) {
           Filter f = Bevel(false, false);
           f.knockout = true;
           p.hasFilters = true;
           p.filters = {f};
           p.matrix = Translate(35.5 * T, 30.5 * T);
         });
       }},
      {"filter_gradient_glow", With({GradientGlow()})},
      {"filter_gradient_bevel", With({GradientBevel()})},
      {"filter_color_matrix", With({ColorMatrix()})},
      {"filter_convolution", With({Convolution()})},
      {"filter_chain", With({Glow(), Shadow(kDeg45, 8)})},
      {"filter_nested", Nested},
      // The device doubles the movie: the shadow's blur and distance double too.
      {"filter_shadow_device_2x", With({Shadow(kDeg45, 8)}), 240, 180},
      {"effect_cache_as_bitmap",
       [] {
         return Scene([](PlaceObject& p) {
           p.cacheAsBitmap = 1;
           p.matrix = Translate(35.5 * T, 30.4 * T);  // drawn on whole pixels
         });
       }},
      {"effect_background_color",
       [] { return Scene([](PlaceObject& p) { p.backgroundColor = Rgba{255, 160, 160, 255}; }); }},
      {"effect_scroll_rect", [] { return Scene([](PlaceObject&) {}, &scroll); }},
      {"effect_bitmap_fill", BitmapFill},
  };
}

class FilterGolden : public ::testing::TestWithParam<FilterScene> {};

TEST_P(FilterGolden, MatchesCommittedImage) {
  const FilterScene& s = GetParam();
  Player p;
  p.Load(s.movie());
  p.Advance();
  ExpectGolden(RenderImage(p, s.width, s.height), s.name);
}

INSTANTIATE_TEST_SUITE_P(Engine, FilterGolden, ::testing::ValuesIn(FilterScenes()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
namespace test {

std::vector<GoldenCase> FilterGoldenCases() {
  std::vector<GoldenCase> out;
  for (const FilterScene& s : FilterScenes()) out.push_back({s.name, s.movie, 1, s.width, s.height});
  return out;
}

}  // namespace test
}  // namespace swf
