// MovieClip's geometry methods: bounds in another clip's space, points
// between spaces, hit tests, and masks set by script.
#include <cmath>

#include "swf/avm1/globals/Globals.h"
#include "swf/display/ClipGeometry.h"

namespace swf::globals {

namespace {

Clip* SelfClip(Interpreter& in, const Value& self) { return self.kind == Kind::Clip ? in.ClipOf(self) : nullptr; }

// A clip named by reference or by target path.
Clip* ClipArg(Interpreter& in, const Value& v) {
  if (v.kind == Kind::Clip || v.kind == Kind::String) return in.ClipOf(v);
  return nullptr;
}

// A clip by a target path read from `base`, "a:b" as "a/b".
Clip* PathFrom(Interpreter& in, Clip& base, std::string path) {
  if (path.empty()) return nullptr;
  Stage& s = in.GetStage();
  Clip* from = &base;
  if (std::size_t colon = path.rfind(':'); colon != std::string::npos) {
    from = s.ResolveTarget(from, path.substr(0, colon));
    path.erase(0, colon + 1);
    if (!from || path.empty()) return nullptr;
  }
  return s.ResolveTarget(from, path);
}

// The matrix as the player keeps it: factors in 16.16 fixed point, the
// translation in whole twips.
Matrix Fixed(const Matrix& m) {
  auto fixed = [](double v) { return std::round(v * 65536) / 65536; };
  return {fixed(m.a), fixed(m.b), fixed(m.c), fixed(m.d), std::round(m.tx), std::round(m.ty)};
}

// Twips as the player reports them: whole twips, in pixels.
double Pixels(double twips) { return std::round(twips) / 20.0; }

Value BoundsIn(Interpreter& in, const Value& self, Args& a, bool strokes) {
  Clip* c = SelfClip(in, self);
  if (!c) return Value::Undef();
  Clip* target = a.empty() ? c : a[0].kind == Kind::Clip ? in.ClipOf(a[0]) : PathFrom(in, *c, in.Str(a[0]));
  if (!target) return Value::Undef();
  Matrix toTarget;
  Bounds b;
  if (Invert(ConcatenatedMatrix(*target), toTarget))
    AddClipBounds(*c, Fixed(toTarget) * ConcatenatedMatrix(*c), b, strokes);
  // Nothing to bound: the largest coordinate a movie can hold, everywhere.
  constexpr double kNone = 134217727;
  Object* o = in.NewObject(in.GetStage().Script().protos.object);
  Value r = Value::Obj(o);
  in.SetMember(r, "xMin", Value::Num(Pixels(b.any ? b.xMin : kNone)));
  in.SetMember(r, "xMax", Value::Num(Pixels(b.any ? b.xMax : kNone)));
  in.SetMember(r, "yMin", Value::Num(Pixels(b.any ? b.yMin : kNone)));
  in.SetMember(r, "yMax", Value::Num(Pixels(b.any ? b.yMax : kNone)));
  return r;
}

Value GetBounds(Interpreter& in, const Value& self, Args& a) { return BoundsIn(in, self, a, true); }
Value GetRect(Interpreter& in, const Value& self, Args& a) { return BoundsIn(in, self, a, false); }

// Maps the point object's x and y through m, in place.
void MapPoint(Interpreter& in, const Value& pt, const Matrix& m) {
  // Only a point holding both as numbers of its own moves.
  for (const char* name : {"x", "y"}) {
    const avm1::Property* p = pt.obj->Find(in.Key(name));
    if (!p || p->getter || p->value.kind != Kind::Number) return;
  }
  const Value vx = in.GetMember(pt, "x"), vy = in.GetMember(pt, "y");
  const double x = in.Num(vx) * 20, y = in.Num(vy) * 20;
  in.SetMember(pt, "x", Value::Num(Pixels(m.a * x + m.c * y + m.tx)));
  in.SetMember(pt, "y", Value::Num(Pixels(m.b * x + m.d * y + m.ty)));
}

Value LocalToGlobal(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (c && !a.empty() && a[0].kind == Kind::Object) MapPoint(in, a[0], ConcatenatedMatrix(*c));
  return Value::Undef();
}

Value GlobalToLocal(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  Matrix inv;
  if (c && !a.empty() && a[0].kind == Kind::Object && Invert(ConcatenatedMatrix(*c), inv))
    MapPoint(in, a[0], Fixed(inv));
  return Value::Undef();
}

Value HitTest(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.empty()) return Value::Undef();
  if (a.size() >= 2) {
    const double x = in.Num(a[0]) * 20, y = in.Num(a[1]) * 20;
    if (!std::isfinite(x) || !std::isfinite(y)) return in.Boolean(false);
    HitTester hit(in.GetStage().GetMovie());
    return in.Boolean(ClipCovers(hit, *c, x, y, in.Bool(Arg(a, 2))));
  }
  Clip* other = ClipArg(in, a[0]);
  if (!other) return in.Boolean(false);
  // Two clips meet when their boxes on the stage do.
  Bounds p, q;
  AddClipBounds(*c, ConcatenatedMatrix(*c), p);
  AddClipBounds(*other, ConcatenatedMatrix(*other), q);
  return in.Boolean(p.any && q.any && p.xMin <= q.xMax && q.xMin <= p.xMax && p.yMin <= q.yMax &&
                    q.yMin <= p.yMax);
}

// The clip setMask names: a reference, or text (a number too) read as a
// variable or target path from the calling code, "_level0:mc" included.
Clip* MaskArg(Interpreter& in, const Value& v) {
  if (v.kind == Kind::Clip) return in.ClipOf(v);
  if (v.kind != Kind::String && v.kind != Kind::Number) return nullptr;
  std::string name = in.Str(v);
  Clip* base = in.Original();
  if (name.empty() || !base) return nullptr;
  Stage& s = in.GetStage();
  if (std::size_t colon = name.rfind(':'); colon != std::string::npos) {
    base = s.ResolveTarget(base, name.substr(0, colon));
    name.erase(0, colon + 1);
    if (!base || name.empty()) return nullptr;
  }
  if (Clip* c = s.ResolveTarget(base, name)) return c;
  // A variable of that timeline holding a clip.
  const Value held = in.GetMember(in.MakeClip(*base), name);
  return held.kind == Kind::Clip ? in.ClipOf(held) : nullptr;
}

Value SetMask(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.empty()) return Value::Undef();
  // A timeline mask is no script's to mask.
  if (c->holder && c->holder->clipDepth) return in.Boolean(true);
  Clip* mask = nullptr;
  if (a[0].kind != Kind::Undefined && a[0].kind != Kind::Null) {
    mask = MaskArg(in, a[0]);
    // The main movie and the clip's own ancestors hold it: they cannot mask
    // it. A name that finds no clip changes nothing.
    auto holds = [c](const Clip* m) {
      for (const Clip* k = c; k; k = k->parent)
        if (k == m) return true;
      return false;
    };
    if (!mask || !mask->parent || holds(mask)) return in.Boolean(false);
  }
  Stage& s = in.GetStage();
  if (Clip* old = s.ClipBySerial(c->maskedBy); old && old->masking == c->serial) old->masking = 0;
  c->maskedBy = 0;
  if (mask) {
    // A mask serves one clip: the one it masked before goes unmasked.
    if (Clip* prev = s.ClipBySerial(mask->masking)) prev->maskedBy = 0;
    mask->masking = c->serial;
    c->maskedBy = mask->serial;
    if (mask->holder) {
      // A timeline mask taken by a script masks nothing else from now on.
      mask->holder->clipDepth = 0;
      mask->holder->Touch();
    }
  }
  if (c->holder) c->holder->Touch();
  s.MarkChanged();
  return in.Boolean(true);
}

}  // namespace

void InstallMovieClipGeometry(Interpreter& in, Object* proto) {
  Method(in, proto, "getBounds", GetBounds);
  Method(in, proto, "getRect", GetRect);
  Method(in, proto, "localToGlobal", LocalToGlobal);
  Method(in, proto, "globalToLocal", GlobalToLocal);
  Method(in, proto, "hitTest", HitTest);
  Method(in, proto, "setMask", SetMask);
}

}  // namespace swf::globals
