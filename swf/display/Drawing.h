#pragma once
// What a clip's script draws (beginFill, lineStyle, lineTo, ...): edges
// grouped by style in the order they were drawn, in the clip's twips. It
// shows below the clip's children. A fill's loops close with a straight
// edge, stroked with the line of the moment.
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "swf/display/BitmapSurface.h"
#include "swf/format/Types.h"
#include "swf/render/Geometry.h"

namespace swf {

class Drawing {
 public:
  // Closes an open fill first; nullopt draws no fill until the next one.
  void BeginFill(std::optional<FillStyle> fill);
  void EndFill() { BeginFill(std::nullopt); }
  // nullopt: later edges are not stroked.
  void SetLine(std::optional<LineStyle> line);
  // Paints the current line with a fill (a gradient) instead of its colour.
  void SetLineFill(const FillStyle& fill);
  void MoveTo(double x, double y);
  // False when the edge was dropped: the drawing is full.
  bool LineTo(double x, double y);
  bool CurveTo(double cx, double cy, double x, double y);
  void Clear();

  // An open fill shows closed, as if ended now.
  const ShapeGeometry& Geometry() const;
  std::size_t Edges() const { return edges_; }
  bool Empty() const { return geometry_.empty; }
  // Changes to the script bitmaps its fills show, for redraws.
  std::uint32_t SurfaceRevision() const;
  // Bytes held, for the script heap's count.
  std::size_t Bytes() const { return edges_ * sizeof(ShapeGeometry::Segment) * 2 + styles_ * 256; }

 private:
  bool Add(const ShapeGeometry::Segment& s, bool closing = false);
  void CloseSubpath();
  ShapeGeometry::LinePart* CurrentLinePart();

  ShapeGeometry geometry_;
  // geometry_ with the open fill closed, made when asked for.
  mutable ShapeGeometry closed_;
  mutable bool closedStale_ = true;
  // Styles live here at fixed addresses; the geometry's parts point at them.
  std::deque<FillStyle> fills_;
  std::deque<LineStyle> lines_;
  const LineStyle* line_ = nullptr;
  bool fillOpen_ = false;  // the last group's fill takes new edges
  double x_ = 0, y_ = 0;            // the pen
  double startX_ = 0, startY_ = 0;  // where the fill's current loop began
  std::size_t edges_ = 0, styles_ = 0;
  std::vector<std::shared_ptr<const BitmapSurface>> surfaces_;  // those the fills show
};

}  // namespace swf
