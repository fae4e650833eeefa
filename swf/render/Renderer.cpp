#include "swf/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace swf {

namespace {

using Segment = ShapeGeometry::Segment;


// Device values far outside any canvas are pinned so they stay finite floats.
float Pin(double v) {
  if (!(v == v)) return 0;
  return static_cast<float>(std::clamp(v, -1e7, 1e7));
}

raster::Point Map(const Matrix& m, float x, float y) {
  return {Pin(m.a * x + m.c * y + m.tx), Pin(m.b * x + m.d * y + m.ty)};
}

raster::Rgba ToRaster(Rgba c) { return {c.r, c.g, c.b, c.a}; }

raster::Affine ToAffine(const Matrix& m) {
  return {Pin(m.a), Pin(m.b), Pin(m.c), Pin(m.d), Pin(m.tx), Pin(m.ty)};
}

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

// A paint for a fill style; false when the style cannot be drawn yet (bitmaps).
bool MakePaint(const FillStyle& f, const Matrix& m, const CxForm& cx, raster::Paint& p) {
  if (f.type == FillStyle::Solid) {
    p.kind = raster::Paint::Kind::Solid;
    p.color = ToRaster(cx.Apply(f.color));
    return true;
  }
  if (!f.IsGradient() || f.gradient.records.empty()) return false;
  p.kind = f.type == FillStyle::Linear ? raster::Paint::Kind::Linear
           : f.type == FillStyle::Radial ? raster::Paint::Kind::Radial
                                         : raster::Paint::Kind::Focal;
  std::uint8_t prev = 0;
  for (const GradientRecord& r : f.gradient.records) {
    // Ratios must ascend; a smaller one is raised to its predecessor.
    std::uint8_t ratio = std::max(r.ratio, prev);
    prev = ratio;
    p.stops.push_back({ratio, ToRaster(cx.Apply(r.color))});
  }
  p.gradientToDevice = ToAffine(m * f.matrix);
  p.spread = f.gradient.spread == 1   ? raster::Spread::Reflect
             : f.gradient.spread == 2 ? raster::Spread::Repeat
                                      : raster::Spread::Pad;
  p.interpolation = f.gradient.interpolation == 1 ? raster::Interpolation::LinearRgb
                                                  : raster::Interpolation::Rgb;
  p.focal = static_cast<float>(std::clamp(f.gradient.focal, -1.0, 1.0));
  return true;
}

}  // namespace

Matrix ViewportMatrix(const Rect& stage, int viewportW, int viewportH, int scaleMode) {
  double w = (static_cast<double>(stage.xMax) - stage.xMin) / 20.0;
  double h = (static_cast<double>(stage.yMax) - stage.yMin) / 20.0;
  double sx = 1, sy = 1;
  if (w > 0 && h > 0) {
    double fx = viewportW / w, fy = viewportH / h;
    switch (scaleMode) {
      case 1: sx = sy = std::max(fx, fy); break;
      case 2: sx = fx; sy = fy; break;
      case 3: sx = sy = 1; break;
      default: sx = sy = std::min(fx, fy); break;
    }
  }
  Matrix m;
  m.a = sx / 20;
  m.d = sy / 20;
  m.tx = (viewportW - w * sx) / 2 - stage.xMin * m.a;
  m.ty = (viewportH - h * sy) / 2 - stage.yMin * m.d;
  return m;
}

const ShapeGeometry& Renderer::Geometry(const Shape& shape) {
  auto it = cache_.find(&shape);
  if (it == cache_.end()) it = cache_.emplace(&shape, BuildGeometry(shape)).first;
  return it->second;
}

void Renderer::Draw(const Stage& stage, raster::Canvas& canvas, const Matrix& toDevice, bool antialias) {
  canvas_ = &canvas;
  movie_ = &stage.GetMovie();
  aa_ = antialias;
  budget_ = limits::kMaxShapeEdgesPerFrame;
  work_ = {limits::kMaxRasterEdgesPerFrame, limits::kMaxPixelsPerFrame};
  limitHit_.reset();
  masksInUse_ = 0;
  layersInUse_ = 0;
  inLayer_ = false;
  // The host's canvas gets its clip and budget back however drawing ends.
  struct Restore {
    raster::Canvas& canvas;
    const raster::ClipMask* clip;
    raster::DrawBudget* budget;
    Renderer& r;
    ~Restore() {
      canvas.SetClip(clip);
      canvas.SetBudget(budget);
      r.canvas_ = nullptr;
      r.maskMode_ = false;
    }
  } restore{canvas, canvas.Clip(), canvas.Budget(), *this};
  canvas.SetBudget(&work_);
  const Clip& root = stage.Root();
  const DisplayObject& holder = *root.holder;
  if (holder.visible) DrawClip(root, toDevice * holder.matrix, holder.cxform);
  if (!limitHit_ && work_.edgesOut) limitHit_ = Limit::DrawEdges;
  if (!limitHit_ && work_.pixelsOut) limitHit_ = Limit::DrawPixels;
}

bool Renderer::MayOpenLayer() {
  const std::size_t open = masksInUse_ + layersInUse_ + 1;
  const std::uint64_t pixels = static_cast<std::uint64_t>(canvas_->Width()) * canvas_->Height() * open;
  if (open > limits::kMaxOpenLayers || pixels > limits::kMaxLayerPixels) {
    Stop(Limit::Layers);
    return false;
  }
  return true;
}

bool Renderer::ChargePixels(std::uint64_t n) {
  if (n > work_.pixels) {
    work_.pixelsOut = true;
    return false;
  }
  work_.pixels -= n;
  return true;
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
  const raster::ClipMask* outer = canvas_->Clip();
  const std::size_t layersBefore = masksInUse_;
  std::vector<Open> open;
  for (const auto& [depth, obj] : clip.displayList) {
    if (Stopped() || work_.Exhausted()) break;
    while (!open.empty() && depth > open.back().until) {
      // A closed mask's layer is free again for the next one.
      masksInUse_ = open.back().layersBefore;
      open.pop_back();
    }
    canvas_->SetClip(open.empty() ? outer : open.back().clip);
    if (!obj.character) continue;
    Matrix om = m * obj.matrix;
    if (obj.clipDepth) {
      // The mask itself is never shown; inside another mask's range it ends
      // no later than that one.
      int until = obj.clipDepth;
      if (!open.empty()) until = std::min(until, open.back().until);
      const std::size_t before = masksInUse_;
      const raster::ClipMask* mask = BuildMask(obj, om);
      if (!mask) break;
      open.push_back({until, mask, before});
      continue;
    }
    if (!obj.visible) continue;
    DrawObject(obj, om, cx * obj.cxform);
  }
  canvas_->SetClip(outer);
  masksInUse_ = layersBefore;
}

void Renderer::DrawObject(const DisplayObject& obj, const Matrix& om, const CxForm& ocx) {
  if (obj.blendMode > 1 && !maskMode_) return DrawBlended(obj, om, ocx);
  DrawObjectContent(obj, om, ocx);
}

void Renderer::DrawObjectContent(const DisplayObject& obj, const Matrix& om, const CxForm& ocx) {
  if (obj.clip && obj.clip->field) DrawField(*obj.clip->field, om, ocx);
  else if (obj.clip) DrawClip(*obj.clip, om, ocx);
  else if (obj.character->kind == Character::Kind::Shape) DrawShape(*obj.character->shape, om, ocx);
  else if (obj.character->kind == Character::Kind::Text) DrawStaticText(*obj.character->text, om, ocx);
}

void Renderer::Extent(const DisplayObject& obj, const Matrix& m, DeviceBox& box, int level) {
  if (obj.clip && obj.clip->field) return TextExtent(obj.clip->field->def->bounds, m, box);
  if (obj.character->kind == Character::Kind::Text)
    return TextExtent(obj.character->text->bounds, m, box);
  if (obj.clip) {
    if (level > Stage::kMaxNesting) return;
    for (const auto& [depth, child] : obj.clip->displayList)
      if (child.character) Extent(child, m * child.matrix, box, level + 1);
    return;
  }
  if (obj.character->kind != Character::Kind::Shape) return;
  const ShapeGeometry& g = Geometry(*obj.character->shape);
  if (g.empty) return;
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (float x : {g.minX, g.maxX})
    for (float y : {g.minY, g.maxY}) {
      double dx = m.a * x + m.c * y + m.tx, dy = m.b * x + m.d * y + m.ty;
      minX = std::min(minX, dx);
      maxX = std::max(maxX, dx);
      minY = std::min(minY, dy);
      maxY = std::max(maxY, dy);
    }
  // Half a line (scaled or not, and a miter tip) plus a pixel of antialiasing.
  double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c)) * 20;
  double pad = g.maxLineWidth / 20.0 * std::max(scale, 1.0) * 3 + 2;
  auto pin = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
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

const raster::ClipMask* Renderer::BuildMask(const DisplayObject& obj, const Matrix& m) {
  if (!MayOpenLayer()) return nullptr;
  if (masksInUse_ == masks_.size()) masks_.push_back(std::make_unique<MaskLayer>());
  MaskLayer& layer = *masks_[masksInUse_++];
  const int w = canvas_->Width(), h = canvas_->Height();
  const std::size_t size = static_cast<std::size_t>(w) * h;
  if (layer.pixels.size() != size) layer.pixels.assign(size, 0);

  DeviceBox box;
  Extent(obj, m, box, 0);
  const raster::ClipMask* parent = canvas_->Clip();
  int x0 = std::max(box.x0, 0), y0 = std::max(box.y0, 0);
  int x1 = std::min(box.x1, w), y1 = std::min(box.y1, h);
  if (parent) {
    x0 = std::max(x0, parent->x0);
    y0 = std::max(y0, parent->y0);
    x1 = std::min(x1, parent->x1);
    y1 = std::min(y1, parent->y1);
  }
  layer.clip = {layer.pixels.data(), w, x0, y0, std::max(x0, x1), std::max(y0, y1)};
  if (x0 >= x1 || y0 >= y1) return &layer.clip;
  if (!ChargePixels(static_cast<std::uint64_t>(x1 - x0) * (y1 - y0))) return nullptr;
  for (int y = y0; y < y1; ++y) std::fill_n(layer.pixels.data() + static_cast<std::size_t>(y) * w + x0, x1 - x0, 0u);

  raster::Canvas maskCanvas(layer.pixels.data(), w, h, w);
  maskCanvas.SetClip(parent);
  maskCanvas.SetBudget(&work_);
  raster::Canvas* saved = canvas_;
  const bool savedMode = maskMode_;
  canvas_ = &maskCanvas;
  maskMode_ = true;
  DrawObject(obj, m, CxForm{});
  canvas_ = saved;
  maskMode_ = savedMode;
  return &layer.clip;
}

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
  if (!MayOpenLayer()) return;
  // Clearing and combining the layer both sweep its box.
  if (!ChargePixels(2 * static_cast<std::uint64_t>(x1 - x0) * (y1 - y0))) return;

  if (layersInUse_ == layers_.size()) layers_.push_back(std::make_unique<BlendLayer>());
  BlendLayer& layer = *layers_[layersInUse_++];
  const std::size_t size = static_cast<std::size_t>(w) * h;
  if (layer.pixels.size() != size) layer.pixels.assign(size, 0);
  for (int y = y0; y < y1; ++y) std::fill_n(layer.pixels.data() + static_cast<std::size_t>(y) * w + x0, x1 - x0, 0u);

  // The content is drawn unclipped; the target's clip applies when the
  // layer is combined, so mask edges are not counted twice.
  raster::Canvas layerCanvas(layer.pixels.data(), w, h, w);
  layerCanvas.SetBudget(&work_);
  raster::Canvas* saved = canvas_;
  const bool savedInLayer = inLayer_;
  canvas_ = &layerCanvas;
  inLayer_ = true;
  DrawObjectContent(obj, m, cx);
  canvas_ = saved;
  inLayer_ = savedInLayer;
  canvas_->Composite(layer.pixels.data(), w, x0, y0, x1, y1, mode);
  --layersInUse_;
}

void Renderer::DrawShape(const Shape& shape, const Matrix& m, const CxForm& cx) {
  const ShapeGeometry& g = Geometry(shape);
  double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  // Fills are even-odd unless a DefineShape4 asks for the non-zero rule.
  raster::FillRule rule = shape.version >= 4 && (shape.flags4 & 0x04) ? raster::FillRule::NonZero
                                                                       : raster::FillRule::EvenOdd;
  for (const auto& grp : g.groups) {
    for (const auto& part : grp.fills) {
      if (part.segments.empty()) continue;
      if (part.segments.size() > budget_) return Stop(Limit::DrawEdges);
      budget_ -= part.segments.size();
      raster::Paint paint;
      if (maskMode_) paint.color = {255, 255, 255, 255};
      else if (!MakePaint(*part.style, m, cx, paint)) continue;
      raster::Path path;
      AppendPath(path, part.segments, m);
      canvas_->Fill(path, paint, rule, aa_);
    }
    for (const auto& part : grp.lines) {
      if (part.segments.empty()) continue;
      if (part.segments.size() > budget_) return Stop(Limit::DrawEdges);
      budget_ -= part.segments.size();
      const LineStyle& ls = *part.style;
      raster::Paint paint;
      if (maskMode_) {
        paint.color = {255, 255, 255, 255};
      } else if (ls.fill) {
        if (!MakePaint(*ls.fill, m, cx, paint)) continue;
      } else {
        paint.color = ToRaster(cx.Apply(ls.color));
      }
      raster::Stroke st;
      double widthScale = (ls.noHScale || ls.noVScale) ? 1.0 : scale * 20;
      st.width = Pin(ls.width / 20.0 * widthScale);
      auto cap = [](std::uint8_t c) {
        return c == 1 ? raster::Cap::None : c == 2 ? raster::Cap::Square : raster::Cap::Round;
      };
      st.startCap = cap(ls.startCap);
      st.endCap = cap(ls.endCap);
      st.join = ls.join == 1 ? raster::Join::Bevel : ls.join == 2 ? raster::Join::Miter : raster::Join::Round;
      st.miterLimit = static_cast<float>(std::max(1.0, ls.miterLimit));
      raster::Path path;
      AppendPath(path, part.segments, m);
      canvas_->StrokePath(path, st, paint, aa_);
    }
  }
}

}  // namespace swf
