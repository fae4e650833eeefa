// Clips seen from scripts: properties, members, navigation, script-made clips.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/display/TextField.h"
#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/avm1/globals/FilterObjects.h"
#include "swf/display/BitmapSurface.h"
#include "swf/avm1/globals/Globals.h"
#include "swf/display/ClipGeometry.h"
#include "swf/display/Drawing.h"
#include "swf/format/Reader.h"

namespace swf {

namespace {
double Extent(const Clip& c, const Matrix& m, bool height) {
  Bounds b;
  AddClipBounds(c, m, b);
  return b.any ? (height ? b.yMax - b.yMin : b.xMax - b.xMin) / 20.0 : 0;
}
}  // namespace

Value Interpreter::StartNewClip(Clip* c, const Value& init) {
  if (!c) return Value::Undef();
  std::uint64_t serial = c->serial;
  Value ref = MakeClip(*c);
  s_.BindClass(*c);
  if (init.kind == Kind::Object)
    for (const std::string& n : EnumerateNames(init)) SetMember(ref, n, GetMember(init, n));
  if (Clip* k = s_.FindClip(serial)) s_.StartClip(*k);
  if (Clip* k = s_.FindClip(serial)) s_.CallClass(*k);
  return s_.FindClip(serial) ? ref : Value::Undef();
}

Value Interpreter::DuplicateClip(Clip* src, const std::string& name, double depth, const Value& init) {
  if (!src || !src->parent || !std::isfinite(depth)) return Value::Undef();
  const DisplayObject& h = *src->holder;
  // The copy may take the source's place: keep what it drew first.
  std::shared_ptr<Drawing> drawn = src->drawing ? std::make_shared<Drawing>(*src->drawing) : nullptr;
  Clip* c = s_.CreateClip(*src->parent, h.character, h.characterId, name, avm1::ToInt32(depth), &h);
  if (c) c->drawing = std::move(drawn);  // what scripts drew is copied too
  return StartNewClip(c, init);
}

Clip* Interpreter::ClipOf(const Value& v) {
  if (v.kind == Kind::Clip) {
    if (v.clipSerial)
      if (Clip* c = s_.FindClip(v.clipSerial)) return c;
    return s_.ResolveTarget(s_.root_.get(), v.str());
  }
  if (v.kind == Kind::String) return s_.ResolveTarget(Original(), v.str());
  return nullptr;
}

namespace {
// Scale and rotation as the player reports them: remembered once read or
// set; from the matrix otherwise.
void KnowTransform(DisplayObject& o) {
  if (o.transformKnown) return;
  const Matrix& m = o.matrix;
  o.xscale = std::hypot(m.a, m.b) * 100;
  o.yscale = std::hypot(m.c, m.d) * 100;
  o.rotation = std::atan2(m.b, m.a) * 180 / std::numbers::pi;
  o.transformKnown = true;
}

// The matrix from the remembered scale and rotation; the skew between the
// axes stays. Values no matrix can hold leave it as it was.
void ComposeTransform(DisplayObject& o) {
  Matrix& m = o.matrix;
  const double rx = std::atan2(m.b, m.a), ry = std::atan2(-m.c, m.d);
  const double skew = std::isfinite(rx) && std::isfinite(ry) && (m.a || m.b) && (m.c || m.d) ? ry - rx : 0;
  const double r = o.rotation * std::numbers::pi / 180;
  const double sx = o.xscale / 100, sy = o.yscale / 100;
  // A factor of 0 stays 0 under any scale, an endless one too.
  auto times = [](double scale, double f) { return std::abs(f) < 1e-15 ? 0.0 : scale * f; };
  Matrix n = m;
  n.a = times(sx, std::cos(r));
  n.b = times(sx, std::sin(r));
  n.c = -times(sy, std::sin(r + skew));
  n.d = times(sy, std::cos(r + skew));
  // 16.16 fixed point: the largest factor it holds.
  constexpr double kMaxFactor = 32767.0;
  for (double* v : {&n.a, &n.b, &n.c, &n.d}) {
    if (std::isnan(*v)) return;
    *v = std::clamp(*v, -kMaxFactor, kMaxFactor);
  }
  m = n;
}

// The quality names by _highquality's numbers.
const char* const kQualities[] = {"LOW", "HIGH", "BEST"};
}  // namespace

Value Interpreter::GetProperty(Clip* c, int index) {
  if (!c || index < 0 || index >= static_cast<int>(std::size(kPropertyNames))) return Value::Undef();
  DisplayObject& o = *c->holder;
  const Matrix& m = o.matrix;
  switch (index) {
    case 0: return Value::Num(m.tx / 20.0);
    case 1: return Value::Num(m.ty / 20.0);
    case 2:
    case 3:
    case 10:
      KnowTransform(o);
      return Value::Num(index == 2 ? o.xscale : index == 3 ? o.yscale : o.rotation);
    case 4: return Value::Num(c->currentFrame);
    case 5:
    case 12: return Value::Num(c->TotalFrames());
    case 6: return Value::Num(o.cxform.aMul * 100.0 / 256.0);
    case 7: return Boolean(o.visible);
    case 8:
    case 9: return Value::Num(Extent(*c, m, index == 9));
    case 11: {
      std::string p;
      for (const Clip* k = c; k && k->parent; k = k->parent) p = "/" + k->Name() + p;
      return MakeStr(p.empty() ? "/" : p);
    }
    case 13: return MakeStr(c->Name());
    case 16: {
      const std::string& q = s_.quality;
      return Value::Num(q == "LOW" ? 0 : q == "BEST" ? 2 : 1);
    }
    case 17: return version_ >= 7 ? Boolean(s_.focusRect) : Value::Num(s_.focusRect ? 1 : 0);
    case 18: return Value::Num(s_.soundBufferTime);
    case 19: return MakeStr(s_.quality);
    case 20:
    case 21: {
      // The pointer in the clip's own space.
      Matrix inv;
      if (!Invert(ConcatenatedMatrix(*c), inv)) return Value::Num(0);
      const double x = s_.pointerX, y = s_.pointerY;
      const double local = index == 20 ? inv.a * x + inv.c * y + inv.tx : inv.b * x + inv.d * y + inv.ty;
      return Value::Num(std::round(local) / 20.0);
    }
    default: return Value::Num(0);
  }
}

void Interpreter::SetProperty(Clip* c, int index, const Value& v) {
  if (!c) return;
  DisplayObject& o = *c->holder;
  Matrix& m = o.matrix;
  if (index == 13) {
    // NaN names a clip "0" from SWF 7 on.
    std::string name = version_ >= 7 && v.kind == Kind::Number && std::isnan(v.num) ? std::string("0") : Str(v);
    s_.Script().ChargeHeap(name.size());
    o.name = std::move(name);
    return;
  }
  if (index == 19) {
    std::string q = Str(v);
    for (char& ch : q) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (q == "LOW" || q == "MEDIUM" || q == "HIGH" || q == "BEST") {
      s_.quality = q;
      s_.qualityFromScript = true;
    }
    return;
  }
  if (index == 17 && v.kind == Kind::Object) {
    // An object turns the focus rectangle off without being asked for its value.
    s_.focusRect = false;
    return;
  }
  // Properties take numbers; undefined and null are none in every version.
  double d = v.kind == Kind::Undefined || v.kind == Kind::Null ? std::nan("") : Num(v);
  // What is not a number changes nothing.
  if (std::isnan(d)) return;
  switch (index) {
    case 7:
      o.visible = d != 0;
      s_.MarkChanged();
      return;
    case 16: {
      const double t = std::trunc(d);
      s_.quality = kQualities[t == 0 ? 0 : t >= 2 ? 2 : 1];
      s_.qualityFromScript = true;
      return;
    }
    case 17: s_.focusRect = d != 0; return;
    case 18: s_.soundBufferTime = std::isinf(d) ? INT32_MIN : avm1::ToInt32(d); return;
    default: break;
  }
  if (std::isinf(d) && index != 2 && index != 3 && index != 10) {
    // Positions overflow to the lowest twip; an endless alpha is none.
    if (index == 0) m.tx = INT32_MIN;
    else if (index == 1) m.ty = INT32_MIN;
    else if (index == 6) o.cxform.aMul = 0;
    else return;
    s_.MarkChanged();
    return;
  }
  if (index == 8 || index == 9) {
    // Width and height set the scale that gives the contents that size.
    double local = Extent(*c, Matrix{}, index == 9);
    if (local <= 0) return;
    index = index == 8 ? 2 : 3;
    d = d / local * 100;
  }
  switch (index) {
    case 0: m.tx = d * 20; break;
    case 1: m.ty = d * 20; break;
    case 2:
    case 3:
    case 10:
      KnowTransform(o);
      if (index == 2) o.xscale = d;
      else if (index == 3) o.yscale = d;
      else {
        // Kept within (-180, 180]; endless turns are no angle.
        double r = std::fmod(d, 360);
        if (r > 180) r -= 360;
        else if (r <= -180) r += 360;
        o.rotation = r;
      }
      ComposeTransform(o);
      break;
    case 6: o.cxform.aMul = static_cast<std::int16_t>(std::clamp(d * 2.56, -32768.0, 32767.0)); break;
    default: return;
  }
  s_.MarkChanged();
}

Value Interpreter::GetClipMember(Clip* c, const std::string& name) {
  if (!c) return Value::Undef();
  int prop = PropertyIndex(name);
  if (prop >= 0) return GetProperty(c, prop);
  std::string low = version_ >= 7 ? name : ToLower(name);
  if (low == "_parent") {
    // Before SWF 6 a button is no object of its own: scripts see the clip holding it.
    Clip* p = c->parent;
    while (p && p->button && version_ < 6 && p->parent) p = p->parent;
    return p ? MakeClip(*p) : Value::Undef();
  }
  if (low == "_root") return MakeClip("_level0");
  if (low == "_global" && version_ >= 6) return Value::Obj(s_.Script().global);
  Value effect;
  if (globals::GetClipEffect(*this, *c, name, effect)) return effect;
  if (c->field && globals::GetFieldMember(*this, *c, name, effect)) return effect;
  if (low == "transform" && version_ >= 8) return globals::TransformOf(*this, c);
  if (low.size() > 6 && low.compare(0, 6, "_level") == 0 &&
      low.find_first_not_of("0123456789", 6) == std::string::npos) {
    // One movie plays: _level0 is its root, no other level holds anything.
    return low.find_first_not_of('0', 6) == std::string::npos ? MakeClip("_level0") : Value::Undef();
  }
  auto it = c->vars.find(Key(name));
  if (it != c->vars.end()) return it->second;
  if (auto acc = c->accessors.find(Key(name)); acc != c->accessors.end()) {
    const Value getter = acc->second.first;
    return Call(getter, MakeClip(*c), {});
  }
  if (Clip* child = ChildNamed(c, name)) return MakeClip(child->button && version_ < 6 ? *c : *child);
  if (low == "__proto__") return c->proto.kind == Kind::Object ? c->proto : Value::Obj(ProtoOf(MakeClip(*c)));
  Object* proto = c->proto.kind == Kind::Object ? c->proto.obj
                  : c->field && s_.Script().protos.textField ? s_.Script().protos.textField
                                                             : s_.Script().protos.movieClip;
  avm1::Property* p = FindPropInChain(proto, Key(name));
  if (p && p->getter) return Call(Value::Obj(p->getter), MakeClip(*c), {});
  return p ? p->value : Value::Undef();
}

void Interpreter::SetClipMember(Clip* c, const std::string& name, const Value& assigned) {
  if (!c) return;
  Value v = assigned;
  int prop = PropertyIndex(name);
  if (prop >= 0) return SetProperty(c, prop, v);
  if (globals::SetClipEffect(*this, *c, name, v)) return;
  if (c->field && globals::SetFieldMember(*this, *c, name, v)) return;
  if (version_ >= 8 && name == "transform") return globals::SetTransform(*this, c, v);
  std::string key = Key(name);
  if (key == "__proto__") {
    c->proto = v.kind == Kind::Object ? v : Value::Undef();
    return;
  }
  if (auto acc = c->accessors.find(key); acc != c->accessors.end()) {
    // Its own addProperty: the setter runs; without one it cannot be set.
    const Value setter = acc->second.second;
    if (setter.kind == Kind::Object) Call(setter, MakeClip(*c), {v});
    return;
  }
  if (c->watches.count(key)) {
    const Value self = MakeClip(*c);
    auto it = c->vars.find(key);
    const Value old = it != c->vars.end() ? it->second : Value::Undef();
    v = Watched([this, self]() -> avm1::Watches* { Clip* k = ClipOf(self); return k ? &k->watches : nullptr; }, key,
                self, old, assigned);
    // The callback may have removed the clip.
    if (!(c = ClipOf(self))) return;
  }
  auto it = c->vars.find(key);
  if (it == c->vars.end()) {
    // A property its prototype defines with addProperty: its setter runs;
    // without one it cannot be set.
    Object* proto = c->proto.kind == Kind::Object ? c->proto.obj
                    : c->field && s_.Script().protos.textField ? s_.Script().protos.textField
                                                               : s_.Script().protos.movieClip;
    if (avm1::Property* p = FindPropInChain(proto, key); p && (p->getter || p->setter)) {
      if (p->setter) Call(Value::Obj(p->setter), MakeClip(*c), {v});
      return;
    }
  }
  if (it != c->vars.end()) {
    it->second = v;
  } else if (c->vars.size() < 100000) {
    s_.Script().ChargeHeap(avm1::Runtime::kEntryCost + key.size());
    c->vars.emplace(std::move(key), v);
  }
}

void Interpreter::GotoValue(Clip* c, const Value& frame, bool play, int bias) {
  if (!c) return;
  std::int32_t number = 0;
  if (frame.kind == Kind::Number) {
    number = avm1::ToInt32(frame.num);
  } else {
    // Anything else is read as text: a whole number, or a label.
    std::string f = Str(frame);
    auto colon = f.rfind(':');
    if (colon != std::string::npos) {
      c = s_.ResolveTarget(c, f.substr(0, colon));
      f = f.substr(colon + 1);
      if (!c) return;
    }
    std::size_t digits = f.size() > 1 && (f[0] == '-' || f[0] == '+') ? 1 : 0;
    bool whole = digits < f.size() && f.find_first_not_of("0123456789", digits) == std::string::npos;
    if (whole) {
      number = avm1::ToInt32(std::strtod(f.c_str(), nullptr));
    } else {
      if (auto idx = c->timeline.FindLabel(f)) s_.Goto(*c, static_cast<int>(std::min<long long>(*idx + 1LL + bias, INT_MAX)), play);
      return;
    }
  }
  // Frames count from 1 in 32 bits: 0 and below name none, and the count
  // wraps (-2147483648 is past the end).
  const std::int32_t zeroBased = static_cast<std::int32_t>(static_cast<std::uint32_t>(number) - 1u);
  if (zeroBased < 0) return;
  s_.Goto(*c, static_cast<int>(std::min<long long>(zeroBased + 1LL + bias, INT_MAX)), play);
}

void Interpreter::GetUrl(const std::string& url, const std::string& target, int method) {
  static const std::string kFs = "FSCommand:";
  if (StartsWithNoCase(url, kFs)) {
    if (s_.cb_.fsCommand) s_.cb_.fsCommand(url.substr(kFs.size()), target);
    return;
  }
  std::string low = ToLower(target);
  // A level or a clip as target loads a movie there: no window opens.
  if (low.size() > 6 && low.compare(0, 6, "_level") == 0 &&
      low.find_first_not_of("0123456789", 6) == std::string::npos)
    return;
  if (!target.empty() && target[0] != '_') {
    Value found;
    Clip* base = Original();
    if (base && ResolvePath(MakeClip(*base), target, false, false, found) && found.kind == Kind::Clip)
      return;
  }
  // "blank" in any case is the new window the player calls "_blank".
  UrlRequest request;
  request.url = url;
  request.target = low == "blank" || low == "_blank" ? std::string("_blank") : target;
  if (method == 1 || method == 2) {
    request.method = method == 1 ? "GET" : "POST";
    // The timeline's variables go along, newest first as for..in lists them.
    if (Clip* c = Scope())
      for (auto it = c->vars.rbegin(); it != c->vars.rend(); ++it)
        request.variables.emplace_back(it->first, Str(it->second));
  }
  if (s_.cb_.getURL) s_.cb_.getURL(request);
}

void Interpreter::CallFrame(const Value& frame) {
  // Under a tellTarget that names no clip, call() runs the code's own timeline.
  Clip* c = Target() ? Target() : Original();
  if (!c) return;
  CallGuard guard(s_);
  int index = -1;
  std::string f = Str(frame);
  auto colon = f.rfind(':');
  if (colon != std::string::npos) {
    c = s_.ResolveTarget(c, f.substr(0, colon));
    f = f.substr(colon + 1);
    if (!c) return;
  }
  double n = avm1::StringToNumber(f, version_);
  if (std::isfinite(n)) {
    // Frame numbers wrap at 32 bits.
    long long i = static_cast<long long>(avm1::ToInt32(n)) - 1;
    if (i >= 0 && i < c->TotalFrames()) index = static_cast<int>(i);
  }
  else if (auto l = c->timeline.FindLabel(f)) index = *l;
  if (index < 0 || index >= c->TotalFrames()) return;
  for (const ControlTag& t : c->timeline.frames[index].tags)
    if (t.kind == ControlTag::Kind::Action) {
      Interpreter in(s_, c->serial, callDepth_ + 1);
      in.code_ = t.actions.data();
      in.size_ = t.actions.size();
      in.Exec(in.size_);
    }
}

}  // namespace swf
