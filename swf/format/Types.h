#pragma once
// Plain data read from a movie: one struct per record, no behaviour.
// Coordinates are in twips (1/20 pixel) as stored in the file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace swf {

struct Rect {
  std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool operator==(const Rect&) const = default;
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty (a = scale x, b = rotate/skew 0,
// c = rotate/skew 1, d = scale y). Scale and skew are 16.16 fixed in the file.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1;
  double tx = 0, ty = 0;  // twips
  bool operator==(const Matrix&) const = default;
  Matrix operator*(const Matrix& m) const {  // this applied after m
    return {a * m.a + c * m.b,      b * m.a + d * m.b,      a * m.c + c * m.d,
            b * m.c + d * m.d,      a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
  }
};

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// Colour transform: channel' = channel * mult / 256 + add.
struct CxForm {
  std::int16_t rMul = 256, gMul = 256, bMul = 256, aMul = 256;
  std::int16_t rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;
  bool operator==(const CxForm&) const = default;
  bool IsIdentity() const { return *this == CxForm{}; }
  Rgba Apply(Rgba c) const;
  CxForm operator*(const CxForm& inner) const;  // this applied after inner
};

struct GradientRecord {
  std::uint8_t ratio = 0;
  Rgba color;
  bool operator==(const GradientRecord&) const = default;
};

struct Gradient {
  std::uint8_t spread = 0;         // 0 pad, 1 reflect, 2 repeat
  std::uint8_t interpolation = 0;  // 0 normal RGB, 1 linear RGB
  std::vector<GradientRecord> records;
  double focal = 0;                // focal gradients only, -1..1 (8.8 in the file)
  bool operator==(const Gradient&) const = default;
};

struct BitmapSurface;

struct FillStyle {
  enum Type : std::uint8_t {
    Solid = 0x00, Linear = 0x10, Radial = 0x12, Focal = 0x13,
    RepeatingBitmap = 0x40, ClippedBitmap = 0x41, NonSmoothedRepeatingBitmap = 0x42,
    NonSmoothedClippedBitmap = 0x43,
  };
  std::uint8_t type = Solid;
  Rgba color;
  Matrix matrix;  // gradient or bitmap matrix
  Gradient gradient;
  std::uint16_t bitmapId = 0;
  // A script's bitmap fill: the script's pixels themselves, so later changes show.
  std::shared_ptr<const BitmapSurface> surface;
  bool IsGradient() const { return type == Linear || type == Radial || type == Focal; }
  bool IsBitmap() const { return type >= RepeatingBitmap && type <= NonSmoothedClippedBitmap; }
  bool operator==(const FillStyle&) const = default;
};

struct LineStyle {
  std::uint16_t width = 0;  // twips
  Rgba color;
  // Extended (DefineShape4) fields.
  std::uint8_t startCap = 0, endCap = 0;  // 0 round, 1 none, 2 square
  std::uint8_t join = 0;                  // 0 round, 1 bevel, 2 miter
  bool noHScale = false, noVScale = false, pixelHinting = false, noClose = false;
  double miterLimit = 3;                  // 8.8 in the file
  std::optional<FillStyle> fill;          // line painted with a fill style
  bool operator==(const LineStyle&) const = default;
};

struct ShapeRecord {
  enum class Kind : std::uint8_t { StyleChange, Straight, Curved };
  Kind kind = Kind::Straight;
  // StyleChange
  bool hasMove = false;
  std::int32_t moveX = 0, moveY = 0;
  std::optional<std::uint32_t> fill0, fill1, line;
  bool hasNewStyles = false;
  std::vector<FillStyle> newFills;
  std::vector<LineStyle> newLines;
  // Straight: delta to end. Curved: control delta, then anchor delta.
  std::int32_t dx = 0, dy = 0;
  std::int32_t cdx = 0, cdy = 0;
  bool operator==(const ShapeRecord&) const = default;
};

struct Shape {
  std::uint16_t id = 0;
  int version = 1;  // DefineShape 1..4
  Rect bounds;
  Rect edgeBounds;  // DefineShape4
  std::uint8_t flags4 = 0;
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<ShapeRecord> records;
};

// DefineMorphShape 1 and 2: two shapes with the same edges and styles in
// the same order, drawn at a point between them by a placement's ratio.
// Style changes live in the start edges; the end edges repeat only moves.
struct MorphShape {
  std::uint16_t id = 0;
  int version = 1;
  Rect startBounds, endBounds;
  Rect startEdgeBounds, endEdgeBounds;  // version 2
  std::uint8_t flags2 = 0;               // version 2: scaling stroke flags
  std::vector<FillStyle> startFills, endFills;  // pairs, same types
  std::vector<LineStyle> startLines, endLines;
  std::vector<ShapeRecord> startEdges, endEdges;
};

// A surface filter as a movie stores it (PlaceObject3, button records) or a
// script builds it; lengths are in pixels, the angle in radians.
struct Filter {
  // The ids the file gives each kind.
  enum class Kind : std::uint8_t {
    DropShadow = 0, Blur = 1, Glow = 2, Bevel = 3, GradientGlow = 4, Convolution = 5, ColorMatrix = 6,
    GradientBevel = 7
  };
  Kind kind = Kind::Blur;
  Rgba color{0, 0, 0, 255};          // shadow, glow; a bevel's shadow
  Rgba highlight{255, 255, 255, 255};  // a bevel's highlight
  double blurX = 4, blurY = 4;
  double angle = 0, distance = 0;
  double strength = 1;  // 8.8 in the file
  bool inner = false, knockout = false;
  bool compositeSource = true;  // false: the object itself is hidden
  bool onTop = false;           // a bevel drawn both inside and out
  std::uint8_t passes = 1;      // box blurs in a row: the quality
  std::vector<GradientRecord> gradient;  // gradient glow and bevel
  // Convolution: matrixX by matrixY values; colour matrix: 20 values.
  std::uint8_t matrixX = 0, matrixY = 0;
  std::vector<float> matrix;
  float divisor = 1, bias = 0;
  Rgba defaultColor{0, 0, 0, 0};
  bool clamp = true, preserveAlpha = true;
  bool operator==(const Filter&) const = default;
};

// Event bits of clip actions, as SWF 6 and later lay them out (SWF 5 uses the low 16).
namespace clipevent {
constexpr std::uint32_t Load = 0x1, EnterFrame = 0x2, Unload = 0x4, MouseMove = 0x8, MouseDown = 0x10,
                        MouseUp = 0x20, KeyDown = 0x40, KeyUp = 0x80, Data = 0x100, Initialize = 0x200,
                        Press = 0x400, Release = 0x800, ReleaseOutside = 0x1000, RollOver = 0x2000,
                        RollOut = 0x4000, DragOver = 0x8000, DragOut = 0x10000, KeyPress = 0x20000,
                        Construct = 0x40000;
}

// One onClipEvent handler of a placed sprite.
struct ClipAction {
  std::uint32_t events = 0;
  std::uint8_t keyCode = 0;  // for KeyPress
  std::vector<std::uint8_t> actions;
};

struct PlaceObject {
  int version = 2;  // PlaceObject 1, 2, 3
  std::uint16_t depth = 0;
  bool move = false;
  std::optional<std::uint16_t> characterId;
  std::optional<Matrix> matrix;
  std::optional<CxForm> cxform;
  std::optional<std::uint16_t> ratio;
  std::optional<std::string> name;
  std::optional<std::uint16_t> clipDepth;
  // PlaceObject3
  std::optional<std::string> className;
  std::optional<std::uint8_t> blendMode;
  std::optional<std::uint8_t> cacheAsBitmap;
  std::optional<std::uint8_t> visible;
  std::optional<Rgba> backgroundColor;
  bool hasFilters = false;
  std::vector<Filter> filters;
  bool hasClipActions = false;
  std::vector<ClipAction> clipActions;
};

struct RemoveObject {
  std::uint16_t depth = 0;
  std::optional<std::uint16_t> characterId;  // RemoveObject 1
};

}  // namespace swf
