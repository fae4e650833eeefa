// Bevel: edges facing the light take the highlight, edges facing away the
// shadow; inner bevels stay inside the object, outer ones outside, full
// ones (on top) on both sides.
#include <algorithm>

#include "swf/render/filters/Filters.h"

namespace swf::filters {

void ApplyBevelLike(const Filter& f, Scale s, Image& img, Work& work, const std::vector<std::uint32_t>* table) {
  const Plane alpha = AlphaOf(img);
  Plane blurred = alpha;
  const BlurSize b = SizeOf(f.blurX, f.blurY, f.passes, s);
  BoxBlur(blurred, b.rx, b.ry, b.passes, work);
  int dx = 0, dy = 0;
  OffsetOf(f, s, dx, dy);
  Plane light, shade;
  BevelPlanes(blurred, dx, dy, f.strength, light, shade);
  const Place place = f.onTop ? Place::Full : f.inner ? Place::Inner : Place::Outer;
  const bool hiddenOnly = !f.compositeSource && !f.knockout;
  Image fx{img.w, img.h, std::vector<std::uint32_t>(img.px.size())};
  for (std::size_t i = 0; i < fx.px.size(); ++i) {
    std::uint32_t p;
    if (table) {
      const int v = std::clamp(128 + (static_cast<int>(light.v[i]) - shade.v[i]) / 2, 0, 255);
      p = (*table)[v];
    } else {
      p = light.v[i] >= shade.v[i] ? Tint(f.highlight, light.v[i]) : Tint(f.color, shade.v[i]);
    }
    // Each side keeps to its side of the object's edge. Outside, laying it
    // under the object or knocking the object out already fades it by the
    // object's alpha; only with the object hidden is that left to do here.
    const std::uint32_t keep = place == Place::Inner ? alpha.v[i]
                               : place == Place::Outer && hiddenOnly ? 255 - alpha.v[i]
                                                                     : 255;
    if (keep != 255) {
      std::uint32_t out = 0;
      for (int sh = 0; sh < 32; sh += 8) out |= ((((p >> sh) & 0xFF) * keep + 127) / 255) << sh;
      p = out;
    }
    fx.px[i] = p;
  }
  Combine(img, fx, place, f.knockout, !f.compositeSource);
}

void ApplyBevel(const Filter& f, Scale s, Image& img, Work& work) { ApplyBevelLike(f, s, img, work, nullptr); }

}  // namespace swf::filters
