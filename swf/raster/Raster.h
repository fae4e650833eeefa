#pragma once
// Vector rasterizer: exact-area coverage by signed-area accumulation, into a
// premultiplied 32-bit canvas. Knows nothing of movies; the player hands it
// device-space paths and paints.
#include <cstdint>
#include <vector>

namespace swf::raster {

struct Point {
  float x = 0, y = 0;
};

// 2x3 affine matrix: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Straight (not premultiplied) 8-bit colour.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A path of contours made of lines and quadratic curves, in device pixels.
// Contours need not be closed for filling: the edges of one fill, taken
// together, bound its area. A LineTo or QuadTo before any MoveTo starts
// from the origin, like a pen that starts at (0, 0).
class Path {
 public:
  void MoveTo(Point p);
  void LineTo(Point p);
  void QuadTo(Point control, Point end);
  void Clear();
  bool Empty() const;
  // The same outline with every curve replaced by lines that stay within
  // `tolerance` pixels of it. Points with a NaN coordinate are dropped.
  Path Flattened(float tolerance = kTolerance) const;

  // Curve flattening tolerance in device pixels.
  static constexpr float kTolerance = 0.1f;

  enum class Verb : std::uint8_t { Move, Line, Quad };
  std::vector<Verb> verbs;
  std::vector<Point> points;  // Move/Line: 1 point, Quad: 2 points
};

struct GradientStop {
  std::uint8_t ratio = 0;  // 0..255 along the gradient
  Rgba color;
};

enum class Spread : std::uint8_t { Pad, Reflect, Repeat };
enum class Interpolation : std::uint8_t { Rgb, LinearRgb };

// A bitmap to paint with: premultiplied pixels like the canvas's, rows
// `width` pixels apart.
struct Texture {
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
};

// channel' = channel * mul / 256 + add on straight colour, each channel
// r, g, b, a in that order.
struct ColorTransform {
  std::int16_t mul[4] = {256, 256, 256, 256};
  std::int16_t add[4] = {0, 0, 0, 0};
};

struct Paint {
  enum class Kind : std::uint8_t { Solid, Linear, Radial, Focal, Bitmap } kind = Kind::Solid;
  Rgba color;                          // Solid
  // Gradients, in record order, ratios as the records give them (repeated
  // or falling behind); the table lays them out (see Gradient::Build).
  std::vector<GradientStop> stops;
  // Gradient square (-16384..16384 in x and y; linear runs along x, radial
  // is the unit circle of radius 16384) to device pixels.
  Affine gradientToDevice;
  Spread spread = Spread::Pad;
  Interpolation interpolation = Interpolation::Rgb;
  // Colours between neighbouring table entries are blended (the aliased
  // quality); otherwise each pixel takes one entry.
  bool blendEntries = true;
  float focal = 0;                     // Focal: focal point on the x axis, -1..1
  // Bitmap: image pixel space (pixel i spans [i, i+1)) to device pixels.
  // Outside the image a repeating paint wraps round and a clipped one
  // repeats the edge pixels; smooth samples bilinearly, otherwise the
  // nearest pixel.
  Texture image;
  Affine imageToDevice;
  bool repeat = false, smooth = false;
  bool transformColors = false;        // Bitmap: apply colorTransform to each pixel
  ColorTransform colorTransform;
};

enum class FillRule : std::uint8_t { NonZero, EvenOdd };
enum class Cap : std::uint8_t { Round, None, Square };
enum class Join : std::uint8_t { Round, Bevel, Miter };

struct Stroke {
  float width = 1;        // device pixels; below 1 is drawn as a 1-pixel hairline
  Cap startCap = Cap::Round, endCap = Cap::Round;
  Join join = Join::Round;
  // Miter joins: the tip may reach at most miterLimit * width / 2 from the
  // joint; a longer tip is cut off square at that distance (limits below 1
  // act as 1, where the cut meets the bevel).
  float miterLimit = 3;
};

// A coverage clip: the alpha of `pixels` (a buffer laid out like the
// canvas) scales everything drawn, and nothing is drawn outside the box
// [x0, x1) x [y0, y1). An empty box lets nothing through.
struct ClipMask {
  const std::uint32_t* pixels = nullptr;
  int stride = 0;  // in pixels
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A box of whole pixels, [x0, x1) x [y0, y1).
struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  IntRect Intersect(const IntRect& o) const;
  IntRect Union(const IntRect& o) const;  // the box around both; an empty one adds nothing
  bool operator==(const IntRect&) const = default;
};

// How a finished layer is combined with what lies under it.
enum class BlendMode : std::uint8_t {
  Normal, Multiply, Screen, Lighten, Darken, Difference, Add, Subtract,
  Invert, Alpha, Erase, Overlay, HardLight
};

// Drawing work a canvas may still do; a fill that would go past it is left
// out and the matching flag set, so a caller can end the frame.
struct DrawBudget {
  std::uint64_t edges = 0;   // flattened edges times the bands they are swept in
  std::uint64_t pixels = 0;  // pixels in the boxes of fills and strokes
  bool edgesOut = false, pixelsOut = false;
  bool Exhausted() const { return edgesOut || pixelsOut; }
};

// Premultiplied pixels, 0xAARRGGBB in native uint32 (B,G,R,A bytes in
// memory on little-endian machines, as a top-down 32-bit DIB wants).
class Canvas {
 public:
  // A null buffer, a negative size or a stride below the width gives an
  // empty canvas that draws nothing.
  Canvas(std::uint32_t* pixels, int width, int height, int strideInPixels);
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t* Row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * stride_; }

  // Fills the canvas (within the window, if one is set).
  void Clear(Rgba color);
  // Only pixels inside the window change from now on, and each gets exactly
  // the value drawing without the window gives it: paths are still swept
  // whole where that decides a pixel (winding from the left, gradient
  // steps from the run's start). An empty window lets nothing change.
  void SetWindow(const IntRect& window);
  void ClearWindow() { windowed_ = false; }
  bool Windowed() const { return windowed_; }
  const IntRect& Window() const { return window_; }
  // Source-over composition of the paint through the path's coverage.
  // antialias=false samples each pixel once at its centre (no partial coverage),
  // and flattens curves through points on a grid of 1/20 pixel; antialiased,
  // a pixel takes four samples, one on each quarter row (coverage in
  // quarters), or its exact covered area when fine coverage is set.
  void Fill(const Path& path, const Paint& paint, FillRule rule, bool antialias);
  // The fills of one shape, later ones over earlier ones. Antialiased with
  // four samples, a pixel where fills meet takes each fill's colour by the
  // samples it covers, so the background never shows through the seam.
  struct ShapeFill {
    const Path* path;
    Paint paint;
  };
  void FillShape(const std::vector<ShapeFill>& fills, FillRule rule, bool antialias);
  // A sub-path whose end equals its start is closed: joined all round, no caps.
  void StrokePath(const Path& path, const Stroke& stroke, const Paint& paint, bool antialias);
  // Strokes a path given in another space, where the stroke has its width,
  // and fills its outline carried to device pixels by `toDevice`: a stretch
  // or skew there widens the line along the stretch, as it does the shape.
  void StrokePath(const Path& path, const Stroke& stroke, const Paint& paint, bool antialias,
                  const Affine& toDevice);
  // Antialiased fills and strokes from now on cover each pixel by its exact
  // area instead of four samples (an offscreen layer is drawn that way).
  void SetFineCoverage(bool fine) { fine_ = fine; }
  bool FineCoverage() const { return fine_; }
  // Clips later fills and strokes; null removes the clip. The mask must
  // outlive its use and match the canvas size.
  void SetClip(const ClipMask* clip) { clip_ = clip; }
  const ClipMask* Clip() const { return clip_; }
  // Counts later fills and strokes against the budget; null: unlimited.
  void SetBudget(DrawBudget* budget) { budget_ = budget; }
  DrawBudget* Budget() const { return budget_; }
  // Combines the box [x0, x1) x [y0, y1) of a premultiplied layer laid out
  // like this canvas onto it, through the clip. Alpha and Erase scale the
  // canvas by the layer's alpha; fully transparent layer pixels are left out.
  // A layer smaller than the canvas gives where its first pixel lies.
  void Composite(const std::uint32_t* layer, int layerStride, int x0, int y0, int x1, int y1, BlendMode mode,
                 int layerX = 0, int layerY = 0);

 private:
  std::uint32_t* pixels_;
  int width_, height_, stride_;
  const ClipMask* clip_ = nullptr;
  DrawBudget* budget_ = nullptr;
  bool windowed_ = false;
  bool fine_ = false;
  IntRect window_;

  // Box of a fill's edges and the rows and columns of it that may change.
  struct FillArea {
    int x0, y0, width, height, rowLo, rowHi, colLo, colHi;
  };
  // Flattens the path into the scratch edges, shifted to its box, and counts
  // it against the budget; false when nothing is to be painted.
  bool PrepareEdges(const Path& path, bool antialias, FillArea& area);
};

}  // namespace swf::raster
