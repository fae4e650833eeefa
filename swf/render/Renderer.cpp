/*
 * Renders a stage's display tree onto a raster canvas and works out, between frames, which device
 * rectangles changed. Draw and DrawClipTo reset the per-frame budgets in DrawTree, then recurse
 * through DrawClip, DrawObject and DrawBody down to DrawShape. Masks, blend modes, filters and
 * scroll rectangles each point canvas_ at an offscreen layer for a nested draw, then clip with it
 * or composite it back. TrackChanges walks the same tree without drawing, compares each object's
 * device box and state with its memo from the previous pass to collect damage, and finds a run of
 * long-unchanged bottom children that DrawFrame paints once into a cached backdrop. Filtered
 * pictures are cached per object and dropped in any frame whose draw does not meet them.
 */
#include "swf/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "swf/display/ClipGeometry.h"
#include "swf/display/Drawing.h"
#include "swf/render/BitmapFill.h"

namespace swf {

namespace {

using Segment = ShapeGeometry::Segment;


// Device values far outside any canvas are pinned so they stay finite floats.
float Pin(double v) {
  // NaN is the only value unequal to itself. Clamp would pass a NaN through unchanged, so it
  // becomes 0 first. For example, 3e9 pins to 1e7.
  if (!(v == v)) return 0;
  return static_cast<float>(std::clamp(v, -1e7, 1e7));
}

// Applies the affine matrix as x' = a·x + c·y + tx and y' = b·x + d·y + ty. With a = d = 0.05 and
// no offset, the twip point (200, 40) maps to device (10, 2).
raster::Point Map(const Matrix& m, float x, float y) {
  return {Pin(m.a * x + m.c * y + m.tx), Pin(m.b * x + m.d * y + m.ty)};
}

raster::Rgba ToRaster(Rgba c) { return {c.r, c.g, c.b, c.a}; }

// Every entry is pinned, so a NaN or huge matrix term cannot reach the rasterizer as a non-finite
// float.
raster::Affine ToAffine(const Matrix& m) {
  return {Pin(m.a), Pin(m.b), Pin(m.c), Pin(m.d), Pin(m.tx), Pin(m.ty)};
}

// A new subpath starts only where a segment's mapped start differs from the previous segment's
// mapped end, so connected edges stay one contour. The test compares device floats after mapping,
// so two twip points that land on the same device point also join.
void AppendPath(raster::Path& path, const std::vector<Segment>& segs, const Matrix& m) {
  bool have = false;
  raster::Point last{};
  for (const Segment& s : segs) {
    raster::Point p0 = Map(m, s.x0, s.y0);
    if (!have || p0.x != last.x || p0.y != last.y) path.MoveTo(p0);
    raster::Point p1 = Map(m, s.x1, s.y1);
    if (s.curve) path.QuadTo(Map(m, s.cx, s.cy), p1);
    else path.LineTo(p1);
    last = p1;
    have = true;
  }
}

// A paint for a solid or gradient fill style; false for any other.
bool MakePaint(const FillStyle& f, const Matrix& m, const CxForm& cx, raster::Paint& p) {
  // A solid colour needs only the colour transform. Its matrix is not used.
  if (f.type == FillStyle::Solid) {
    p.kind = raster::Paint::Kind::Solid;
    p.color = ToRaster(cx.Apply(f.color));
    return true;
  }
  // Bitmap styles and gradients with no records yield no paint here, and the caller skips the
  // fill. FillPaint handles bitmaps before calling this.
  if (!f.IsGradient() || f.gradient.records.empty()) return false;
  p.kind = f.type == FillStyle::Linear ? raster::Paint::Kind::Linear
           : f.type == FillStyle::Radial ? raster::Paint::Kind::Radial
                                         : raster::Paint::Kind::Focal;
  // Repeated or backward ratios are kept as given: the table (Paint) lays
  // them out.
  for (const GradientRecord& r : f.gradient.records) p.stops.push_back({r.ratio, ToRaster(cx.Apply(r.color))});
  // The fill's own matrix is applied first, then the object matrix, taking gradient space straight
  // to device pixels.
  p.gradientToDevice = ToAffine(m * f.matrix);
  // Spread code 1 reflects, 2 repeats, and every other value pads.
  p.spread = f.gradient.spread == 1   ? raster::Spread::Reflect
             : f.gradient.spread == 2 ? raster::Spread::Repeat
                                      : raster::Spread::Pad;
  // Only code 1 selects linear-RGB interpolation. Every other value interpolates in plain RGB.
  p.interpolation = f.gradient.interpolation == 1 ? raster::Interpolation::LinearRgb
                                                  : raster::Interpolation::Rgb;
  // The focal point is clamped into [-1, 1], so the focal gradient never gets a point at or beyond
  // its edge from bad data.
  p.focal = static_cast<float>(std::clamp(f.gradient.focal, -1.0, 1.0));
  return true;
}

}  // namespace

// Maps stage twips to viewport pixels, with the stage centred in the viewport. Case 1 takes the
// larger fit factor so the stage covers the viewport and is cropped. Case 2 fits each axis on its
// own. Case 3 keeps 1:1. Any other mode takes the smaller factor so the whole stage fits.
Matrix ViewportMatrix(const Rect& stage, int viewportW, int viewportH, int scaleMode) {
  // The stage counts whole pixels, as its size does to scripts: a window of
  // that size shows the movie unscaled, a fraction of a pixel left over on
  // the right and bottom.
  const double w = std::floor((static_cast<double>(stage.xMax) - stage.xMin) / 20.0);
  const double h = std::floor((static_cast<double>(stage.yMax) - stage.yMin) / 20.0);
  double sx = 1, sy = 1;
  // A zero or negative stage size keeps scale 1 instead of dividing by zero.
  if (w > 0 && h > 0) {
    double fx = viewportW / w, fy = viewportH / h;
    switch (scaleMode) {
      case 1: sx = sy = std::max(fx, fy); break;
      case 2: sx = fx; sy = fy; break;
      case 3: sx = sy = 1; break;
      default: sx = sy = std::min(fx, fy); break;
    }
  }
  // Example: a stage of 0..11000 by 0..8000 twips is 550 by 400 px. In a 1100 by 600 viewport, fx
  // = 2 and fy = 1.5, and the default mode picks 1.5. That gives a = d = 0.075, tx = (1100 − 825)
  // / 2 = 137.5 and ty = 0.
  Matrix m;
  m.a = sx / 20;
  m.d = sy / 20;
  // Subtracting xMin·a moves the stage's own top-left corner, which need not be at 0, onto the
  // centred offset.
  m.tx = (viewportW - w * sx) / 2 - stage.xMin * m.a;
  m.ty = (viewportH - h * sy) / 2 - stage.yMin * m.d;
  return m;
}

// Geometry is keyed by the shape's address and built on the first request. Later calls for that
// address return the stored geometry without rebuilding.
const ShapeGeometry& Renderer::Geometry(const Shape& shape) {
  auto it = cache_.find(&shape);
  if (it == cache_.end()) it = cache_.emplace(&shape, BuildGeometry(shape)).first;
  return it->second;
}

// The root holder's matrix and colour transform sit beneath toDevice. An invisible root still
// resets the frame state in DrawTree but draws nothing.
void Renderer::Draw(const Stage& stage, raster::Canvas& canvas, const Matrix& toDevice, bool antialias) {
  const DisplayObject& holder = *stage.Root().holder;
  DrawTree(stage, holder.visible ? &stage.Root() : nullptr, canvas, toDevice, toDevice * holder.matrix, holder.cxform,
           antialias);
}

// The clip is drawn with toDevice as its whole matrix, so its own placement on the stage is not
// applied.
void Renderer::DrawClipTo(const Stage& stage, const Clip& clip, raster::Canvas& canvas, const Matrix& toDevice,
                          const CxForm& cx, bool antialias) {
  DrawTree(stage, &clip, canvas, toDevice, toDevice, cx, antialias);
}

// Every budget, layer count and stop reason is reset before drawing, so nothing from the previous
// call limits this one. frame_ advances so that cached pictures not met during this draw can be
// dropped at the end.
void Renderer::DrawTree(const Stage& stage, const Clip* clip, raster::Canvas& canvas, const Matrix& toDevice,
                        const Matrix& m,
                        const CxForm& cx, bool antialias) {
  canvas_ = &canvas;
  movie_ = &stage.GetMovie();
  aa_ = antialias;
  budget_ = limits::kMaxShapeEdgesPerFrame;
  work_ = {limits::kMaxRasterEdgesPerFrame, limits::kMaxPixelsPerFrame};
  limitHit_.reset();
  masksInUse_ = 0;
  layersInUse_ = 0;
  inLayer_ = false;
  // scale_ is device pixels per stage pixel along each axis: each matrix column's length times 20,
  // because toDevice maps twips. For example, a = 0.05 gives 1. Filter reach is measured in these
  // units.
  scale_ = {std::hypot(toDevice.a, toDevice.b) * 20, std::hypot(toDevice.c, toDevice.d) * 20};
  filterWork_ = {limits::kMaxBlurWorkPerFrame};
  filterStats_ = {};
  ++frame_;
  // The host's canvas gets its clip and budget back however drawing ends.
  struct Restore {
    raster::Canvas& canvas;
    const raster::ClipMask* clip;
    raster::DrawBudget* budget;
    Renderer& r;
    ~Restore() {
      r.stage_ = nullptr;
      canvas.SetClip(clip);
      canvas.SetBudget(budget);
      r.canvas_ = nullptr;
      r.movie_ = nullptr;
      r.maskMode_ = false;
    }
  } restore{canvas, canvas.Clip(), canvas.Budget(), *this};
  canvas.SetBudget(&work_);
  stage_ = &stage;
  toDevice_ = toDevice;
  if (clip) DrawClip(*clip, m, cx);
  // Exhaustion recorded by the canvas becomes the frame's limit reason only if nothing set one
  // earlier, so the first cause is the one reported.
  if (!limitHit_ && work_.edgesOut) limitHit_ = Limit::DrawEdges;
  if (!limitHit_ && work_.pixelsOut) limitHit_ = Limit::DrawPixels;
  filterStats_.workCut = filterWork_.cut;
  // Pictures of objects not met this frame are gone or hidden.
  std::erase_if(pictures_, [this](auto& e) {
    if (e.second.used == frame_) return false;
    picturePixels_ -= e.second.image.px.size();
    return true;
  });
}

// Charges the layer about to open, plus every mask and blend layer in use, at full canvas size.
// Example: on an 800 by 600 canvas with two masks open, open = 3 and pixels = 1,440,000. Exceeding
// either limit stops the frame with Limit::Layers.
bool Renderer::MayOpenLayer() {
  const std::size_t open = masksInUse_ + layersInUse_ + 1;
  const std::uint64_t pixels = static_cast<std::uint64_t>(canvas_->Width()) * canvas_->Height() * open;
  if (open > limits::kMaxOpenLayers || pixels > limits::kMaxLayerPixels) {
    Stop(Limit::Layers);
    return false;
  }
  return true;
}

// A request larger than what remains takes nothing and marks the pixel budget out. Callers then
// skip that piece of work, and DrawTree later reports the limit.
bool Renderer::ChargePixels(std::uint64_t n) {
  if (n > work_.pixels) {
    work_.pixelsOut = true;
    return false;
  }
  work_.pixels -= n;
  return true;
}

Matrix Renderer::ChildMatrix(const Matrix& parent, const Matrix& local) const {
  Matrix m = parent * local;
  const Matrix& v = toDevice_;
  if (v.b != 0 || v.c != 0 || v.a == 0 || v.d == 0) return m;
  m.tx = v.a * std::round((m.tx - v.tx) / v.a) + v.tx;
  m.ty = v.d * std::round((m.ty - v.ty) / v.d) + v.ty;
  return m;
}

void Renderer::DrawClip(const Clip& clip, const Matrix& m, const CxForm& cx) {
  // Masks open at this level: each clips the depths up to its clip depth,
  // and a mask inside another's range is drawn through it, so the stack
  // holds intersections and only its top applies.
  struct Open {
    int until;
    const raster::ClipMask* clip;
    std::size_t layersBefore;  // mask layers in use before this one opened
  };
  // outer is the clip that was in force when this level began. It is restored after the loop, and
  // whenever no mask of this level is open.
  const raster::ClipMask* outer = canvas_->Clip();
  // Every mask layer opened at this level is released at the end, whether or not its range closed
  // in the loop.
  const std::size_t layersBefore = masksInUse_;
  std::vector<Open> open;
  // What scripts drew lies under the children.
  if (clip.drawing && !clip.drawing->Empty()) DrawShape(DrawnShape(), clip.drawing->Geometry(), m, cx);
  for (const auto& [depth, obj] : clip.displayList) {
    if (Stopped() || work_.Exhausted()) break;
    // Popping relies on depths arriving in increasing order. Once the current depth passes a
    // mask's clip depth, that mask, and any inner one ending sooner, is finished.
    while (!open.empty() && depth > open.back().until) {
      // A closed mask's layer is free again for the next one.
      masksInUse_ = open.back().layersBefore;
      open.pop_back();
    }
    // The clip is set before the skip checks, so every child that does draw runs under the
    // innermost open mask.
    canvas_->SetClip(open.empty() ? outer : open.back().clip);
    if (!obj.character) continue;
    // While drawing over a backdrop, root children at or below rootAbove_ are already painted into
    // it, and those above rootThrough_ are left out. BuildBackdrop and DrawFrame set these bounds.
    if (&clip == root_ && (depth <= rootAbove_ || depth > rootThrough_)) continue;
    Matrix om = ChildMatrix(m, obj.matrix);
    // Inside a mask a mask layer cuts nothing: its shape adds to the mask.
    if (obj.clipDepth && maskMode_) {
      DrawObject(obj, om, cx * obj.cxform);
      continue;
    }
    if (obj.clipDepth) {
      // The mask itself is never shown; inside another mask's range it ends
      // no later than that one.
      int until = obj.clipDepth;
      // For example, an outer mask open until depth 10 and an inner one asking for 15 both close
      // after depth 10.
      if (!open.empty()) until = std::min(until, open.back().until);
      // Masks built while this mask is drawn take later layer slots. Remembering the count from
      // before lets the pop release this layer and theirs together.
      const std::size_t before = masksInUse_;
      const raster::ClipMask* mask = BuildMask(obj, om);
      // A refused mask ends this level's drawing, because the depths it covers cannot be clipped.
      if (!mask) break;
      open.push_back({until, mask, before});
      continue;
    }
    if (!obj.visible) continue;
    if (obj.clip && obj.clip->masking && !maskMode_) continue;  // a script mask shows only through its user
    if (obj.clip && obj.clip->maskedBy) {
      DrawScriptMasked(obj, om, cx * obj.cxform);
      continue;
    }
    DrawObject(obj, om, cx * obj.cxform);
  }
  canvas_->SetClip(outer);
  masksInUse_ = layersBefore;
}

const Shape& Renderer::DrawnShape() {
  static const Shape shape;  // drawn fills are even-odd
  return shape;
}

// Falls back to an unmasked draw when the mask clip is gone, has no holder or character, or no
// longer names this clip as the one it masks. Both sides must agree on the pairing.
void Renderer::DrawScriptMasked(const DisplayObject& obj, const Matrix& om, const CxForm& cx) {
  const Clip* mask = stage_ ? stage_->ClipBySerial(obj.clip->maskedBy) : nullptr;
  if (!mask || !mask->holder || !mask->holder->character || mask->masking != obj.clip->serial)
    return DrawObject(obj, om, cx);
  const raster::ClipMask* outer = canvas_->Clip();
  const std::size_t before = masksInUse_;
  // The mask is drawn where it stands on the stage, whatever its parent.
  const raster::ClipMask* clip = BuildMask(*mask->holder, toDevice_ * ConcatenatedMatrix(*mask));
  // A refused mask draws nothing of the masked object.
  if (!clip) return;
  canvas_->SetClip(clip);
  DrawObject(obj, om, cx);
  canvas_->SetClip(outer);
  masksInUse_ = before;
}

// Filters or bitmap caching take precedence, and DrawFiltered applies the blend mode itself when
// compositing. Blend modes above 1 come next. Inside a mask both are skipped, because only
// coverage matters there.
void Renderer::DrawObject(const DisplayObject& obj, const Matrix& om, const CxForm& ocx) {
  if (!maskMode_ && (!obj.filters.empty() || obj.cacheAsBitmap)) return DrawFiltered(obj, om, ocx);
  if (obj.blendMode > 1 && !maskMode_) return DrawBlended(obj, om, ocx);
  DrawObjectContent(obj, om, ocx);
}

void Renderer::DrawObjectContent(const DisplayObject& obj, const Matrix& om, const CxForm& ocx) {
  // Any non-zero background alpha frames the object. DrawFramed then paints the background fully
  // opaque.
  if (obj.scrollRect || (obj.opaqueBackground && obj.opaqueBackground->a)) return DrawFramed(obj, om, ocx);
  DrawBody(obj, om, ocx);
}

void Renderer::DrawBody(const DisplayObject& obj, const Matrix& om, const CxForm& ocx) {
  if (obj.surface) {
    // The surface is charged at its full pixel count. A refused charge skips the surface.
    if (ChargePixels(static_cast<std::uint64_t>(obj.surface->width) * obj.surface->height))
      PaintSurface(*canvas_, *obj.surface, om * Matrix{20, 0, 0, 20, 0, 0}, ocx, obj.smoothing, aa_);
    return;
  }
  if (obj.clip && obj.clip->field) return DrawField(*obj.clip->field, om, ocx);
  if (obj.clip) return DrawClip(*obj.clip, om, ocx);
  if (obj.character->kind == Character::Kind::Text) return DrawStaticText(*obj.character->text, om, ocx);
  const Shape* shape = nullptr;
  const ShapeGeometry* g = nullptr;
  if (ShapeOf(obj, shape, g)) DrawShape(*shape, *g, om, ocx);
}

// The returned pointers point into the renderer's geometry cache or morph cache, not into the
// character. A morph is resolved at the object's current ratio.
bool Renderer::ShapeOf(const DisplayObject& obj, const Shape*& shape, const ShapeGeometry*& g) {
  const Character& c = *obj.character;
  if (c.kind == Character::Kind::Shape && c.shape) {
    shape = c.shape.get();
    g = &Geometry(*shape);
    return true;
  }
  if (c.kind == Character::Kind::Morph && c.morph) {
    const MorphCache::Entry& e = morphs_.At(*c.morph, obj.ratio);
    shape = &e.shape;
    g = &e.geometry;
    return true;
  }
  return false;
}

bool Renderer::FillPaint(const FillStyle& f, const Matrix& m, const CxForm& cx, raster::Paint& p) const {
  // Bitmap fills need the movie's images, so outside a draw, when movie_ is null, they yield no
  // paint.
  if (f.IsBitmap()) return movie_ && MakeBitmapPaint(f, m, cx, *movie_, p);
  // The reference player blends gradient entries only at its aliased quality.
  p.blendEntries = !aa_;
  return MakePaint(f, m, cx, p);
}

// Filtered objects are grown by the filter reach on every side. An empty content box leaves box
// untouched, and an empty box (x0 ≥ x1) is replaced rather than joined.
void Renderer::Extent(const DisplayObject& obj, const Matrix& m, DeviceBox& box, int level) {
  if (obj.filters.empty()) return ContentExtent(obj, m, box, level);
  DeviceBox own;
  ContentExtent(obj, m, own, level);
  if (own.x0 >= own.x1) return;
  const int r = FilterReach(obj);
  own = {own.x0 - r, own.y0 - r, own.x1 + r, own.y1 + r};
  if (box.x0 >= box.x1) {
    box = own;
    return;
  }
  box = {std::min(box.x0, own.x0), std::min(box.y0, own.y0), std::max(box.x1, own.x1), std::max(box.y1, own.y1)};
}

int Renderer::FilterReach(const DisplayObject& obj) const {
  return obj.filters.empty() ? 0 : filters::ReachOf(obj.filters, scale_);
}

// A scroll rectangle alone decides the box. An opaque background adds its bounds and then falls
// through, so content reaching past them still counts.
void Renderer::ContentExtent(const DisplayObject& obj, const Matrix& m, DeviceBox& box, int level) {
  if (obj.scrollRect) {
    const Rect& r = *obj.scrollRect;
    // The box spans 0 to the rectangle's width and height, because its corner is moved to the
    // object's origin.
    return GrowBox(m, 0, 0, static_cast<double>(r.xMax) - r.xMin, static_cast<double>(r.yMax) - r.yMin, 1, box);
  }
  if (obj.opaqueBackground && obj.opaqueBackground->a) {
    Rect b;
    if (LocalBounds(obj, b, level)) GrowBox(m, b.xMin, b.yMin, b.xMax, b.yMax, 1, box);
  }
  if (obj.surface) return GrowBox(m, 0, 0, obj.surface->width * 20.0, obj.surface->height * 20.0, 1, box);
  if (obj.clip && obj.clip->field) return FieldExtent(*obj.clip->field, m, box);
  if (obj.character->kind == Character::Kind::Text)
    return TextExtent(obj.character->text->bounds, m, box);
  if (obj.clip) {
    // Nesting beyond the stage limit adds nothing, matching the limit the other walks use.
    if (level > Stage::kMaxNesting) return;
    if (obj.clip->drawing) ShapeBox(obj.clip->drawing->Geometry(), m, box);
    for (const auto& [depth, child] : obj.clip->displayList)
      if (child.character) Extent(child, ChildMatrix(m, child.matrix), box, level + 1);
    return;
  }
  const Shape* shape = nullptr;
  const ShapeGeometry* geometry = nullptr;
  if (!ShapeOf(obj, shape, geometry)) return;
  ShapeBox(*geometry, m, box);
}

void Renderer::ShapeBox(const ShapeGeometry& g, const Matrix& m, DeviceBox& box) {
  if (g.empty) return;
  // Half a line (scaled or not, and a miter tip) plus a pixel of antialiasing;
  // a line stretched with its shape reaches as far as the greatest stretch.
  double scale = (std::hypot((m.a + m.d) / 2, (m.b - m.c) / 2) + std::hypot((m.a - m.d) / 2, (m.b + m.c) / 2)) * 20;
  // Example: at scale 1, a widest line of 40 twips and a smaller reach gives max(120, reach) / 20
  // · 1 + 2 = 8 px. A scale below 1 never shrinks the pad.
  double pad = std::max(g.maxLineWidth * 3.0, static_cast<double>(g.maxLineReach)) / 20.0 * std::max(scale, 1.0) + 2;
  GrowBox(m, g.minX, g.minY, g.maxX, g.maxY, pad, box);
}

// The four transformed corners give the device bounds, which are padded and rounded outward to
// whole pixels. An empty box takes the result as it is, and a non-empty one is widened to include
// it.
void Renderer::GrowBox(const Matrix& m, double xMin, double yMin, double xMax, double yMax, double pad,
                       DeviceBox& box) {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (double x : {xMin, xMax})
    for (double y : {yMin, yMax}) {
      double dx = m.a * x + m.c * y + m.tx, dy = m.b * x + m.d * y + m.ty;
      minX = std::min(minX, dx);
      maxX = std::max(maxX, dx);
      minY = std::min(minY, dy);
      maxY = std::max(maxY, dy);
    }
  // NaN pins to 0 and huge values to ±1e9, so the int conversion stays in range.
  auto pin = [](double v) { return v == v ? static_cast<int>(std::clamp(v, -1e9, 1e9)) : 0; };
  int x0 = pin(std::floor(minX - pad)), y0 = pin(std::floor(minY - pad));
  int x1 = pin(std::ceil(maxX + pad)), y1 = pin(std::ceil(maxY + pad));
  if (box.x0 >= box.x1) {
    box = {x0, y0, x1, y1};
  } else {
    box.x0 = std::min(box.x0, x0);
    box.y0 = std::min(box.y0, y0);
    box.x1 = std::max(box.x1, x1);
    box.y1 = std::max(box.y1, y1);
  }
}

// The object's extent bounds the mask's area before it is drawn. An identity colour transform is
// used, because only coverage matters for the mask.
const raster::ClipMask* Renderer::BuildMask(const DisplayObject& obj, const Matrix& m) {
  DeviceBox box;
  Extent(obj, m, box, 0);
  return OpenMask(box, [&] { DrawObject(obj, m, CxForm{}); });
}

const raster::ClipMask* Renderer::BuildRectMask(const Rect& r, const Matrix& m) {
  DeviceBox box;
  GrowBox(m, r.xMin, r.yMin, r.xMax, r.yMax, 1, box);
  return OpenMask(box, [&] { FillRect(r, m, Rgba{255, 255, 255, 255}); });
}

// Mask layers are pooled by index and sized to the full canvas, so a pixel's offset is the same as
// on the canvas. Returns nullptr when the layer or pixel budget refuses. Callers reset masksInUse_
// to their saved count either way.
const raster::ClipMask* Renderer::OpenMask(const DeviceBox& box, const std::function<void()>& draw) {
  if (!MayOpenLayer()) return nullptr;
  // The pool grows only when every existing layer is in use.
  if (masksInUse_ == masks_.size()) masks_.push_back(std::make_unique<MaskLayer>());
  MaskLayer& layer = *masks_[masksInUse_++];
  const int w = canvas_->Width(), h = canvas_->Height();
  const std::size_t size = static_cast<std::size_t>(w) * h;
  if (layer.pixels.size() != size) layer.pixels.assign(size, 0);

  const raster::ClipMask* parent = canvas_->Clip();
  // The area is trimmed to the canvas and to the parent clip, so a nested mask covers no more than
  // the mask around it.
  int x0 = std::max(box.x0, 0), y0 = std::max(box.y0, 0);
  int x1 = std::min(box.x1, w), y1 = std::min(box.y1, h);
  if (parent) {
    x0 = std::max(x0, parent->x0);
    y0 = std::max(y0, parent->y0);
    x1 = std::min(x1, parent->x1);
    y1 = std::min(y1, parent->y1);
  }
  // x1 and y1 are kept no smaller than x0 and y0, so an area that misses becomes a zero-size clip
  // instead of an inverted one.
  layer.clip = {layer.pixels.data(), w, x0, y0, std::max(x0, x1), std::max(y0, y1)};
  // An empty area returns a clip that shows nothing, with no pixels charged and nothing drawn.
  if (x0 >= x1 || y0 >= y1) return &layer.clip;
  if (!ChargePixels(static_cast<std::uint64_t>(x1 - x0) * (y1 - y0))) return nullptr;
  // Through a window only its part is made; nothing reads the rest.
  raster::IntRect fresh{x0, y0, x1, y1};
  if (canvas_->Windowed()) fresh = fresh.Intersect(canvas_->Window());
  for (int y = fresh.y0; y < fresh.y1; ++y)
    std::fill_n(layer.pixels.data() + static_cast<std::size_t>(y) * w + fresh.x0, fresh.x1 - fresh.x0, 0u);

  // The mask canvas shares the parent clip, window and budget, so what lands in it is already the
  // intersection with the enclosing mask.
  raster::Canvas maskCanvas(layer.pixels.data(), w, h, w);
  if (canvas_->Windowed()) maskCanvas.SetWindow(canvas_->Window());
  maskCanvas.SetClip(parent);
  maskCanvas.SetBudget(&work_);
  raster::Canvas* saved = canvas_;
  // Canvas and mode are swapped only for the nested draw. Both are restored before returning, so
  // sibling objects draw normally.
  const bool savedMode = maskMode_;
  canvas_ = &maskCanvas;
  maskMode_ = true;
  draw();
  canvas_ = saved;
  maskMode_ = savedMode;
  return &layer.clip;
}

// Codes 0, 1 and 2, and any value above 14, composite normally.
static raster::BlendMode ToRasterBlend(std::uint8_t mode) {
  using B = raster::BlendMode;
  switch (mode) {
    case 3: return B::Multiply;
    case 4: return B::Screen;
    case 5: return B::Lighten;
    case 6: return B::Darken;
    case 7: return B::Difference;
    case 8: return B::Add;
    case 9: return B::Subtract;
    case 10: return B::Invert;
    case 11: return B::Alpha;
    case 12: return B::Erase;
    case 13: return B::Overlay;
    case 14: return B::HardLight;
    default: return B::Normal;  // layer, and unknown modes
  }
}

void Renderer::DrawBlended(const DisplayObject& obj, const Matrix& m, const CxForm& cx) {
  const raster::BlendMode mode = ToRasterBlend(obj.blendMode);
  // Alpha and erase act on an enclosing layer; straight on the stage
  // they have nothing to cut into and show nothing.
  if ((mode == raster::BlendMode::Alpha || mode == raster::BlendMode::Erase) && !inLayer_) return;
  DeviceBox box;
  // The object's extent, trimmed to the canvas and the current clip, bounds both the layer area
  // cleared and the area composited back.
  Extent(obj, m, box, 0);
  const int w = canvas_->Width(), h = canvas_->Height();
  const raster::ClipMask* clip = canvas_->Clip();
  int x0 = std::max(box.x0, 0), y0 = std::max(box.y0, 0);
  int x1 = std::min(box.x1, w), y1 = std::min(box.y1, h);
  if (clip) {
    x0 = std::max(x0, clip->x0);
    y0 = std::max(y0, clip->y0);
    x1 = std::min(x1, clip->x1);
    y1 = std::min(y1, clip->y1);
  }
  if (x0 >= x1 || y0 >= y1) return;
  // The layer check comes before the pixel charge, so a refused layer costs no pixels.
  if (!MayOpenLayer()) return;
  // Clearing and combining the layer both sweep its box.
  if (!ChargePixels(2 * static_cast<std::uint64_t>(x1 - x0) * (y1 - y0))) return;

  // Layers are pooled like mask layers and sized to the whole canvas, so the composite reads them
  // at canvas coordinates.
  if (layersInUse_ == layers_.size()) layers_.push_back(std::make_unique<BlendLayer>());
  BlendLayer& layer = *layers_[layersInUse_++];
  const std::size_t size = static_cast<std::size_t>(w) * h;
  if (layer.pixels.size() != size) layer.pixels.assign(size, 0);
  raster::IntRect fresh{x0, y0, x1, y1};
  if (canvas_->Windowed()) fresh = fresh.Intersect(canvas_->Window());
  for (int y = fresh.y0; y < fresh.y1; ++y)
    std::fill_n(layer.pixels.data() + static_cast<std::size_t>(y) * w + fresh.x0, fresh.x1 - fresh.x0, 0u);

  // The content is drawn unclipped; the target's clip applies when the
  // layer is combined, so mask edges are not counted twice.
  raster::Canvas layerCanvas(layer.pixels.data(), w, h, w);
  // The reference player's blend layers show finer edge steps than its
  // stage does.
  layerCanvas.SetFineCoverage(true);
  if (canvas_->Windowed()) layerCanvas.SetWindow(canvas_->Window());
  layerCanvas.SetBudget(&work_);
  raster::Canvas* saved = canvas_;
  const bool savedInLayer = inLayer_;
  canvas_ = &layerCanvas;
  inLayer_ = true;
  DrawObjectContent(obj, m, cx);
  canvas_ = saved;
  inLayer_ = savedInLayer;
  // The mode, together with the target's clip, applies only here. The layer slot is released
  // afterwards for the next sibling.
  canvas_->Composite(layer.pixels.data(), w, x0, y0, x1, y1, mode);
  --layersInUse_;
}

void Renderer::DrawFramed(const DisplayObject& obj, const Matrix& m, const CxForm& cx) {
  Rect frame;
  bool framed = false;
  Matrix inner = m;
  if (obj.scrollRect) {
    // The rectangle's corner moves to the object's origin; nothing outside shows.
    const Rect& r = *obj.scrollRect;
    // Rect is built as {xMin, xMax, yMin, yMax}. The frame runs from 0 to the scroll rectangle's
    // width and height.
    frame = {0, r.xMax - r.xMin, 0, r.yMax - r.yMin};
    framed = true;
    Matrix shift;
    shift.tx = -static_cast<double>(r.xMin);
    shift.ty = -static_cast<double>(r.yMin);
    // Content is shifted so the scroll rectangle's corner lands on the origin. The frame mask and
    // background use the unshifted matrix m, so they stay where the object stands.
    inner = m * shift;
  } else {
    framed = LocalBounds(obj, frame, 0);
  }
  const raster::ClipMask* outer = canvas_->Clip();
  const std::size_t masksBefore = masksInUse_;
  if (obj.scrollRect) {
    const raster::ClipMask* mask = BuildRectMask(frame, m);
    // A refused frame mask draws nothing, so content outside the rectangle never shows unclipped.
    if (!mask) return;
    canvas_->SetClip(mask);
  }
  if (framed && obj.opaqueBackground && obj.opaqueBackground->a) {
    Rgba c = *obj.opaqueBackground;
    c.a = 255;
    FillRect(frame, m, c);
  }
  DrawBody(obj, inner, cx);
  // The clip and mask count are restored even when no mask was opened, leaving siblings
  // unaffected.
  canvas_->SetClip(outer);
  masksInUse_ = masksBefore;
}

// Bounds are taken in the object's own space: children use the plain matrix product without
// snapping, and shape bounds exclude line padding. They are rounded outward to whole twips.
// Returns false when nothing adds a point.
bool Renderer::LocalBounds(const DisplayObject& obj, Rect& out, int level) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto add = [&](const Matrix& m, double a, double b, double c, double d) {
    for (double x : {a, c})
      for (double y : {b, d}) {
        const double px = m.a * x + m.c * y + m.tx, py = m.b * x + m.d * y + m.ty;
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
      }
  };
  std::function<void(const DisplayObject&, const Matrix&, int)> walk = [&](const DisplayObject& o, const Matrix& m,
                                                                         int lv) {
    if (!o.character || lv > Stage::kMaxNesting) return;
    if (o.clip && o.clip->field) {
      const Rect& r = o.clip->field->def->bounds;
      return add(m, r.xMin, r.yMin, r.xMax, r.yMax);
    }
    if (o.character->kind == Character::Kind::Text) {
      const Rect& r = o.character->text->bounds;
      return add(m, r.xMin, r.yMin, r.xMax, r.yMax);
    }
    if (o.clip) {
      for (const auto& [depth, child] : o.clip->displayList) walk(child, m * child.matrix, lv + 1);
      return;
    }
    const Shape* shape = nullptr;
    const ShapeGeometry* g = nullptr;
    if (ShapeOf(o, shape, g) && !g->empty) add(m, g->minX, g->minY, g->maxX, g->maxY);
  };
  walk(obj, Matrix{}, level);
  if (x0 > x1) return false;
  auto pin = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); };
  out = {pin(std::floor(x0)), pin(std::ceil(x1)), pin(std::floor(y0)), pin(std::ceil(y1))};
  return true;
}

std::uint32_t Renderer::Revision(const DisplayObject& obj) {
  // A change to the object itself, its bitmap surface or its script drawing changes this sum.
  return obj.revision + (obj.surface ? obj.surface->revision : 0) + (obj.clip ? DrawingRevision(*obj.clip) : 0);
}

std::uint32_t Renderer::DrawingRevision(const Clip& clip) {
  // Spread, so that clearing the drawing (one up, the fills' count gone)
  // cannot cancel out.
  return clip.drawing ? 0x9E3779B9u * clip.drawing->SurfaceRevision() : 0;
}

// Hashes the object's identity and state, and recursively each child's depth, matrix and colour
// transform. Matrix doubles are mixed by bit pattern, so 0 and −0 differ. Text-field clips and
// nesting past the limit stop the recursion. DrawFiltered compares it to decide whether a cached
// picture still matches.
std::uint64_t Renderer::Signature(const DisplayObject& obj, int level) const {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
    // Folding the high bits down after each multiply makes a change in one value affect the low
    // bits too.
    h ^= h >> 29;
  };
  auto mixd = [&mix](double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    mix(b);
  };
  mix(obj.id);
  mix(reinterpret_cast<std::uintptr_t>(obj.character));
  mix(Revision(obj));
  mix(obj.ratio);
  mix(obj.clipDepth);
  mix(obj.blendMode);
  mix(obj.visible);
  if (!obj.clip || obj.clip->field || level > Stage::kMaxNesting) return h;
  for (const auto& [depth, c] : obj.clip->displayList) {
    mix(static_cast<std::uint64_t>(depth));
    for (double v : {c.matrix.a, c.matrix.b, c.matrix.c, c.matrix.d, c.matrix.tx, c.matrix.ty}) mixd(v);
    for (int v : {c.cxform.rMul, c.cxform.gMul, c.cxform.bMul, c.cxform.aMul, c.cxform.rAdd, c.cxform.gAdd,
                  c.cxform.bAdd, c.cxform.aAdd})
      mix(static_cast<std::uint64_t>(v));
    mix(Signature(c, level + 1));
  }
  return h;
}

void Renderer::DrawFiltered(const DisplayObject& obj, const Matrix& m0, const CxForm& cx) {
  const raster::BlendMode mode = ToRasterBlend(obj.blendMode);
  if ((mode == raster::BlendMode::Alpha || mode == raster::BlendMode::Erase) && !inLayer_) return;
  // The picture sits on whole device pixels, as the original draws it.
  Matrix m = m0;
  // The translation is rounded to whole device pixels, with NaN mapped to 0 and large values
  // clamped, so the cached picture can be moved by whole pixels.
  m.tx = std::round(std::clamp(m.tx == m.tx ? m.tx : 0.0, -1e7, 1e7));
  m.ty = std::round(std::clamp(m.ty == m.ty ? m.ty : 0.0, -1e7, 1e7));
  const int w = canvas_->Width(), h = canvas_->Height();
  const int reach = FilterReach(obj);
  DeviceBox box;
  ContentExtent(obj, m, box, 0);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
  // out is everything the filter result can cover: the content box widened by the filter's reach
  // on each side.
  const raster::IntRect out{box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach};
  raster::IntRect target{0, 0, w, h};
  if (canvas_->Windowed()) target = target.Intersect(canvas_->Window());
  if (const raster::ClipMask* clip = canvas_->Clip()) target = target.Intersect({clip->x0, clip->y0, clip->x1, clip->y1});

  auto found = pictures_.find(obj.id);
  // A cached picture is marked as used even if nothing is drawn below, so an object moved out of
  // view keeps its picture for when it returns.
  if (found != pictures_.end()) found->second.used = frame_;
  if (out.Intersect(target).Empty()) return;
  // Everything of the result the canvas may show, and what reaches into it.
  const raster::IntRect area = out.Intersect({-reach, -reach, w + reach, h + reach});
  if (area.Empty()) return;
  // A whole picture holds the object's entire result and can be reused at any whole-pixel
  // position. A partial one matches only the same offset and canvas size.
  const bool whole = area == out;
  Matrix linear = m;
  linear.tx = linear.ty = 0;
  const std::uint64_t signature = Signature(obj, 0);

  const filters::Image* image = nullptr;
  int ox = 0, oy = 0;
  if (found != pictures_.end()) {
    const CachedPicture& c = found->second;
    const bool placed = c.whole ? true : c.tx == m.tx && c.ty == m.ty && c.canvasW == w && c.canvasH == h;
    if (placed && c.signature == signature && c.linear == linear && c.cx == cx && c.scale.x == scale_.x &&
        c.scale.y == scale_.y && c.aa == aa_) {
      image = &c.image;
      // The cached image keeps its offset from the rounded origin, so a whole picture follows the
      // object as it moves.
      ox = static_cast<int>(m.tx) + c.dx;
      oy = static_cast<int>(m.ty) + c.dy;
      ++filterStats_.reused;
    }
  }
  filters::Image fresh;
  if (!image) {
    if (!MayOpenLayer()) return;
    // Example: an area of 300 by 200 px charges 2 · 60,000 = 120,000 pixels.
    const std::uint64_t pixels = static_cast<std::uint64_t>(area.x1 - area.x0) * (area.y1 - area.y0);
    // Clearing, drawing into and combining the picture.
    if (!ChargePixels(2 * pixels)) return;
    fresh = {area.x1 - area.x0, area.y1 - area.y0, std::vector<std::uint32_t>(pixels, 0u)};
    raster::Canvas layer(fresh.px.data(), fresh.w, fresh.h, fresh.w);
    layer.SetBudget(&work_);
    Matrix shifted = m;
    shifted.tx -= area.x0;
    shifted.ty -= area.y0;
    raster::Canvas* saved = canvas_;
    const bool savedInLayer = inLayer_;
    canvas_ = &layer;
    inLayer_ = true;
    // Counting the picture as an open layer makes MayOpenLayer charge it for layers opened by
    // nested objects.
    ++layersInUse_;
    DrawObjectContent(obj, shifted, cx);
    --layersInUse_;
    canvas_ = saved;
    inLayer_ = savedInLayer;
    // Filters run on the finished content, in device pixels scaled by scale_, drawing on their own
    // work budget.
    filters::ApplyAll(obj.filters, scale_, fresh, filterWork_);
    ++filterStats_.drawn;
    ox = area.x0;
    oy = area.y0;
    image = &fresh;
    // Filtered objects inside may have added pictures since it was looked up.
    found = pictures_.find(obj.id);
    // Kept for the next frames unless drawing was cut short.
    const std::uint64_t held = found != pictures_.end() ? found->second.image.px.size() : 0;
    // A picture made under a stop or an exhausted budget may be incomplete, so it is not cached.
    // Neither is one that would push the cached total past its limit, and in those cases any older
    // picture for the object is dropped instead.
    if (!Stopped() && !work_.Exhausted() && picturePixels_ - held + pixels <= limits::kMaxCachedFilterPixels) {
      CachedPicture& c = pictures_[obj.id];
      picturePixels_ = picturePixels_ - held + pixels;
      c.image = std::move(fresh);
      // Offsets are stored relative to the rounded origin, matching how a reused picture is placed
      // above.
      c.dx = area.x0 - static_cast<int>(m.tx);
      c.dy = area.y0 - static_cast<int>(m.ty);
      c.whole = whole;
      c.linear = linear;
      c.tx = m.tx;
      c.ty = m.ty;
      c.cx = cx;
      c.signature = signature;
      c.scale = scale_;
      c.aa = aa_;
      c.canvasW = w;
      c.canvasH = h;
      c.used = frame_;
      image = &c.image;
    } else if (found != pictures_.end()) {
      picturePixels_ -= held;
      pictures_.erase(found);
    }
  }
  // Only the part inside the canvas, window and clip is composited, with the picture's origin
  // passed so its pixels line up.
  const raster::IntRect show = target.Intersect({ox, oy, ox + image->w, oy + image->h});
  if (show.Empty()) return;
  canvas_->Composite(image->px.data(), image->w, show.x0, show.y0, show.x1, show.y1, mode, ox, oy);
}

void Renderer::DrawShape(const Shape& shape, const ShapeGeometry& g, const Matrix& m, const CxForm& cx) {
  // Outside the window it draws nothing, but counts as drawn, so limits
  // end a windowed frame where they end a whole one.
  bool culled = false;
  // A shape outside the window is culled but still charged to the edge budget below, so a windowed
  // frame stops where a whole frame would.
  if (canvas_->Windowed()) {
    DeviceBox box;
    ShapeBox(g, m, box);
    culled = raster::IntRect{box.x0, box.y0, box.x1, box.y1}.Intersect(canvas_->Window()).Empty();
  }
  // The square root of the absolute determinant is the matrix's mean scale, used for lines that
  // scale on both axes.
  double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  // Fills are even-odd unless a DefineShape4 asks for the non-zero rule.
  raster::FillRule rule = shape.version >= 4 && (shape.flags4 & 0x04) ? raster::FillRule::NonZero
                                                                       : raster::FillRule::EvenOdd;
  // How far the matrix stretches a unit length at most and at least.
  struct {
    double most, least;
    bool anisotropic;
  } stretch;
  {
    // q + r and |q − r| are the matrix's greatest and least stretch. Example: a = 0.1, d = 0.05
    // and no skew give q = 0.075 and r = 0.025, so most = 0.1 and least = 0.05.
    const double q = std::hypot((m.a + m.d) / 2, (m.b - m.c) / 2), r = std::hypot((m.a - m.d) / 2, (m.b + m.c) / 2);
    stretch.most = q + r;
    stretch.least = std::fabs(q - r);
    // r ≈ 0 means a uniform scale with rotation, and q ≈ 0 the same mirrored. Neither counts as a
    // stretch.
    stretch.anisotropic = std::min(q, r) > 1e-6 * stretch.most;
  }
  std::vector<raster::Path> paths;
  std::vector<raster::Canvas::ShapeFill> fills;
  for (const auto& grp : g.groups) {
    // A group's fills go down together, so where two meet no seam shows.
    paths.clear();
    paths.reserve(grp.fills.size());
    fills.clear();
    for (const auto& part : grp.fills) {
      if (part.segments.empty()) continue;
      // The edge budget is spent before culling, so culled shapes stop the frame exactly where
      // drawn ones would.
      if (part.segments.size() > budget_) return Stop(Limit::DrawEdges);
      budget_ -= part.segments.size();
      if (culled) continue;
      raster::Paint paint;
      // Inside a mask every fill is white: only coverage matters, whatever the style.
      if (maskMode_) paint.color = {255, 255, 255, 255};
      else if (!FillPaint(*part.style, m, cx, paint)) continue;
      paths.emplace_back();
      AppendPath(paths.back(), part.segments, m);
      fills.push_back({&paths.back(), std::move(paint)});
    }
    // All of a group's fills go to the canvas in one call, even when the group is culled or has no
    // paints.
    canvas_->FillShape(fills, rule, aa_);
    // Lines give a mask no coverage: only fills cut it out.
    if (maskMode_) continue;
    for (const auto& part : grp.lines) {
      if (part.segments.empty()) continue;
      if (part.segments.size() > budget_) return Stop(Limit::DrawEdges);
      budget_ -= part.segments.size();
      if (culled) continue;
      const LineStyle& ls = *part.style;
      raster::Paint paint;
      if (maskMode_) {
        paint.color = {255, 255, 255, 255};
      } else if (ls.fill) {
        if (!FillPaint(*ls.fill, m, cx, paint)) continue;
      } else {
        paint.color = ToRaster(cx.Apply(ls.color));
      }
      raster::Stroke st;
      // A line that keeps its width along one axis still scales with the
      // other; with both flags it keeps its width.
      double widthScale = scale * 20;
      if (ls.noHScale && ls.noVScale) widthScale = 1.0;
      else if (ls.noHScale) widthScale = std::hypot(m.c, m.d) * 20;
      else if (ls.noVScale) widthScale = std::hypot(m.a, m.b) * 20;
      st.width = Pin(ls.width / 20.0 * widthScale);
      auto cap = [](std::uint8_t c) {
        return c == 1 ? raster::Cap::None : c == 2 ? raster::Cap::Square : raster::Cap::Round;
      };
      st.startCap = cap(ls.startCap);
      st.endCap = cap(ls.endCap);
      st.join = ls.join == 1 ? raster::Join::Bevel : ls.join == 2 ? raster::Join::Miter : raster::Join::Round;
      // A miter limit below 1 is raised to 1.
      st.miterLimit = static_cast<float>(std::max(1.0, ls.miterLimit));
      raster::Path path;
      // Under a stretch or skew a line is stroked in the shape's own space
      // (scaled up by the longest stretch) and stretched with the shape.
      // A line that scales does so unless it would be thinner than
      // a pixel somewhere (then it is drawn as before, at least a hairline);
      // one that keeps its width keeps it where the matrix stretches least
      // and widens with the stretch elsewhere, unless it is a pixel or less.
      double spaceWidth = 0;  // in the shape's twips; 0: stroked on the device
      if (stretch.anisotropic) {
        // A scaling line is stroked in shape space only if it stays at least a device pixel wide
        // where the matrix stretches least. A line that keeps its width must be over one pixel (20
        // twips), and it is sized so its narrowest device width is its nominal width.
        if (!ls.noHScale && !ls.noVScale && ls.width * stretch.least >= 1.0) spaceWidth = ls.width;
        else if (ls.noHScale && ls.noVScale && ls.width > 20 && stretch.least > 0) spaceWidth = ls.width / 20.0 / stretch.least;
      }
      if (spaceWidth > 0) {
        const double k = stretch.most;
        // The path is scaled uniformly by the greatest stretch. back then divides that out along
        // the shape's matrix, so the stroke is stretched and skewed with the shape without getting
        // thinner than the shape-space width.
        AppendPath(path, part.segments, Matrix{k, 0, 0, k, 0, 0});
        st.width = Pin(spaceWidth * k);
        const raster::Affine back{Pin(m.a / k), Pin(m.b / k), Pin(m.c / k), Pin(m.d / k), Pin(m.tx), Pin(m.ty)};
        canvas_->StrokePath(path, st, paint, aa_, back);
        continue;
      }
      AppendPath(path, part.segments, m);
      canvas_->StrokePath(path, st, paint, aa_);
    }
  }
}

void Renderer::AddDamage(const raster::IntRect& r) {
  // Boxes grow by the accumulated filter reach and are trimmed to the viewport. Whatever lies
  // wholly outside is dropped.
  if (r.Empty()) return;
  // Under a filter a change shows as far as the filter reaches.
  const raster::IntRect grown{r.x0 - trackPad_, r.y0 - trackPad_, r.x1 + trackPad_, r.y1 + trackPad_};
  const raster::IntRect in = grown.Intersect(bounds_);
  if (!in.Empty()) region_->push_back(in);
}

// Compares an object's device box and state with its memo from the last pass. When they differ,
// both the old and new boxes become damage. Returns the box for the parent's union and sets
// changed when this object or anything inside it changed.
raster::IntRect Renderer::Track(const DisplayObject& obj, int depth, const Matrix& m, const CxForm& cx, bool shown,
                                int level, bool& changed) {
  Memo& memo = memo_[obj.id];  // element references survive rehashing
  const bool fresh = memo.seen == 0;
  // seenThisPass_ counts each object once, so TrackChanges can tell whether any memo went
  // unvisited.
  if (memo.seen != pass_) ++seenThisPass_;
  memo.seen = pass_;
  raster::IntRect box;
  const bool visible = shown && obj.visible;
  bool below = false;
  if (obj.clip && !obj.clip->field) {
    if (level <= Stage::kMaxNesting) {
      const int saved = trackPad_;
      // Filters on enclosing clips add up, because a child's change spreads through each one. The
      // sum is capped at four times the largest single reach.
      trackPad_ = std::min(trackPad_ + FilterReach(obj), 4 * limits::kMaxFilterReach);
      Matrix inner = m;
      if (obj.scrollRect) {
        Matrix shift;
        shift.tx = -static_cast<double>(obj.scrollRect->xMin);
        shift.ty = -static_cast<double>(obj.scrollRect->yMin);
        inner = m * shift;
      }
      // A mask's children are tracked as shown, because their shapes decide what shows below them
      // even though the mask itself is never drawn.
      box = TrackChildren(*obj.clip, memo, inner, cx, visible || obj.clipDepth, level + 1, below);
      trackPad_ = saved;
      // Filters, a scroll rectangle or a background decide the box themselves.
      if (!obj.filters.empty() || obj.scrollRect || obj.opaqueBackground) {
        DeviceBox b;
        Extent(obj, m, b, level);
        box = {b.x0, b.y0, b.x1, b.y1};
      }
    }
  } else if (obj.character) {
    DeviceBox b;
    Extent(obj, m, b, level);
    box = {b.x0, b.y0, b.x1, b.y1};
  }
  // A mask shows nothing itself but decides what shows under it.
  if (!obj.clipDepth && !visible) box = {};
  const bool same = !fresh && memo.box == box && memo.matrix == m && memo.cxform == cx &&
                    memo.character == obj.character && memo.depth == depth && memo.revision == Revision(obj) &&
                    memo.ratio == obj.ratio && memo.clipDepth == obj.clipDepth && memo.blendMode == obj.blendMode &&
                    memo.visible == obj.visible;
  if (!same) {
    // Both boxes count: the old one uncovers what was there, and the new one shows the object.
    AddDamage(memo.box);
    AddDamage(box);
  }
  // A change inside the object marks it as changed even when its own box and state stayed the
  // same, so FindStill sees the change.
  if (!same || below) {
    memo.changed = pass_;
    changed = true;
  }
  memo.box = box;
  memo.matrix = m;
  memo.cxform = cx;
  memo.character = obj.character;
  memo.depth = depth;
  memo.revision = Revision(obj);
  memo.ratio = obj.ratio;
  memo.clipDepth = obj.clipDepth;
  memo.blendMode = obj.blendMode;
  memo.visible = obj.visible;
  return box;
}

// The box is the union of the script drawing's box and every child's tracked box. The memo's child
// list is replaced with the ids met this pass.
raster::IntRect Renderer::TrackChildren(const Clip& clip, Memo& memo, const Matrix& m, const CxForm& cx, bool shown,
                                        int level, bool& changed) {
  raster::IntRect box;
  if (clip.drawing && !clip.drawing->Empty()) {
    DeviceBox b;
    ShapeBox(clip.drawing->Geometry(), m, b);
    box = {b.x0, b.y0, b.x1, b.y1};
  }
  std::vector<std::uint64_t> ids;
  ids.reserve(clip.displayList.size());
  for (const auto& [depth, child] : clip.displayList) {
    if (!child.character) continue;
    ids.push_back(child.id);
    box = box.Union(Track(child, depth, ChildMatrix(m, child.matrix), cx * child.cxform, shown, level, changed));
  }
  // Children gone since the last pass leave their old boxes behind.
  for (std::uint64_t id : memo.children) {
    auto it = memo_.find(id);
    if (it != memo_.end() && it->second.seen != pass_) {
      AddDamage(it->second.box);
      changed = true;
    }
  }
  memo.children = std::move(ids);
  return box;
}

void Renderer::TrackChanges(const Stage& stage, const Matrix& toDevice, int width, int height,
                            std::vector<raster::IntRect>& region) {
  // When the pass counter wraps to 0, every memo is dropped and the pass restarts at 1, so 0
  // always means never seen.
  if (++pass_ == 0) {  // wrapped: start over, everything counts as new
    memo_.clear();
    pass_ = 1;
  }
  seenThisPass_ = 0;
  trackPad_ = 0;
  scale_ = {std::hypot(toDevice.a, toDevice.b) * 20, std::hypot(toDevice.c, toDevice.d) * 20};
  toDevice_ = toDevice;
  bounds_ = {0, 0, width, height};
  region_ = &region;
  const DisplayObject& holder = *stage.Root().holder;
  Memo& memo = memo_[holder.id];
  const bool fresh = memo.seen == 0;
  memo.seen = pass_;
  ++seenThisPass_;
  const Matrix m = toDevice * holder.matrix;
  bool changed = false;
  const raster::IntRect box = TrackChildren(stage.Root(), memo, m, holder.cxform, holder.visible, 1, changed);
  // The root holder has no Track call, so its own matrix, colour transform, visibility and
  // revisions are checked here.
  if (fresh || memo.matrix != m || memo.cxform != holder.cxform || memo.visible != holder.visible ||
      memo.revision != holder.revision + DrawingRevision(stage.Root())) {
    AddDamage(memo.box);
    AddDamage(box);
  }
  memo.box = box;
  memo.matrix = m;
  memo.cxform = holder.cxform;
  memo.visible = holder.visible;
  memo.revision = holder.revision + DrawingRevision(stage.Root());
  // What was not met is gone; its boxes were counted by its parent.
  if (memo_.size() > seenThisPass_) std::erase_if(memo_, [this](const auto& e) { return e.second.seen != pass_; });
  region_ = nullptr;
  FindStill(stage);
}

void Renderer::FindStill(const Stage& stage) {
  still_.clear();
  stillThrough_ = 0;
  // A stillPasses_ of 0 turns the backdrop off: no run is found, and DrawFrame always draws in
  // full.
  if (!stillPasses_) return;
  // Up to the first object that changed lately; a mask ends the run too,
  // as what it clips may lie above it.
  for (const auto& [depth, child] : stage.Root().displayList) {
    if (!child.character) continue;
    if (child.clipDepth) break;
    auto it = memo_.find(child.id);
    // Example: with stillPasses_ = 3 and pass_ = 10, a child changed at pass 8 ends the run, since
    // 10 − 8 = 2 < 3.
    if (it == memo_.end() || pass_ - it->second.changed < stillPasses_) break;
    still_.push_back(child.id);
    stillThrough_ = depth;
  }
}

namespace {

// Packs the colour as ARGB, so DrawFrame can compare the background with one integer test.
std::uint32_t Packed(raster::Rgba c) {
  return static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
         static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

}  // namespace

bool Renderer::BuildBackdrop(const Stage& stage, int w, int h, const Matrix& toDevice, bool antialias,
                             raster::Rgba background) {
  backdrop_.ids.clear();
  const std::size_t size = static_cast<std::size_t>(w) * h;
  // A size past the layer limit, or an allocation failure, leaves no backdrop. The caller then
  // draws the frame in full.
  if (w <= 0 || h <= 0 || size > limits::kMaxLayerPixels) return false;
  try {
    backdrop_.pixels.resize(size);
  } catch (const std::bad_alloc&) {
    backdrop_ = {};
    return false;
  }
  raster::Canvas c(backdrop_.pixels.data(), w, h, w);
  c.Clear(background);
  // Only root children from the bottom through the still run's last depth are drawn into the
  // backdrop.
  rootAbove_ = std::numeric_limits<int>::min();
  rootThrough_ = stillThrough_;
  Draw(stage, c, toDevice, antialias);
  // The pass is recorded even when the build fails, so the next try waits stillPasses_ passes.
  builtPass_ = pass_;
  if (limitHit_) return false;  // part drawn: of no use
  backdrop_.width = w;
  backdrop_.height = h;
  backdrop_.stage = &stage;
  backdrop_.toDevice = toDevice;
  backdrop_.antialias = antialias;
  backdrop_.background = Packed(background);
  backdrop_.ids = still_;
  backdrop_.through = stillThrough_;
  return true;
}

void Renderer::DrawFrame(const Stage* stage, raster::Canvas& canvas, const Matrix& toDevice, bool antialias,
                         raster::Rgba background) {
  // Its destructor restores the root bounds to draw everything, so later Draw calls outside a
  // frame are not cut.
  struct Reset {
    Renderer& r;
    ~Reset() {
      r.root_ = nullptr;
      r.rootAbove_ = std::numeric_limits<int>::min();
      r.rootThrough_ = std::numeric_limits<int>::max();
    }
  } reset{*this};
  const int w = canvas.Width(), h = canvas.Height();
  bool kept = false;
  if (stage && stillPasses_ && !still_.empty()) {
    root_ = &stage->Root();
    const Backdrop& b = backdrop_;
    kept = b.stage == stage && b.width == w && b.height == h && b.toDevice == toDevice && b.antialias == antialias &&
           b.background == Packed(background) && b.ids == still_ && b.through == stillThrough_;
    // Made again at most once every few passes, so a run that keeps
    // changing costs no more than drawing it.
    if (!kept && (!builtPass_ || pass_ - builtPass_ >= stillPasses_ || pass_ < builtPass_))
      kept = BuildBackdrop(*stage, w, h, toDevice, antialias, background);
  }
  if (!kept) {
    canvas.Clear(background);
    if (stage) Draw(*stage, canvas, toDevice, antialias);
    return;
  }
  raster::IntRect r{0, 0, w, h};
  if (canvas.Windowed()) r = r.Intersect(canvas.Window());
  for (int y = r.y0; y < r.y1; ++y)
    std::copy_n(backdrop_.pixels.data() + static_cast<std::size_t>(y) * w + r.x0, r.x1 - r.x0, canvas.Row(y) + r.x0);
  // The final draw skips every root child already in the backdrop and paints everything above it.
  rootAbove_ = backdrop_.through;
  rootThrough_ = std::numeric_limits<int>::max();
  Draw(*stage, canvas, toDevice, antialias);
}

// Joins overlapping or free-to-join boxes, then merges the cheapest pairs until at most `most`
// boxes remain. The result is written back over region.
void MergeRegion(std::vector<raster::IntRect>& region, std::size_t most) {
  // Joining two boxes costs the area their union adds.
  auto cost = [](const raster::IntRect& a, const raster::IntRect& b) {
    // The cost is the area the union adds beyond what the two boxes cover. Example: [0,10)×[0,10)
    // and [10,20)×[0,10) give 200 − 100 − 100 + 0 = 0, so they join for free.
    return a.Union(b).Area() - a.Area() - b.Area() + a.Intersect(b).Area();
  };
  std::vector<raster::IntRect> out;
  // Adds a box, first joining it with every box it overlaps or costs nothing to join.
  auto absorb = [&](raster::IntRect r) {
    for (bool merged = true; merged;) {
      merged = false;
      for (std::size_t i = 0; i < out.size(); ++i) {
        // After a join, the scan starts over, because the grown box may now overlap boxes it
        // passed.
        if (!out[i].Intersect(r).Empty() || cost(out[i], r) <= 0) {
          r = r.Union(out[i]);
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
          merged = true;
          break;
        }
      }
    }
    out.push_back(r);
  };
  for (const raster::IntRect& r : region) {
    if (r.Empty()) continue;
    absorb(r);
    // Each forced join goes back through absorb, so the new union also swallows any box it now
    // overlaps.
    while (out.size() > most) {
      std::size_t bi = 0, bj = 1;
      long long best = -1;
      for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = i + 1; j < out.size(); ++j) {
          const long long c = cost(out[i], out[j]);
          if (best < 0 || c < best) {
            best = c;
            bi = i;
            bj = j;
          }
        }
      const raster::IntRect u = out[bi].Union(out[bj]);
      // bj is always greater than bi, so it is erased first and bi stays a valid index.
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(bi));
      absorb(u);
    }
  }
  region = std::move(out);
}

}  // namespace swf
