// flash.geom.Transform: a clip's matrix and colour transform as objects.
#include <cmath>

#include "swf/avm1/globals/Globals.h"
#include "swf/display/ClipGeometry.h"

namespace swf::globals {

namespace {

// The clip a transform object stands for; it holds the clip's reference.
Clip* ClipFor(Interpreter& in, const Value& self) {
  // A Transform is bound to its clip through its primitive value, which only the constructor sets;
  // for an unbound object every accessor below gets null here and returns undefined.
  if (self.kind != Kind::Object || self.obj->primitive.kind != Kind::Clip) return nullptr;
  return in.ClipOf(self.obj->primitive);
}

// Touching the holder and marking the stage changed makes the new matrix or colour transform show
// on the next frame.
void Changed(Interpreter& in, Clip* c) {
  if (c->holder) c->holder->Touch();
  in.GetStage().MarkChanged();
}

Value TransformCtor(Interpreter&, const Value& self, Args& a) {
  // Only a clip as first argument binds the object; anything else leaves it unbound.
  if (self.kind == Kind::Object && Arg(a, 0).kind == Kind::Clip) self.obj->primitive = a[0];
  return Value::Undef();
}
Value GetMatrix(Interpreter& in, const Value& self, Args&) {
  Clip* c = ClipFor(in, self);
  // A clip without a holder has no matrix of its own, so the result is undefined rather than an
  // identity matrix.
  return c && c->holder ? NewMatrix(in, c->holder->matrix) : Value::Undef();
}
Value SetMatrix(Interpreter& in, const Value& self, Args& a) {
  Clip* c = ClipFor(in, self);
  if (!c || !c->holder || Arg(a, 0).kind != Kind::Object) return Value::Undef();
  Matrix m = MatrixOf(in, a[0]);
  // One non-finite component rejects the whole matrix and keeps the old one.
  for (double d : {m.a, m.b, m.c, m.d, m.tx, m.ty})
    if (!std::isfinite(d)) return Value::Undef();
  c->holder->matrix = m;
  c->holder->MatrixChanged();
  Changed(in, c);
  return Value::Undef();
}
Value GetColorTransform(Interpreter& in, const Value& self, Args&) {
  Clip* c = ClipFor(in, self);
  return c && c->holder ? NewColorTransform(in, c->holder->cxform) : Value::Undef();
}
Value SetColorTransform(Interpreter& in, const Value& self, Args& a) {
  Clip* c = ClipFor(in, self);
  if (!c || !c->holder || Arg(a, 0).kind != Kind::Object) return Value::Undef();
  c->holder->cxform = CxFormOf(in, a[0]);
  Changed(in, c);
  return Value::Undef();
}
Value GetConcatenatedMatrix(Interpreter& in, const Value& self, Args&) {
  Clip* c = ClipFor(in, self);
  // No holder is needed here, since ConcatenatedMatrix works from the clip itself.
  return c ? NewMatrix(in, ConcatenatedMatrix(*c)) : Value::Undef();
}
Value GetConcatenatedColorTransform(Interpreter& in, const Value& self, Args&) {
  Clip* c = ClipFor(in, self);
  if (!c) return Value::Undef();
  CxForm cx;
  // Walking up through the parents, each holder's transform is multiplied on the left, so the
  // result is the outermost transform times the inner ones down to this clip; clips without a
  // holder add nothing.
  for (const Clip* k = c; k; k = k->parent)
    if (k->holder) cx = k->holder->cxform * cx;
  return NewColorTransform(in, cx);
}
// The clip's box on the stage, in whole pixels.
Value GetPixelBounds(Interpreter& in, const Value& self, Args&) {
  Clip* c = ClipFor(in, self);
  if (!c) return Value::Undef();
  Bounds b;
  // Bounds come back in stage twips.
  AddClipBounds(*c, ConcatenatedMatrix(*c), b);
  // A clip with nothing to draw gives a zero rectangle.
  if (!b.any) return NewRectangle(in, 0, 0, 0, 0);
  // The minimum is floored and the maximum is ceiled, so partly covered pixels count: xMin 30 and
  // xMax 95 twips give x 1 and width 5 - 1 = 4.
  const double x0 = std::floor(b.xMin / 20), y0 = std::floor(b.yMin / 20);
  return NewRectangle(in, x0, y0, std::ceil(b.xMax / 20) - x0, std::ceil(b.yMax / 20) - y0);
}

}  // namespace

Value TransformOf(Interpreter& in, Clip* c) {
  if (!c) return Value::Undef();
  // Each call builds a new Transform through its constructor, with the clip as argument, so the
  // object binds to that clip.
  return NewGeom(in, "Transform", {in.MakeClip(*c)});
}

void SetTransform(Interpreter& in, Clip* c, const Value& t) {
  if (!c || !c->holder || t.kind != Kind::Object) return;
  // Either member is applied only when it holds an object, through the same setters scripts reach,
  // so their checks apply.
  Args m{in.GetMember(t, "matrix")}, ct{in.GetMember(t, "colorTransform")};
  Value self = TransformOf(in, c);
  if (m[0].kind == Kind::Object) SetMatrix(in, self, m);
  if (ct[0].kind == Kind::Object) SetColorTransform(in, self, ct);
}

void InstallTransform(Interpreter& in, Object* pkg) {
  Object* proto = in.NewObject(in.GetStage().Script().protos.object);
  Accessor(in, proto, "matrix", GetMatrix, SetMatrix);
  Accessor(in, proto, "colorTransform", GetColorTransform, SetColorTransform);
  // These three have no setter, so they can only be read.
  Accessor(in, proto, "concatenatedMatrix", GetConcatenatedMatrix, nullptr);
  Accessor(in, proto, "concatenatedColorTransform", GetConcatenatedColorTransform, nullptr);
  Accessor(in, proto, "pixelBounds", GetPixelBounds, nullptr);
  DefineClass(in, pkg, "Transform", TransformCtor, proto);
}

}  // namespace swf::globals
