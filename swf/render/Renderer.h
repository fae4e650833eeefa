#pragma once
// Draws the display list through the rasterizer.
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "swf/display/BitmapSurface.h"
#include "swf/display/Stage.h"
#include "swf/render/Geometry.h"
#include "swf/render/Morph.h"
#include "swf/render/filters/Filters.h"
#include "swf/raster/Raster.h"

namespace swf {

class Renderer {
 public:
  // toDevice maps stage twips to canvas pixels.
  // A frame that reaches a drawing limit is left part drawn.
  void Draw(const Stage& stage, raster::Canvas& canvas, const Matrix& toDevice, bool antialias);
  // Draws one clip and what it holds into a canvas of its own (BitmapData
  // draw); toDevice maps the clip's twips to the canvas's pixels.
  void DrawClipTo(const Stage& stage, const Clip& clip, raster::Canvas& canvas, const Matrix& toDevice,
                  const CxForm& cx, bool antialias);
  // The limit that ended the last frame's drawing early, if any.
  std::optional<Limit> LimitHit() const { return limitHit_; }

  // Adds to `region` the device boxes (within width x height) where this
  // frame's picture may differ from the one tracked last time: every object
  // whose placement, colour, character, ratio, visibility, blend mode, mask
  // depth, depth or revision changed gives its old and new box, an object
  // gone gives its old box. Then remembers this frame.
  void TrackChanges(const Stage& stage, const Matrix& toDevice, int width, int height,
                    std::vector<raster::IntRect>& region);
  // Forgets what was tracked: the next TrackChanges reports every object.
  void ForgetTracked() {
    memo_.clear();
    still_.clear();
  }

  // A whole frame within the canvas's window: the background, then the
  // stage (none: only the background). The bottom of the root's display
  // list that TrackChanges last found unchanged for the still-pass count
  // is kept as a device bitmap of background and objects together and
  // copied in, and only what lies above it is drawn: the same pixels,
  // since drawing is in depth order and exact through a window.
  void DrawFrame(const Stage* stage, raster::Canvas& canvas, const Matrix& toDevice, bool antialias,
                 raster::Rgba background);
  // Tracking passes an object must stay unchanged before it may be kept;
  // 0 keeps nothing.
  void SetStillPasses(std::uint32_t n) {
    stillPasses_ = n;
    if (!n) backdrop_ = {};
  }
  // Filtered pictures drawn afresh and taken from the cache, last frame.
  struct FilterStats {
    std::size_t drawn = 0, reused = 0;
    bool workCut = false;  // a blur ran short of its passes
  };
  FilterStats LastFilterStats() const { return filterStats_; }

 private:
  // A clip-depth mask: its coverage drawn into a canvas-sized buffer.
  struct MaskLayer {
    std::vector<std::uint32_t> pixels;
    raster::ClipMask clip;
  };
  struct DeviceBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  // What an object looked like when it was last tracked.
  struct Memo {
    raster::IntRect box;  // what it and its children may touch; empty when it shows nothing
    Matrix matrix;        // stage to device, its own included
    CxForm cxform;
    const Character* character = nullptr;
    int depth = 0;
    std::uint32_t revision = 0;
    std::uint16_t ratio = 0, clipDepth = 0;
    std::uint8_t blendMode = 0;
    bool visible = true;
    std::uint32_t seen = 0;  // the tracking pass that last met it
    std::uint32_t changed = 0;  // the last pass it or anything under it changed
    std::vector<std::uint64_t> children;  // clips: ids in depth order
  };
  // An offscreen target for an object with a blend mode, canvas-sized so
  // masks and coordinates carry over; only the object's box is used.
  struct BlendLayer {
    std::vector<std::uint32_t> pixels;
  };

  void DrawTree(const Stage& stage, const Clip* clip, raster::Canvas& canvas, const Matrix& toDevice, const Matrix& m, const CxForm& cx,
                bool antialias);
  // What an object's picture depends on beside its placement: its own
  // revision and those of the script pixels it shows.
  static std::uint32_t Revision(const DisplayObject& obj);
  // That of the script bitmaps a clip's drawing fills with.
  static std::uint32_t DrawingRevision(const Clip& clip);
  void DrawClip(const Clip& clip, const Matrix& m, const CxForm& cx);
  // A child's device matrix: its own after its parent's, the translation
  // put on whole twips of the stage, as the reference player keeps it, so
  // that a chain of scaled offsets cannot leave an edge a hair off a pixel
  // centre it lies on.
  Matrix ChildMatrix(const Matrix& parent, const Matrix& local) const;
  void DrawObject(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  // A clip a script gave a mask (setMask), drawn through it.
  void DrawScriptMasked(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  static const Shape& DrawnShape();
  void DrawShape(const Shape& shape, const ShapeGeometry& g, const Matrix& m, const CxForm& cx);
  // The shape an object draws (a shape, or a morph at its ratio); false for other kinds.
  bool ShapeOf(const DisplayObject& obj, const Shape*& shape, const ShapeGeometry*& g);
  // Any fill style's paint; false when it cannot be drawn.
  bool FillPaint(const FillStyle& f, const Matrix& m, const CxForm& cx, raster::Paint& p) const;
  // The object itself, without its blend mode.
  void DrawObjectContent(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  // Texts (TextDraw.cpp).
  void DrawStaticText(const StaticText& text, const Matrix& m, const CxForm& cx);
  void DrawField(const TextFieldState& field, const Matrix& m, const CxForm& cx);
  void DrawFieldText(const TextFieldState& field, const Matrix& m, const CxForm& cx);
  void DrawFieldBox(const TextFieldState& field, const Matrix& m, const CxForm& cx);
  // em: the glyph's em square in its own units.
  void DrawGlyph(const Shape& glyph, double em, const Matrix& m, Rgba color);
  void FillRect(const Rect& r, const Matrix& m, Rgba color);
  void TextExtent(const Rect& bounds, const Matrix& m, DeviceBox& box);
  void FieldExtent(const TextFieldState& field, const Matrix& m, DeviceBox& box);
  // Draws an object into a fresh layer, then combines it with the target.
  void DrawBlended(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  // Draws a filtered or cached object into its own picture (kept between
  // frames while nothing under it changes), filters it, combines it.
  void DrawFiltered(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  // The object's scroll rectangle and opaque background around its content.
  void DrawFramed(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  void DrawBody(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  // Coverage of a rectangle (twips, under m) as the next mask layer.
  const raster::ClipMask* BuildRectMask(const Rect& r, const Matrix& m);
  // The object's own bounds in twips; false when it has none.
  bool LocalBounds(const DisplayObject& obj, Rect& out, int level);
  // Device pixels the object's filters reach past it.
  int FilterReach(const DisplayObject& obj) const;
  // A digest of everything under the object that its picture depends on.
  std::uint64_t Signature(const DisplayObject& obj, int level) const;
  // Draws a mask object into the next free layer, within the current clip.
  const raster::ClipMask* BuildMask(const DisplayObject& obj, const Matrix& m);
  // Opens the next mask layer over a device box and draws its coverage.
  const raster::ClipMask* OpenMask(const DeviceBox& box, const std::function<void()>& draw);
  // Grows `box` by the device extent of an object; false when unbounded.
  void Extent(const DisplayObject& obj, const Matrix& m, DeviceBox& box, int level);
  void ShapeBox(const ShapeGeometry& g, const Matrix& m, DeviceBox& box);
  // Extent without the object's own filters.
  void ContentExtent(const DisplayObject& obj, const Matrix& m, DeviceBox& box, int level);
  // Adds a rectangle's device box, grown by pad pixels, to box.
  static void GrowBox(const Matrix& m, double xMin, double yMin, double xMax, double yMax, double pad,
                      DeviceBox& box);
  const ShapeGeometry& Geometry(const Shape& shape);
  // Both set `changed` when the object or anything under it changed.
  raster::IntRect Track(const DisplayObject& obj, int depth, const Matrix& m, const CxForm& cx, bool shown,
                        int level, bool& changed);
  raster::IntRect TrackChildren(const Clip& clip, Memo& memo, const Matrix& m, const CxForm& cx, bool shown,
                                int level, bool& changed);
  // The root's still bottom run, after tracking.
  void FindStill(const Stage& stage);
  // Makes the backdrop for the still run; false when it cannot be had.
  bool BuildBackdrop(const Stage& stage, int w, int h, const Matrix& toDevice, bool antialias,
                     raster::Rgba background);
  void AddDamage(const raster::IntRect& r);

  // Whether one more canvas-sized layer may open; ends the frame if not.
  bool MayOpenLayer();
  // Ends the frame's drawing for good.
  void Stop(Limit l) {
    if (!limitHit_) limitHit_ = l;
  }
  bool Stopped() const { return limitHit_.has_value(); }
  bool ChargePixels(std::uint64_t n);

  std::unordered_map<const Shape*, ShapeGeometry> cache_;
  MorphCache morphs_;
  const Movie* movie_ = nullptr;  // during Draw: the dictionary bitmap fills name
  const Stage* stage_ = nullptr;  // during Draw
  Matrix toDevice_;
  raster::Canvas* canvas_ = nullptr;
  bool aa_ = true;
  bool maskMode_ = false;  // drawing a mask: shapes only give coverage
  std::vector<std::unique_ptr<MaskLayer>> masks_;  // reused frame to frame
  std::size_t masksInUse_ = 0;
  std::vector<std::unique_ptr<BlendLayer>> layers_;  // reused frame to frame
  std::size_t layersInUse_ = 0;
  bool inLayer_ = false;  // drawing into a blend layer, not the host canvas
  std::size_t budget_ = 0;  // shape edges left to draw this frame
  raster::DrawBudget work_;  // rasterizer work left this frame
  std::optional<Limit> limitHit_;
  std::unordered_map<std::uint64_t, Memo> memo_;  // by display object id
  int trackPad_ = 0;  // while tracking: filter reach of the objects around
  filters::Scale scale_;  // device pixels per stage pixel
  filters::Work filterWork_;
  // A filtered picture kept between frames.
  struct CachedPicture {
    filters::Image image;
    int dx = 0, dy = 0;  // its first pixel, from the object's snapped origin
    bool whole = false;  // nothing cut off at the canvas edge: it may move
    Matrix linear;       // the object's device matrix without translation
    double tx = 0, ty = 0;
    CxForm cx;
    std::uint64_t signature = 0;
    filters::Scale scale;
    bool aa = true;
    int canvasW = 0, canvasH = 0;
    std::uint32_t used = 0;  // the frame that last drew it
  };
  std::unordered_map<std::uint64_t, CachedPicture> pictures_;  // by display object id
  std::uint64_t picturePixels_ = 0;
  std::uint32_t frame_ = 0;
  FilterStats filterStats_;
  std::uint32_t pass_ = 0;
  std::size_t seenThisPass_ = 0;
  raster::IntRect bounds_;  // the device, while tracking
  std::vector<raster::IntRect>* region_ = nullptr;

  // The still run: the ids of the root's bottom objects unchanged for
  // stillPasses_ passes, through the depth of the last of them.
  std::uint32_t stillPasses_ = 0;
  std::vector<std::uint64_t> still_;
  int stillThrough_ = 0;
  struct Backdrop {
    std::vector<std::uint32_t> pixels;  // width x height, opaque
    int width = 0, height = 0;
    const Stage* stage = nullptr;
    Matrix toDevice;
    bool antialias = true;
    std::uint32_t background = 0;  // 0xAARRGGBB
    std::vector<std::uint64_t> ids;  // the still run it holds
    int through = 0;
  } backdrop_;
  std::uint32_t builtPass_ = 0;  // the pass the backdrop was last made in
  // While drawing: only the root's objects at depths in (rootAbove_, rootThrough_].
  const Clip* root_ = nullptr;
  int rootAbove_ = std::numeric_limits<int>::min(), rootThrough_ = std::numeric_limits<int>::max();
};

// Merges boxes into at most `most` rectangles covering them all, joining
// those whose union costs little more than they do apart.
void MergeRegion(std::vector<raster::IntRect>& region, std::size_t most);

// Stage-to-viewport transform for a scale mode (0 show all, 1 no border,
// 2 exact fit, 3 no scale), in twips to pixels.
Matrix ViewportMatrix(const Rect& stage, int viewportW, int viewportH, int scaleMode);

}  // namespace swf
