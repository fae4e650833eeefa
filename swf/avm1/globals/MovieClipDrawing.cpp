// MovieClip's drawing methods: fills, lines and gradients drawn by script.
#include <algorithm>
#include <cmath>

#include "swf/avm1/globals/Globals.h"
#include "swf/display/Drawing.h"

namespace swf::globals {

namespace {

Clip* SelfClip(Interpreter& in, const Value& self) { return self.kind == Kind::Clip ? in.ClipOf(self) : nullptr; }

// The clip's drawing, made on first use.
Drawing* DrawingOf(Interpreter& in, const Value& self) {
  Clip* c = SelfClip(in, self);
  if (!c) return nullptr;
  if (!c->drawing) {
    in.GetStage().Script().ChargeHeap(sizeof(Drawing));
    c->drawing = std::make_shared<Drawing>();
  }
  return c->drawing.get();
}

// The clip shows something new: it and the stage are drawn again.
void Changed(Interpreter& in, const Value& self) {
  if (Clip* c = SelfClip(in, self)) {
    if (c->holder) c->holder->Touch();
    in.GetStage().MarkChanged();
  }
}

std::uint8_t Alpha(Interpreter& in, const Value& v) {
  if (v.kind == Kind::Undefined) return 255;
  double a = in.Num(v);
  if (std::isnan(a)) return 0;
  return static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0, 100.0) * 2.55));
}

Rgba Color(Interpreter& in, const Value& rgb, const Value& alpha) {
  const std::uint32_t c = static_cast<std::uint32_t>(avm1::ToInt32(in.Num(rgb)));
  return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c),
          Alpha(in, alpha)};
}

// Pixels to twips; false for coordinates that are not numbers.
bool Twips(Interpreter& in, const Value& v, double& out) {
  const double d = in.Num(v);
  if (!std::isfinite(d)) return false;
  // Beyond the twips a movie can address the point is pinned.
  out = std::clamp(std::round(d * 20), -2147483647.0, 2147483647.0);
  return true;
}

double NumberMember(Interpreter& in, const Value& o, const char* name) { return in.Num(in.GetMember(o, name)); }

// The gradient's box, as an object of the box form ({matrixType: "box",
// x, y, w, h, r}), the 3x3 form ({a, b, d, e, g, h}: the square from -1 to
// 1) or a Matrix ({a, b, c, d, tx, ty}: the square 1638.4 pixels wide).
bool GradientMatrix(Interpreter& in, const Value& v, Matrix& m) {
  if (v.kind != Kind::Object) return false;
  constexpr double kHalfSquare = 16384;  // twips
  if (in.Str(in.GetMember(v, "matrixType")) == "box") {
    const double x = NumberMember(in, v, "x"), y = NumberMember(in, v, "y");
    const double w = NumberMember(in, v, "w"), h = NumberMember(in, v, "h"), r = NumberMember(in, v, "r");
    const double sx = w * 20 / (2 * kHalfSquare), sy = h * 20 / (2 * kHalfSquare);
    m = {std::cos(r) * sx, std::sin(r) * sx, -std::sin(r) * sy, std::cos(r) * sy, (x + w / 2) * 20, (y + h / 2) * 20};
  } else if (in.GetMember(v, "tx").kind != Kind::Undefined) {
    m = {NumberMember(in, v, "a"), NumberMember(in, v, "b"), NumberMember(in, v, "c"), NumberMember(in, v, "d"),
         NumberMember(in, v, "tx") * 20, NumberMember(in, v, "ty") * 20};
  } else {
    const double k = 20 / kHalfSquare;
    m = {NumberMember(in, v, "a") * k, NumberMember(in, v, "b") * k, NumberMember(in, v, "d") * k,
         NumberMember(in, v, "e") * k, NumberMember(in, v, "g") * 20, NumberMember(in, v, "h") * 20};
  }
  for (double d : {m.a, m.b, m.c, m.d, m.tx, m.ty})
    if (!std::isfinite(d)) return false;
  // Kept as a shape record's matrix is: 16.16 fixed point, cut toward zero.
  for (double* d : {&m.a, &m.b, &m.c, &m.d}) *d = std::trunc(*d * 65536) / 65536;
  return true;
}

std::vector<Value> Elements(Interpreter& in, const Value& v) {
  if (v.kind != Kind::Object) return {};
  if (v.obj->cls == Class::Array) return v.obj->elems;
  std::vector<Value> out;
  const double n = in.Num(in.GetMember(v, "length"));
  for (int i = 0; i < std::min(n, 16.0); ++i) out.push_back(in.GetMember(v, std::to_string(i)));
  return out;
}

// A gradient fill from the arguments of beginGradientFill and
// lineGradientStyle; nullopt when they do not make one.
std::optional<FillStyle> GradientFill(Interpreter& in, const Args& a) {
  // Extra arguments make no gradient.
  if (a.size() > 8) return std::nullopt;
  const std::string type = in.Str(Arg(a, 0));
  if (type != "linear" && type != "radial") return std::nullopt;
  std::vector<Value> colors = Elements(in, Arg(a, 1)), alphas = Elements(in, Arg(a, 2)),
                     ratios = Elements(in, Arg(a, 3));
  const std::size_t n = colors.size();
  if (n == 0 || alphas.size() != n || ratios.size() != n) return std::nullopt;
  FillStyle f;
  if (!GradientMatrix(in, Arg(a, 4), f.matrix)) return std::nullopt;
  f.type = type == "linear" ? FillStyle::Linear : FillStyle::Radial;
  for (std::size_t i = 0; i < std::min<std::size_t>(n, 15); ++i) {
    // Ratios count in whole steps, fractions cut off; out of range refuses the gradient.
    const std::int32_t r = avm1::ToInt32(in.Num(ratios[i]));
    if (r < 0 || r > 255) return std::nullopt;
    GradientRecord rec;
    rec.ratio = static_cast<std::uint8_t>(r);
    rec.color = Color(in, colors[i], alphas[i]);
    f.gradient.records.push_back(rec);
  }
  const std::string spread = in.Str(Arg(a, 5));
  f.gradient.spread = spread == "reflect" ? 1 : spread == "repeat" ? 2 : 0;
  f.gradient.interpolation = in.Str(Arg(a, 6)) == "linearRGB" ? 1 : 0;
  if (f.type == FillStyle::Radial && a.size() > 7) {
    const double focal = in.Num(a[7]);
    if (std::isfinite(focal) && focal != 0) {
      f.type = FillStyle::Focal;
      // Kept as the shape records keep it, in 8.8 fixed point, cut toward zero.
      f.gradient.focal = std::trunc(std::clamp(focal, -1.0, 1.0) * 256) / 256;
    }
  }
  return f;
}

Value BeginFill(Interpreter& in, const Value& self, Args& a) {
  Drawing* d = DrawingOf(in, self);
  if (!d) return Value::Undef();
  if (Arg(a, 0).kind == Kind::Undefined) {
    d->EndFill();
  } else {
    FillStyle f;
    f.color = Color(in, a[0], Arg(a, 1));
    d->BeginFill(f);
  }
  Changed(in, self);
  return Value::Undef();
}

Value BeginGradientFill(Interpreter& in, const Value& self, Args& a) {
  Drawing* d = DrawingOf(in, self);
  if (!d) return Value::Undef();
  // No type ends the fill; arguments that make no gradient change nothing.
  if (Arg(a, 0).kind == Kind::Undefined) {
    d->EndFill();
  } else if (std::optional<FillStyle> f = GradientFill(in, a)) {
    d->BeginFill(std::move(f));
  } else {
    return Value::Undef();
  }
  Changed(in, self);
  return Value::Undef();
}

Value EndFill(Interpreter& in, const Value& self, Args&) {
  if (Drawing* d = DrawingOf(in, self)) d->EndFill();
  Changed(in, self);
  return Value::Undef();
}

Value LineStyle(Interpreter& in, const Value& self, Args& a) {
  Drawing* d = DrawingOf(in, self);
  if (!d) return Value::Undef();
  if (Arg(a, 0).kind == Kind::Undefined) {
    d->SetLine(std::nullopt);
    return Value::Undef();
  }
  swf::LineStyle ls;
  double w = in.Num(a[0]);
  ls.width = static_cast<std::uint16_t>(std::isnan(w) ? 0 : std::lround(std::clamp(w, 0.0, 255.0) * 20));
  ls.color = Color(in, Arg(a, 1), Arg(a, 2));
  ls.pixelHinting = in.Bool(Arg(a, 3));
  const std::string scale = in.Str(Arg(a, 4));
  ls.noHScale = scale == "none" || scale == "horizontal";
  ls.noVScale = scale == "none" || scale == "vertical";
  const std::string caps = in.Str(Arg(a, 5)), joints = in.Str(Arg(a, 6));
  ls.startCap = ls.endCap = caps == "none" ? 1 : caps == "square" ? 2 : 0;
  ls.join = joints == "bevel" ? 1 : joints == "miter" ? 2 : 0;
  const double miter = in.Num(Arg(a, 7));
  ls.miterLimit = std::isnan(miter) ? 3 : std::clamp(miter, 1.0, 255.0);
  d->SetLine(ls);
  return Value::Undef();
}

Value LineGradientStyle(Interpreter& in, const Value& self, Args& a) {
  Drawing* d = DrawingOf(in, self);
  if (!d) return Value::Undef();
  if (std::optional<FillStyle> f = GradientFill(in, a)) d->SetLineFill(*f);
  return Value::Undef();
}

Value MoveTo(Interpreter& in, const Value& self, Args& a) {
  Drawing* d = DrawingOf(in, self);
  double x, y;
  if (d && Twips(in, Arg(a, 0), x) && Twips(in, Arg(a, 1), y)) d->MoveTo(x, y);
  return Value::Undef();
}

// Counts one more edge in the script heap; reports when the drawing is full.
void Drew(Interpreter& in, const Value& self, bool added) {
  if (!added) {
    in.GetStage().ReportLimit(Limit::DrawEdges);
    return;
  }
  in.GetStage().Script().ChargeHeap(2 * sizeof(ShapeGeometry::Segment));
  Changed(in, self);
}

Value LineTo(Interpreter& in, const Value& self, Args& a) {
  Drawing* d = DrawingOf(in, self);
  double x, y;
  if (d && Twips(in, Arg(a, 0), x) && Twips(in, Arg(a, 1), y)) Drew(in, self, d->LineTo(x, y));
  return Value::Undef();
}

Value CurveTo(Interpreter& in, const Value& self, Args& a) {
  Drawing* d = DrawingOf(in, self);
  double cx, cy, x, y;
  if (d && a.size() >= 4 && Twips(in, a[0], cx) && Twips(in, a[1], cy) && Twips(in, a[2], x) && Twips(in, a[3], y))
    Drew(in, self, d->CurveTo(cx, cy, x, y));
  return Value::Undef();
}

Value Clear(Interpreter& in, const Value& self, Args&) {
  Clip* c = SelfClip(in, self);
  if (c && c->drawing) {
    c->drawing->Clear();
    Changed(in, self);
  }
  return Value::Undef();
}

}  // namespace

void InstallMovieClipDrawing(Interpreter& in, Object* proto) {
  Method(in, proto, "beginFill", BeginFill);
  Method(in, proto, "beginGradientFill", BeginGradientFill);
  Method(in, proto, "endFill", EndFill);
  Method(in, proto, "lineStyle", LineStyle);
  Method(in, proto, "lineGradientStyle", LineGradientStyle);
  Method(in, proto, "moveTo", MoveTo);
  Method(in, proto, "lineTo", LineTo);
  Method(in, proto, "curveTo", CurveTo);
  Method(in, proto, "clear", Clear);
}

}  // namespace swf::globals
