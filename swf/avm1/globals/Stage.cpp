// Stage: the movie's size, scale mode and alignment; resize listeners
// (onResize, sent by the player when an unscaled movie's view changes size).
#include <cmath>

#include "swf/avm1/globals/Globals.h"
#include "swf/format/Movie.h"

namespace swf::globals {

namespace {

constexpr int kNoScale = 3;
const char* const kModes[] = {"showAll", "noBorder", "exactFit", "noScale"};

// The stage in pixels as the movie declares it, the saver scaling it to the
// screen; unscaled, the view's own size.
Value Width(Interpreter& in, const Value&, Args&) {
  const Stage& s = in.GetStage();
  if (s.ScaleMode() == kNoScale && s.viewportW > 0) return Value::Num(s.viewportW);
  const Rect& r = s.GetMovie().header.frameSize;
  return Value::Num(std::round((r.xMax - r.xMin) / 20.0));
}
Value Height(Interpreter& in, const Value&, Args&) {
  const Stage& s = in.GetStage();
  if (s.ScaleMode() == kNoScale && s.viewportH > 0) return Value::Num(s.viewportH);
  const Rect& r = s.GetMovie().header.frameSize;
  return Value::Num(std::round((r.yMax - r.yMin) / 20.0));
}
Value GetScaleMode(Interpreter& in, const Value&, Args&) {
  const int m = in.GetStage().ScaleMode();
  return in.MakeStr(kModes[m >= 0 && m < 4 ? m : 0]);
}
// One of the four names, in any case; anything else changes nothing.
Value SetScaleMode(Interpreter& in, const Value&, Args& a) {
  std::string want = avm1::Object::Lower(in.Str(Arg(a, 0)));
  for (int m = 0; m < 4; ++m)
    if (want == avm1::Object::Lower(kModes[m]) && in.GetStage().scriptScaleMode != m) {
      in.GetStage().scriptScaleMode = m;
      in.GetStage().MarkChanged();
    }
  return Value::Undef();
}
// Bits: 1 left, 2 right, 4 top, 8 bottom. The letters may come in any order
// and case; with both of a pair the first side named wins.
Value GetAlign(Interpreter& in, const Value&, Args&) {
  const int b = in.GetStage().align;
  std::string s = (b & 4) ? "T" : (b & 8) ? "B" : "";
  s += (b & 1) ? "L" : (b & 2) ? "R" : "";
  return in.MakeStr(s);
}
Value SetAlign(Interpreter& in, const Value&, Args& a) {
  int bits = 0;
  for (char c : in.Str(Arg(a, 0))) {
    switch (c) {
      case 'l': case 'L': if (!(bits & 2)) bits |= 1; break;
      case 'r': case 'R': if (!(bits & 1)) bits |= 2; break;
      case 't': case 'T': if (!(bits & 8)) bits |= 4; break;
      case 'b': case 'B': if (!(bits & 4)) bits |= 8; break;
      default: break;
    }
  }
  if (bits != in.GetStage().align) {
    in.GetStage().align = bits;
    in.GetStage().MarkChanged();
  }
  return Value::Undef();
}

void Property(Interpreter& in, Object* o, const char* name, avm1::NativeFn get, avm1::NativeFn set = nullptr) {
  Define(in, o, name, Value::Undef());
  avm1::Property* p = o->Find(in.Key(name));
  p->getter = in.NewFunction(get);
  if (set) p->setter = in.NewFunction(set);
  p->flags |= avm1::kDontDelete;
}

}  // namespace

void InstallStage(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* stage = in.NewObject(in.GetStage().Script().protos.object);
  Define(in, g, "Stage", Value::Obj(stage));
  InitializeBroadcaster(in, stage);
  Property(in, stage, "width", Width);
  Property(in, stage, "height", Height);
  Property(in, stage, "scaleMode", GetScaleMode, SetScaleMode);
  Property(in, stage, "align", GetAlign, SetAlign);
  Define(in, stage, "showMenu", Value::Bool(true));
}

}  // namespace swf::globals
