// flash.display.BitmapData: pixels a script draws, and MovieClip.attachBitmap
// that shows them. Rectangles, points, matrices and colour transforms are
// read as any object with the members their classes have.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "swf/avm1/globals/FilterObjects.h"
#include "swf/avm1/globals/Globals.h"
#include "swf/display/BitmapSurface.h"
#include "swf/display/Drawing.h"
#include "swf/format/Tags.h"
#include "swf/render/BitmapFill.h"
#include "swf/render/Renderer.h"

namespace swf::globals {

namespace {

using bitmap::ColorMatrix;

// The largest bitmap by movie version: 2880 a side before SWF 10, then
// 8191 a side and 16777215 pixels.
bool SizeAllowed(int version, double w, double h) {
  if (!(w >= 1 && h >= 1)) return false;
  if (version < 10) return w <= 2880 && h <= 2880;
  return w <= 8191 && h <= 8191 && w * h <= 16777215;
}

BitmapSurface* SurfaceOf(const Value& v) {
  if (v.kind != Kind::Object || !v.obj->bitmap || !v.obj->bitmap->Valid()) return nullptr;
  return v.obj->bitmap.get();
}

double NumberOf(Interpreter& in, const Value& o, const char* name, double dflt) {
  if (o.kind != Kind::Object) return dflt;
  const double v = in.Num(in.GetMember(o, name));
  return std::isfinite(v) ? v : dflt;
}

int IntOf(double v) { return static_cast<int>(std::clamp(std::floor(v), -1e8, 1e8)); }

raster::IntRect RectArg(Interpreter& in, const Value& r) {
  const int x = IntOf(NumberOf(in, r, "x", 0)), y = IntOf(NumberOf(in, r, "y", 0));
  const int w = IntOf(NumberOf(in, r, "width", 0)), h = IntOf(NumberOf(in, r, "height", 0));
  return {x, y, x + std::max(w, 0), y + std::max(h, 0)};
}

std::uint32_t ColorArg(Interpreter& in, const Value& v) {
  return static_cast<std::uint32_t>(avm1::ToInt32(in.Num(v)));
}

// A colour transform object's members; absent ones leave the channel alone.
ColorMatrix ColorArgOf(Interpreter& in, const Value& ct) {
  ColorMatrix m;
  const char* names[4] = {"red", "green", "blue", "alpha"};
  for (int i = 0; i < 4; ++i) {
    m.mul[i] = NumberOf(in, ct, (std::string(names[i]) + "Multiplier").c_str(), 1);
    m.add[i] = NumberOf(in, ct, (std::string(names[i]) + "Offset").c_str(), 0);
  }
  return m;
}

CxForm ToCxForm(const ColorMatrix& m) {
  auto mul = [](double v) { return static_cast<std::int16_t>(std::clamp(v * 256, -32768.0, 32767.0)); };
  auto add = [](double v) { return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)); };
  CxForm c;
  c.rMul = mul(m.mul[0]);
  c.gMul = mul(m.mul[1]);
  c.bMul = mul(m.mul[2]);
  c.aMul = mul(m.mul[3]);
  c.rAdd = add(m.add[0]);
  c.gAdd = add(m.add[1]);
  c.bAdd = add(m.add[2]);
  c.aAdd = add(m.add[3]);
  return c;
}

// The work an operation over n pixels costs the frame's script budget.
void Spend(Interpreter& in, std::uint64_t pixels) { in.Spend(static_cast<std::size_t>(pixels / 1024 + 1)); }

Object* NewBitmapObject(Interpreter& in, Object* proto, std::shared_ptr<BitmapSurface> s) {
  Object* o = in.NewObject(proto);
  in.GetStage().Script().ChargeHeap(s->Bytes());
  o->bitmap = std::move(s);
  return o;
}

Object* Prototype(Interpreter& in) {
  Value flash = in.GetMember(Value::Obj(in.GetStage().Script().global), "flash");
  Value display = in.GetMember(flash, "display");
  Value ctor = in.GetMember(display, "BitmapData");
  Value proto = in.GetMember(ctor, "prototype");
  return proto.kind == Kind::Object ? proto.obj : in.GetStage().Script().protos.object;
}

Value Ctor(Interpreter& in, const Value& self, Args& a) {
  if (!in.Constructing() || self.kind != Kind::Object) return Value::Undef();
  const double w = in.Num(Arg(a, 0)), h = in.Num(Arg(a, 1));
  if (!SizeAllowed(in.Version(), std::floor(w), std::floor(h))) return self;  // an invalid bitmap: width -1
  auto s = std::make_shared<BitmapSurface>();
  s->width = static_cast<int>(w);
  s->height = static_cast<int>(h);
  s->transparent = a.size() > 2 ? in.Bool(a[2]) : true;
  const std::uint32_t fill = a.size() > 3 ? ColorArg(in, a[3]) : 0xFFFFFFFFu;
  const std::size_t bytes = static_cast<std::size_t>(s->width) * s->height * 4;
  if (in.GetStage().Script().HeapBytes() + bytes > limits::kMaxScriptHeapBytes)
    in.GetStage().Script().Halt(Limit::ScriptHeap);
  Spend(in, bytes / 4);
  s->pixels.assign(static_cast<std::size_t>(s->width) * s->height, bitmap::Store(*s, fill));
  in.GetStage().Script().ChargeHeap(s->Bytes());
  self.obj->bitmap = std::move(s);
  return self;
}

Value Width(Interpreter&, const Value& self, Args&) {
  const BitmapSurface* s = SurfaceOf(self);
  return Value::Num(s ? s->width : -1);
}
Value Height(Interpreter&, const Value& self, Args&) {
  const BitmapSurface* s = SurfaceOf(self);
  return Value::Num(s ? s->height : -1);
}
Value Transparent(Interpreter& in, const Value& self, Args&) {
  const BitmapSurface* s = SurfaceOf(self);
  return s ? in.Boolean(s->transparent) : Value::Num(-1);
}
Value Rectangle(Interpreter& in, const Value& self, Args&) {
  const BitmapSurface* s = SurfaceOf(self);
  if (!s) return Value::Num(-1);
  std::vector<Value> args = {Value::Num(0), Value::Num(0), Value::Num(s->width), Value::Num(s->height)};
  // A flash.geom.Rectangle when the movie has the class, a plain object otherwise.
  Value geom = in.GetMember(in.GetMember(Value::Obj(in.GetStage().Script().global), "flash"), "geom");
  Value cls = in.GetMember(geom, "Rectangle");
  if (cls.kind == Kind::Object && cls.obj->IsFunction()) return in.Construct(cls, args);
  Object* o = in.NewObject(in.GetStage().Script().protos.object);
  const char* names[4] = {"x", "y", "width", "height"};
  for (int i = 0; i < 4; ++i) o->Set(in.Key(names[i]), names[i], args[i]);
  return Value::Obj(o);
}

bool PixelArgs(Interpreter& in, const Args& a, const BitmapSurface* s, int& x, int& y) {
  if (!s) return false;
  const double fx = in.Num(Arg(a, 0)), fy = in.Num(Arg(a, 1));
  if (!(fx >= 0 && fy >= 0 && fx < s->width && fy < s->height)) return false;
  x = static_cast<int>(fx);
  y = static_cast<int>(fy);
  return true;
}

Value GetPixel(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  int x = 0, y = 0;
  if (!s) return Value::Num(-1);
  if (!PixelArgs(in, a, s, x, y)) return Value::Num(0);
  return Value::Num(bitmap::Unpremultiply(s->At(x, y)) & 0xFFFFFF);
}
Value GetPixel32(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  int x = 0, y = 0;
  if (!s) return Value::Num(-1);
  if (!PixelArgs(in, a, s, x, y)) return Value::Num(0);
  std::uint32_t p = s->At(x, y);
  if (!s->transparent) p |= 0xFF000000u;
  // A signed 32-bit number, as the original returns it.
  return Value::Num(static_cast<std::int32_t>(bitmap::Unpremultiply(p)));
}
Value SetPixel(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  int x = 0, y = 0;
  if (!PixelArgs(in, a, s, x, y)) return Value::Undef();
  // The pixel keeps its alpha.
  const std::uint32_t old = bitmap::Unpremultiply(s->At(x, y));
  s->At(x, y) = bitmap::Store(*s, (old & 0xFF000000u) | (ColorArg(in, Arg(a, 2)) & 0xFFFFFF));
  ++s->revision;
  return Value::Undef();
}
Value SetPixel32(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  int x = 0, y = 0;
  if (!PixelArgs(in, a, s, x, y)) return Value::Undef();
  s->At(x, y) = bitmap::Store(*s, ColorArg(in, Arg(a, 2)));
  ++s->revision;
  return Value::Undef();
}

Value FillRect(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  if (!s) return Value::Undef();
  const raster::IntRect r = RectArg(in, Arg(a, 0)).Intersect(s->Bounds());
  Spend(in, static_cast<std::uint64_t>(r.Area()));
  bitmap::Fill(*s, r, ColorArg(in, Arg(a, 1)));
  return Value::Undef();
}

Value CopyPixels(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* d = SurfaceOf(self);
  const BitmapSurface* src = SurfaceOf(Arg(a, 0));
  if (!d || !src) return Value::Undef();
  const raster::IntRect r = RectArg(in, Arg(a, 1));
  const int dx = IntOf(NumberOf(in, Arg(a, 2), "x", 0)), dy = IntOf(NumberOf(in, Arg(a, 2), "y", 0));
  const BitmapSurface* alpha = SurfaceOf(Arg(a, 3));
  const int ax = IntOf(NumberOf(in, Arg(a, 4), "x", 0)), ay = IntOf(NumberOf(in, Arg(a, 4), "y", 0));
  const bool merge = a.size() > 5 && in.Bool(a[5]);
  Spend(in, static_cast<std::uint64_t>(r.Intersect(src->Bounds()).Area()));
  bitmap::CopyPixels(*d, *src, r, dx, dy, alpha, ax, ay, merge);
  return Value::Undef();
}

Value CopyChannel(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* d = SurfaceOf(self);
  const BitmapSurface* src = SurfaceOf(Arg(a, 0));
  if (!d || !src) return Value::Undef();
  const raster::IntRect r = RectArg(in, Arg(a, 1));
  const int dx = IntOf(NumberOf(in, Arg(a, 2), "x", 0)), dy = IntOf(NumberOf(in, Arg(a, 2), "y", 0));
  Spend(in, static_cast<std::uint64_t>(r.Intersect(src->Bounds()).Area()));
  bitmap::CopyChannel(*d, *src, r, dx, dy, avm1::ToInt32(in.Num(Arg(a, 3))), avm1::ToInt32(in.Num(Arg(a, 4))));
  return Value::Undef();
}

Value ColorTransformMethod(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  if (!s) return Value::Undef();
  const raster::IntRect r = RectArg(in, Arg(a, 0)).Intersect(s->Bounds());
  Spend(in, static_cast<std::uint64_t>(r.Area()));
  bitmap::ColorTransform(*s, r, ColorArgOf(in, Arg(a, 1)));
  return Value::Undef();
}

Value Noise(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  if (!s) return Value::Undef();
  auto num = [&](std::size_t i, double dflt) {
    const double v = i < a.size() ? in.Num(a[i]) : dflt;
    return std::isfinite(v) ? v : dflt;
  };
  Spend(in, s->pixels.size());
  bitmap::Noise(*s, avm1::ToInt32(num(0, 0)), static_cast<int>(std::clamp(num(1, 0), 0.0, 255.0)),
                static_cast<int>(std::clamp(num(2, 255), 0.0, 255.0)), avm1::ToInt32(num(3, 7)),
                a.size() > 4 && in.Bool(a[4]));
  return Value::Undef();
}

Value PerlinNoise(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  if (!s) return Value::Undef();
  bitmap::PerlinOptions o;
  auto num = [&](std::size_t i, double dflt) {
    const double v = i < a.size() ? in.Num(a[i]) : dflt;
    return std::isfinite(v) ? v : dflt;
  };
  o.baseX = num(0, 1);
  o.baseY = num(1, 1);
  o.octaves = static_cast<int>(std::clamp(num(2, 1), 0.0, 16.0));
  o.seed = avm1::ToInt32(num(3, 0));
  o.stitch = a.size() > 4 && in.Bool(a[4]);
  o.fractal = a.size() > 5 && in.Bool(a[5]);
  o.channels = avm1::ToInt32(num(6, 7));
  o.grey = a.size() > 7 && in.Bool(a[7]);
  const Value offsets = Arg(a, 8);
  if (offsets.kind == Kind::Object)
    for (int k = 0; k < o.octaves && k < static_cast<int>(offsets.obj->elems.size()); ++k)
      o.offsets.push_back({NumberOf(in, offsets.obj->elems[k], "x", 0), NumberOf(in, offsets.obj->elems[k], "y", 0)});
  Spend(in, s->pixels.size() * std::max(1, o.octaves) * 4);
  bitmap::PerlinNoise(*s, o);
  return Value::Undef();
}

Value Threshold(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* d = SurfaceOf(self);
  const BitmapSurface* src = SurfaceOf(Arg(a, 0));
  if (!d || !src) return Value::Num(0);
  const raster::IntRect r = RectArg(in, Arg(a, 1));
  const int dx = IntOf(NumberOf(in, Arg(a, 2), "x", 0)), dy = IntOf(NumberOf(in, Arg(a, 2), "y", 0));
  const std::string op = in.Str(Arg(a, 3));
  const std::uint32_t mask = a.size() > 6 ? ColorArg(in, a[6]) : 0xFFFFFFFFu;
  Spend(in, static_cast<std::uint64_t>(r.Intersect(src->Bounds()).Area()));
  const int n = bitmap::Threshold(*d, *src, r, dx, dy, op.c_str(), ColorArg(in, Arg(a, 4)),
                                  a.size() > 5 ? ColorArg(in, a[5]) : 0, mask, a.size() > 7 && in.Bool(a[7]));
  return Value::Num(std::max(n, 0));
}

Value FloodFill(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  int x = 0, y = 0;
  if (!PixelArgs(in, a, s, x, y)) return Value::Undef();
  Spend(in, s->pixels.size());
  bitmap::FloodFill(*s, x, y, ColorArg(in, Arg(a, 2)));
  return Value::Undef();
}

Value Scroll(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* s = SurfaceOf(self);
  if (!s) return Value::Undef();
  Spend(in, s->pixels.size());
  bitmap::Scroll(*s, IntOf(in.Num(Arg(a, 0))), IntOf(in.Num(Arg(a, 1))));
  return Value::Undef();
}

// applyFilter(source, sourceRect, destPoint, filter): 0 when applied, -1
// for a disposed bitmap or anything that is no filter.
Value ApplyFilter(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* d = SurfaceOf(self);
  const BitmapSurface* src = SurfaceOf(Arg(a, 0));
  Filter f;
  if (!d || !src || !FilterFromValue(in, Arg(a, 3), f)) return Value::Num(-1);
  const raster::IntRect r = RectArg(in, Arg(a, 1));
  const int dx = IntOf(NumberOf(in, Arg(a, 2), "x", 0)), dy = IntOf(NumberOf(in, Arg(a, 2), "y", 0));
  // The blur work of a whole frame at most; the script pays for what it used.
  filters::Work work{limits::kMaxBlurWorkPerFrame};
  Spend(in, static_cast<std::uint64_t>(r.Intersect(src->Bounds()).Area()));
  const int result = bitmap::ApplyFilter(*d, *src, r, dx, dy, f, work);
  Spend(in, limits::kMaxBlurWorkPerFrame - work.left);
  return Value::Num(result);
}

Value Clone(Interpreter& in, const Value& self, Args&) {
  const BitmapSurface* s = SurfaceOf(self);
  if (!s) return Value::Undef();
  Spend(in, s->pixels.size());
  auto copy = std::make_shared<BitmapSurface>(*s);
  copy->revision = 0;
  return Value::Obj(NewBitmapObject(in, self.obj->proto, std::move(copy)));
}

Value Dispose(Interpreter&, const Value& self, Args&) {
  BitmapSurface* s = SurfaceOf(self);
  if (!s) return Value::Undef();
  // Clips it is attached to share the surface: they show nothing from now on.
  std::vector<std::uint32_t>().swap(s->pixels);
  s->width = s->height = 0;
  ++s->revision;
  return Value::Undef();
}

// Blend modes by name or by their number in the file.
raster::BlendMode BlendArg(Interpreter& in, const Value& v) {
  using B = raster::BlendMode;
  static const std::pair<const char*, B> kModes[] = {
      {"normal", B::Normal},     {"layer", B::Normal},        {"multiply", B::Multiply}, {"screen", B::Screen},
      {"lighten", B::Lighten},   {"darken", B::Darken},       {"difference", B::Difference}, {"add", B::Add},
      {"subtract", B::Subtract}, {"invert", B::Invert},       {"alpha", B::Alpha},       {"erase", B::Erase},
      {"overlay", B::Overlay},   {"hardlight", B::HardLight}};
  if (v.kind == Kind::Number) {
    const int n = avm1::ToInt32(v.num);
    return n >= 1 && n <= 14 ? kModes[n - 1].second : B::Normal;
  }
  if (v.kind == Kind::String)
    for (const auto& [name, mode] : kModes)
      if (in.Str(v) == name) return mode;
  return B::Normal;
}

Value Draw(Interpreter& in, const Value& self, Args& a) {
  BitmapSurface* d = SurfaceOf(self);
  if (!d) return Value::Undef();
  const Value source = Arg(a, 0), mv = Arg(a, 1);
  // The matrix maps the source's pixels to this bitmap's.
  const Matrix user{NumberOf(in, mv, "a", 1), NumberOf(in, mv, "b", 0), NumberOf(in, mv, "c", 0),
                    NumberOf(in, mv, "d", 1), NumberOf(in, mv, "tx", 0), NumberOf(in, mv, "ty", 0)};
  const CxForm cx = ToCxForm(ColorArgOf(in, Arg(a, 2)));
  const raster::BlendMode mode = BlendArg(in, Arg(a, 3));
  raster::IntRect window = d->Bounds();
  if (Arg(a, 4).kind == Kind::Object) window = window.Intersect(RectArg(in, Arg(a, 4)));
  const bool smooth = a.size() > 5 && in.Bool(a[5]);
  if (window.Empty()) return Value::Undef();
  Spend(in, d->pixels.size());

  // Drawn into a clear layer first, then combined with the bitmap by the blend mode.
  std::vector<std::uint32_t> layer(d->pixels.size(), 0);
  raster::Canvas layerCanvas(layer.data(), d->width, d->height, d->width);
  layerCanvas.SetWindow(window);
  const bool aa = true;
  if (const BitmapSurface* src = SurfaceOf(source)) {
    PaintSurface(layerCanvas, *src, user, cx, smooth, aa);
  } else if (Clip* c = source.kind == Kind::Clip ? in.ClipOf(source) : nullptr) {
    Renderer r;
    r.DrawClipTo(in.GetStage(), *c, layerCanvas, user * Matrix{0.05, 0, 0, 0.05, 0, 0}, cx, aa);
    if (r.LimitHit()) in.GetStage().ReportLimit(*r.LimitHit());
  } else {
    return Value::Undef();
  }
  raster::Canvas target(d->pixels.data(), d->width, d->height, d->width);
  target.Composite(layer.data(), d->width, window.x0, window.y0, window.x1, window.y1, mode);
  if (!d->transparent)
    for (std::uint32_t& p : d->pixels) p = bitmap::Unpremultiply(p) | 0xFF000000u;
  ++d->revision;
  return Value::Undef();
}

// BitmapData.loadBitmap(linkage name): a copy of an exported bitmap.
Value LoadBitmap(Interpreter& in, const Value&, Args& a) {
  const Character* c = in.GetStage().GetMovie().FindExport(in.Str(Arg(a, 0)));
  if (!c || c->kind != Character::Kind::Bitmap || !c->bitmap || c->bitmap->pixels.empty()) return Value::Undef();
  auto s = std::make_shared<BitmapSurface>();
  s->width = c->bitmap->width;
  s->height = c->bitmap->height;
  s->transparent = c->tagCode == tag::DefineBitsLossless2 || c->tagCode == tag::DefineBitsJPEG3 ||
                   c->tagCode == tag::DefineBitsJPEG4;
  if (in.GetStage().Script().HeapBytes() + s->width * 4ull * s->height > limits::kMaxScriptHeapBytes)
    in.GetStage().Script().Halt(Limit::ScriptHeap);
  Spend(in, c->bitmap->pixels.size());
  s->pixels = c->bitmap->pixels;
  return Value::Obj(NewBitmapObject(in, Prototype(in), std::move(s)));
}

// clip.attachBitmap(bitmap, depth, pixelSnapping, smoothing)
Value AttachBitmap(Interpreter& in, const Value& self, Args& a) {
  Clip* c = self.kind == Kind::Clip ? in.ClipOf(self) : nullptr;
  const Value b = Arg(a, 0);
  if (!c || b.kind != Kind::Object || !b.obj->bitmap || a.size() < 2) return Value::Undef();
  const double depth = in.Num(a[1]);
  if (!std::isfinite(depth)) return Value::Undef();
  in.GetStage().AttachSurface(*c, avm1::ToInt32(depth), b.obj->bitmap, a.size() > 3 && in.Bool(a[3]));
  return Value::Undef();
}

// clip.beginBitmapFill(bitmap, matrix, repeat = true, smoothing = false):
// the fill shows the bitmap's pixels as they are when drawn, so later
// changes show too; once disposed it fills nothing.
Value BeginBitmapFill(Interpreter& in, const Value& self, Args& a) {
  Clip* c = self.kind == Kind::Clip ? in.ClipOf(self) : nullptr;
  const Value b = Arg(a, 0);
  if (!c || b.kind != Kind::Object || !b.obj->bitmap) return Value::Undef();
  const Value mv = Arg(a, 1);
  // The matrix maps the bitmap's pixels to the clip's; the fill's, to its twips.
  const Matrix user{NumberOf(in, mv, "a", 1), NumberOf(in, mv, "b", 0), NumberOf(in, mv, "c", 0),
                    NumberOf(in, mv, "d", 1), NumberOf(in, mv, "tx", 0), NumberOf(in, mv, "ty", 0)};
  const bool repeat = a.size() > 2 && a[2].kind != Kind::Undefined ? in.Bool(a[2]) : true;
  const bool smooth = a.size() > 3 && in.Bool(a[3]);
  FillStyle f;
  f.type = repeat ? (smooth ? FillStyle::RepeatingBitmap : FillStyle::NonSmoothedRepeatingBitmap)
                  : (smooth ? FillStyle::ClippedBitmap : FillStyle::NonSmoothedClippedBitmap);
  f.matrix = Matrix{20, 0, 0, 20, 0, 0} * user;
  f.surface = b.obj->bitmap;
  if (!c->drawing) {
    in.GetStage().Script().ChargeHeap(sizeof(Drawing));
    c->drawing = std::make_shared<Drawing>();
  }
  c->drawing->BeginFill(std::move(f));
  if (c->holder) c->holder->Touch();
  in.GetStage().MarkChanged();
  return Value::Undef();
}

void Getter(Interpreter& in, Object* proto, const char* name, avm1::NativeFn f) {
  proto->Set(in.Key(name), name, Value::Undef(), avm1::kDontEnum);
  proto->Find(in.Key(name))->getter = in.NewFunction(f);
}

// The package object `name` under `parent`, made when missing.
Object* Package(Interpreter& in, Object* parent, const char* name) {
  Value v = in.GetMember(Value::Obj(parent), name);
  if (v.kind == Kind::Object) return v.obj;
  Object* o = in.NewObject(in.GetStage().Script().protos.object);
  Define(in, parent, name, Value::Obj(o));
  return o;
}

}  // namespace

void InstallBitmapData(Interpreter& in) {
  avm1::Runtime& rt = in.GetStage().Script();
  Object* display = Package(in, Package(in, rt.global, "flash"), "display");
  Object* proto = in.NewObject(rt.protos.object);
  Getter(in, proto, "width", Width);
  Getter(in, proto, "height", Height);
  Getter(in, proto, "transparent", Transparent);
  Getter(in, proto, "rectangle", Rectangle);
  Method(in, proto, "getPixel", GetPixel);
  Method(in, proto, "getPixel32", GetPixel32);
  Method(in, proto, "setPixel", SetPixel);
  Method(in, proto, "setPixel32", SetPixel32);
  Method(in, proto, "fillRect", FillRect);
  Method(in, proto, "copyPixels", CopyPixels);
  Method(in, proto, "copyChannel", CopyChannel);
  Method(in, proto, "colorTransform", ColorTransformMethod);
  Method(in, proto, "noise", Noise);
  Method(in, proto, "perlinNoise", PerlinNoise);
  Method(in, proto, "threshold", Threshold);
  Method(in, proto, "floodFill", FloodFill);
  Method(in, proto, "scroll", Scroll);
  Method(in, proto, "applyFilter", ApplyFilter);
  Method(in, proto, "clone", Clone);
  Method(in, proto, "dispose", Dispose);
  Method(in, proto, "draw", Draw);
  Object* ctor = DefineClass(in, display, "BitmapData", Ctor, proto);
  Method(in, ctor, "loadBitmap", LoadBitmap);
  Method(in, rt.protos.movieClip, "attachBitmap", AttachBitmap);
  Method(in, rt.protos.movieClip, "beginBitmapFill", BeginBitmapFill);
}

}  // namespace swf::globals
