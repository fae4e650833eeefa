#pragma once
// Morph shapes drawn at a ratio: interpolated into a plain shape, kept for
// the ratios recently drawn.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "swf/format/Types.h"
#include "swf/render/Geometry.h"

namespace swf {

// The shape a morph shows at `ratio` (0 the start shape, 65535 the end).
Shape MorphAt(const MorphShape& morph, std::uint16_t ratio);

class MorphCache {
 public:
  struct Entry {
    Shape shape;
    ShapeGeometry geometry;  // points into shape's styles
  };
  const Entry& At(const MorphShape& morph, std::uint16_t ratio);

 private:
  // A movie tweening many morphs fills this; it is dropped when full.
  static constexpr std::size_t kMaxEntries = 512;
  std::map<std::pair<const MorphShape*, std::uint16_t>, std::unique_ptr<Entry>> entries_;
};

}  // namespace swf
