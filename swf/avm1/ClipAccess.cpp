// Clips seen from scripts: properties, members, navigation, script-made clips.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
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

Value Interpreter::GetProperty(Clip* c, int index) {
  if (!c || index < 0 || index >= static_cast<int>(std::size(kPropertyNames))) return Value::Undef();
  const DisplayObject& o = *c->holder;
  const Matrix& m = o.matrix;
  switch (index) {
    case 0: return Value::Num(m.tx / 20.0);
    case 1: return Value::Num(m.ty / 20.0);
    case 2: return Value::Num(std::hypot(m.a, m.b) * 100);
    case 3: return Value::Num(std::hypot(m.c, m.d) * 100);
    case 4: return Value::Num(c->currentFrame);
    case 5:
    case 12: return Value::Num(c->TotalFrames());
    case 6: return Value::Num(o.cxform.aMul * 100.0 / 256.0);
    case 7: return Boolean(o.visible);
    case 8:
    case 9: return Value::Num(Extent(*c, m, index == 9));
    case 10: return Value::Num(std::atan2(m.b, m.a) * 180 / std::numbers::pi);
    case 11: {
      std::string p;
      for (const Clip* k = c; k && k->parent; k = k->parent) p = "/" + k->Name() + p;
      return MakeStr(p.empty() ? "/" : p);
    }
    case 13: return MakeStr(c->Name());
    case 16: return Value::Num(1);
    case 19: return MakeStr("HIGH");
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
    if (c->parent) {
      std::string name = Str(v);
      s_.Script().ChargeHeap(name.size());
      o.name = std::move(name);
    }
    return;
  }
  double d = Num(v);
  // What is not a number changes nothing.
  if (std::isnan(d)) return;
  if (index == 7) {
    o.visible = d != 0;
    s_.MarkChanged();
    return;
  }
  if (std::isinf(d)) {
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
    case 3: {
      double& p = index == 2 ? m.a : m.c;
      double& q = index == 2 ? m.b : m.d;
      double len = std::hypot(p, q);
      if (len == 0) {
        (index == 2 ? m.a : m.d) = d / 100;
      } else {
        p *= d / 100 / len;
        q *= d / 100 / len;
      }
      break;
    }
    case 6: o.cxform.aMul = static_cast<std::int16_t>(std::clamp(d * 2.56, -32768.0, 32767.0)); break;
    case 10: {
      double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
      double r = d * std::numbers::pi / 180;
      m.a = sx * std::cos(r);
      m.b = sx * std::sin(r);
      m.c = -sy * std::sin(r);
      m.d = sy * std::cos(r);
      break;
    }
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
  if (Clip* child = ChildNamed(c, name)) return MakeClip(child->button && version_ < 6 ? *c : *child);
  if (low == "__proto__") return c->proto.kind == Kind::Object ? c->proto : Value::Obj(ProtoOf(MakeClip(*c)));
  Object* proto = c->proto.kind == Kind::Object ? c->proto.obj
                  : c->field && s_.Script().protos.textField ? s_.Script().protos.textField
                                                             : s_.Script().protos.movieClip;
  avm1::Property* p = FindPropInChain(proto, Key(name));
  if (p && p->getter) return Call(Value::Obj(p->getter), MakeClip(*c), {});
  return p ? p->value : Value::Undef();
}

void Interpreter::SetClipMember(Clip* c, const std::string& name, const Value& v) {
  if (!c) return;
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
