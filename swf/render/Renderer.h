#pragma once
// Draws the display list through the rasterizer.
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "swf/display/Stage.h"
#include "swf/render/Geometry.h"
#include "swf/raster/Raster.h"

namespace swf {

class Renderer {
 public:
  // toDevice maps stage twips to canvas pixels.
  // A frame that reaches a drawing limit is left part drawn.
  void Draw(const Stage& stage, raster::Canvas& canvas, const Matrix& toDevice, bool antialias);
  // The limit that ended the last frame's drawing early, if any.
  std::optional<Limit> LimitHit() const { return limitHit_; }

 private:
  // A clip-depth mask: its coverage drawn into a canvas-sized buffer.
  struct MaskLayer {
    std::vector<std::uint32_t> pixels;
    raster::ClipMask clip;
  };
  struct DeviceBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  // An offscreen target for an object with a blend mode, canvas-sized so
  // masks and coordinates carry over; only the object's box is used.
  struct BlendLayer {
    std::vector<std::uint32_t> pixels;
  };

  void DrawClip(const Clip& clip, const Matrix& m, const CxForm& cx);
  void DrawObject(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  // The object itself, without its blend mode.
  void DrawObjectContent(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  void DrawShape(const Shape& shape, const Matrix& m, const CxForm& cx);
  // Texts (TextDraw.cpp).
  void DrawStaticText(const StaticText& text, const Matrix& m, const CxForm& cx);
  void DrawField(const TextFieldState& field, const Matrix& m, const CxForm& cx);
  void DrawGlyph(const Shape& glyph, const Matrix& m, Rgba color);
  void FillRect(const Rect& r, const Matrix& m, Rgba color);
  void TextExtent(const Rect& bounds, const Matrix& m, DeviceBox& box);
  // Draws an object into a fresh layer, then combines it with the target.
  void DrawBlended(const DisplayObject& obj, const Matrix& m, const CxForm& cx);
  // Draws a mask object into the next free layer, within the current clip.
  const raster::ClipMask* BuildMask(const DisplayObject& obj, const Matrix& m);
  // Grows `box` by the device extent of an object; false when unbounded.
  void Extent(const DisplayObject& obj, const Matrix& m, DeviceBox& box, int level);
  const ShapeGeometry& Geometry(const Shape& shape);
  // Whether one more canvas-sized layer may open; ends the frame if not.
  bool MayOpenLayer();
  // Ends the frame's drawing for good.
  void Stop(Limit l) {
    if (!limitHit_) limitHit_ = l;
  }
  bool Stopped() const { return limitHit_.has_value(); }
  bool ChargePixels(std::uint64_t n);

  std::unordered_map<const Shape*, ShapeGeometry> cache_;
  raster::Canvas* canvas_ = nullptr;
  const Movie* movie_ = nullptr;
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
};

// Stage-to-viewport transform for a scale mode (0 show all, 1 no border,
// 2 exact fit, 3 no scale), in twips to pixels.
Matrix ViewportMatrix(const Rect& stage, int viewportW, int viewportH, int scaleMode);

}  // namespace swf
