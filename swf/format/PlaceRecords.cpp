// Display-list records: place and remove.
#include "swf/format/Records.h"

#include <algorithm>

namespace swf {

namespace {

// The flag byte that ends the shadow-like filters: inner, knockout,
// composite source, then (bevels) on top, then the pass count below.
void ReadFlags(Reader& r, Filter& f, bool hasOnTop) {
  std::uint8_t b = r.U8();
  f.inner = b & 0x80;
  f.knockout = b & 0x40;
  f.compositeSource = b & 0x20;
  if (hasOnTop) f.onTop = b & 0x10;
  f.passes = b & (hasOnTop ? 0x0F : 0x1F);
}

// Values a movie may store that no drawing could use are pinned here, so
// every later stage sees finite, bounded numbers.
double Pinned(double v, double lo, double hi) { return v == v ? std::clamp(v, lo, hi) : 0; }

Filter ReadFilter(Reader& r) {
  Filter f;
  unsigned id = r.U8();
  if (id > 7) throw Error("Unknown filter type " + std::to_string(id));
  f.kind = static_cast<Filter::Kind>(id);
  auto blur = [&] {
    f.blurX = Pinned(r.Fixed16(), 0, 255);
    f.blurY = Pinned(r.Fixed16(), 0, 255);
  };
  auto shadow = [&] {  // angle, distance, strength
    f.angle = Pinned(r.Fixed16(), -1e4, 1e4);
    f.distance = Pinned(r.Fixed16(), -1e4, 1e4);
    f.strength = Pinned(r.Fixed8(), 0, 255);
  };
  switch (f.kind) {
    case Filter::Kind::DropShadow:
      f.color = ReadRgba(r);
      blur();
      shadow();
      ReadFlags(r, f, false);
      break;
    case Filter::Kind::Blur: {
      blur();
      f.passes = r.U8() >> 3;
      break;
    }
    case Filter::Kind::Glow:
      f.color = ReadRgba(r);
      blur();
      f.strength = Pinned(r.Fixed8(), 0, 255);
      ReadFlags(r, f, false);
      break;
    case Filter::Kind::Bevel:
      // Writers store the highlight first, whatever the field names say.
      f.highlight = ReadRgba(r);
      f.color = ReadRgba(r);
      blur();
      shadow();
      ReadFlags(r, f, true);
      break;
    case Filter::Kind::GradientGlow:
    case Filter::Kind::GradientBevel: {
      unsigned n = r.U8();
      f.gradient.resize(n);
      for (auto& g : f.gradient) g.color = ReadRgba(r);
      for (auto& g : f.gradient) g.ratio = r.U8();
      blur();
      shadow();
      ReadFlags(r, f, true);
      break;
    }
    case Filter::Kind::Convolution: {
      f.matrixX = r.U8();
      f.matrixY = r.U8();
      f.divisor = r.F32();
      f.bias = r.F32();
      f.matrix.resize(static_cast<std::size_t>(f.matrixX) * f.matrixY);
      for (float& v : f.matrix) v = r.F32();
      f.defaultColor = ReadRgba(r);
      std::uint8_t b = r.U8();
      f.clamp = b & 0x02;
      f.preserveAlpha = b & 0x01;
      break;
    }
    case Filter::Kind::ColorMatrix:
      f.matrix.resize(20);
      for (float& v : f.matrix) v = r.F32();
      break;
  }
  return f;
}

}  // namespace

std::vector<Filter> ReadFilters(Reader& r) {
  unsigned count = r.U8();
  std::vector<Filter> out;
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i) out.push_back(ReadFilter(r));
  return out;
}

PlaceObject ReadPlaceObject(Reader& r, int version, int swfVersion) {
  PlaceObject p;
  p.version = version;
  if (version == 1) {
    p.characterId = r.U16();
    p.depth = r.U16();
    p.matrix = ReadMatrix(r);
    if (!r.AtEnd()) p.cxform = ReadCxForm(r, false);
    return p;
  }
  std::uint8_t f = r.U8();
  std::uint8_t f2 = version >= 3 ? r.U8() : 0;
  p.depth = r.U16();
  p.move = f & 0x01;
  bool hasClassName = (f2 & 0x08) || ((f2 & 0x10) && (f & 0x02));
  if (version >= 3 && hasClassName) p.className = r.String();
  if (f & 0x02) p.characterId = r.U16();
  if (f & 0x04) p.matrix = ReadMatrix(r);
  if (f & 0x08) p.cxform = ReadCxForm(r, true);
  if (f & 0x10) p.ratio = r.U16();
  if (f & 0x20) p.name = r.String();
  if (f & 0x40) p.clipDepth = r.U16();
  if (version >= 3) {
    if (f2 & 0x01) {
      p.hasFilters = true;
      p.filters = ReadFilters(r);
    }
    if (f2 & 0x02) p.blendMode = r.U8();
    // Some writers leave out the trailing bytes that their flags announce.
    if ((f2 & 0x04) && !r.AtEnd()) p.cacheAsBitmap = r.U8();
    if ((f2 & 0x20) && !r.AtEnd()) p.visible = r.U8();
    if ((f2 & 0x40) && r.Remaining() >= 4) p.backgroundColor = ReadRgba(r);
  }
  // Clip event handlers come last.
  p.hasClipActions = f & 0x80;
  if (p.hasClipActions && !r.AtEnd()) {
    auto flags = [&]() -> std::uint32_t { return swfVersion >= 6 ? r.U32() : r.U16(); };
    r.U16();  // reserved
    // Said to be the union of every handler's events; the player runs a
    // handler only for the events named here too.
    const std::uint32_t all = flags();
    while (r.Remaining() >= (swfVersion >= 6 ? 4u : 2u)) {
      ClipAction a;
      a.events = flags();
      if (!a.events) break;
      std::uint32_t size = r.U32();
      if (size > r.Remaining()) break;  // cut short: keep the handlers read so far
      if ((a.events & clipevent::KeyPress) && size > 0) {
        a.keyCode = r.U8();
        --size;
      }
      auto code = r.Bytes(size);
      a.actions.assign(code.begin(), code.end());
      a.events &= all;
      p.clipActions.push_back(std::move(a));
    }
  }
  return p;
}

RemoveObject ReadRemoveObject(Reader& r, int version) {
  RemoveObject o;
  if (version == 1) o.characterId = r.U16();
  o.depth = r.U16();
  return o;
}

}  // namespace swf
