#include "swf/display/Drawing.h"

#include <algorithm>

#include "swf/Limits.h"

namespace swf {

using Segment = ShapeGeometry::Segment;

void Drawing::BeginFill(std::optional<FillStyle> fill) {
  CloseSubpath();
  fillOpen_ = false;
  if (!fill) return;
  if (fill->surface && (surfaces_.empty() || surfaces_.back() != fill->surface)) surfaces_.push_back(fill->surface);
  fills_.push_back(std::move(*fill));
  ++styles_;
  ShapeGeometry::Group g;
  g.fills.push_back({&fills_.back(), {}});
  geometry_.groups.push_back(std::move(g));
  fillOpen_ = true;
  startX_ = x_;
  startY_ = y_;
}

void Drawing::SetLine(std::optional<LineStyle> line) {
  if (!line) {
    line_ = nullptr;
    return;
  }
  lines_.push_back(std::move(*line));
  ++styles_;
  line_ = &lines_.back();
}

void Drawing::SetLineFill(const FillStyle& fill) {
  if (!line_) return;
  // A style already used keeps its paint; edges from here on take the new one.
  LineStyle l = *line_;
  l.fill = fill;
  SetLine(std::move(l));
}

void Drawing::MoveTo(double x, double y) {
  CloseSubpath();
  x_ = startX_ = x;
  y_ = startY_ = y;
}

bool Drawing::LineTo(double x, double y) {
  bool ok = Add({false, static_cast<float>(x_), static_cast<float>(y_), 0, 0, static_cast<float>(x),
                 static_cast<float>(y)});
  x_ = x;
  y_ = y;
  return ok;
}

bool Drawing::CurveTo(double cx, double cy, double x, double y) {
  bool ok = Add({true, static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(cx),
                 static_cast<float>(cy), static_cast<float>(x), static_cast<float>(y)});
  x_ = x;
  y_ = y;
  return ok;
}

void Drawing::Clear() { *this = Drawing(); }

std::uint32_t Drawing::SurfaceRevision() const {
  std::uint32_t sum = 0;
  for (const auto& s : surfaces_) sum += s->revision;
  return sum;
}

ShapeGeometry::LinePart* Drawing::CurrentLinePart() {
  if (!line_) return nullptr;
  auto& groups = geometry_.groups;
  // Lines go over the fill open while they are drawn; once it is closed,
  // into a group of their own above it.
  if (groups.empty() || (!groups.back().fills.empty() && !fillOpen_)) groups.emplace_back();
  auto& lines = groups.back().lines;
  if (lines.empty() || lines.back().style != line_) lines.push_back({line_, {}});
  return &lines.back();
}

bool Drawing::Add(const Segment& s, bool closing) {
  if (!fillOpen_ && !line_) return true;
  closedStale_ = true;
  // A loop still closes when full, so the fill stays whole.
  if (edges_ >= limits::kMaxDrawnEdges && !closing) return false;
  if (fillOpen_) {
    geometry_.groups.back().fills.front().segments.push_back(s);
    ++edges_;
  }
  if (ShapeGeometry::LinePart* part = CurrentLinePart()) {
    part->segments.push_back(s);
    ++edges_;
    const LineStyle& ls = *line_;
    geometry_.maxLineWidth = std::max(geometry_.maxLineWidth, static_cast<float>(ls.width));
    const double tip = ls.join == 2 ? std::max(1.5, ls.miterLimit) : 1.5;
    geometry_.maxLineReach = std::max(geometry_.maxLineReach, static_cast<float>(ls.width / 2.0 * tip));
  }
  geometry_.Include(s);
  return true;
}

void Drawing::CloseSubpath() {
  if (!fillOpen_ || (x_ == startX_ && y_ == startY_)) return;
  Add({false, static_cast<float>(x_), static_cast<float>(y_), 0, 0, static_cast<float>(startX_),
       static_cast<float>(startY_)},
      true);
}

const ShapeGeometry& Drawing::Geometry() const {
  if (!fillOpen_ || (x_ == startX_ && y_ == startY_)) return geometry_;
  if (closedStale_) {
    // A copy closed as EndFill would close it; the styles it points at stay shared.
    Drawing copy;
    copy.geometry_ = geometry_;
    copy.line_ = line_;
    copy.fillOpen_ = true;
    copy.x_ = x_, copy.y_ = y_, copy.startX_ = startX_, copy.startY_ = startY_;
    copy.CloseSubpath();
    closed_ = std::move(copy.geometry_);
    closedStale_ = false;
  }
  return closed_;
}

}  // namespace swf
