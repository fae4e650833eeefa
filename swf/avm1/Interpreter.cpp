// ActionScript 1/2 byte-code interpreter: frame scripts, functions, objects.
#include "swf/avm1/Interpreter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/Error.h"
#include "swf/avm1/Decode.h"
#include "swf/format/Reader.h"

namespace swf {

using avm1::Value;
using avm1::Object;
using Kind = avm1::Value::Kind;
using Class = avm1::Object::Class;
using avm1::Op;

namespace {

const char* const kPropertyNames[] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha",
    "_visible", "_width", "_height", "_rotation", "_target", "_framesloaded", "_name",
    "_droptarget", "_url", "_highquality", "_focusrect", "_soundbuftime", "_quality",
    "_xmouse", "_ymouse"};

int PropertyIndex(const std::string& name) {
  if (name.empty() || name[0] != '_') return -1;
  std::string low = ToLower(name);
  for (int i = 0; i < static_cast<int>(std::size(kPropertyNames)); ++i)
    if (low == kPropertyNames[i]) return i;
  return -1;
}

// Finite numbers into int range (frame numbers, property indexes).
int ClampInt(double d) { return static_cast<int>(std::clamp(std::trunc(d), -1e9, 1e9)); }

// Joined without spare capacity: long strings are kept as they are made.
std::string Concat(const std::string& a, const std::string& b) {
  std::string r;
  r.reserve(a.size() + b.size());
  r += a;
  r += b;
  return r;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && ToLower(s.substr(0, prefix.size())) == ToLower(prefix);
}

// "0", "12": array element names. Leading zeros and signs name plain properties.
bool ArrayIndex(const std::string& name, std::size_t& out) {
  if (name.empty() || name.size() > 9 || (name.size() > 1 && name[0] == '0')) return false;
  std::size_t v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  out = v;
  return true;
}

using limits::kMaxArrayLength;
using limits::kMaxProtoChain;

// Counts nested script entries of every kind (calls, try blocks, call() of
// frames) across interpreters: each takes machine stack.
struct CallGuard {
  explicit CallGuard(Stage& s) : stage(s) {
    if (++stage.Script().depth > limits::kMaxScriptDepth) {
      --stage.Script().depth;
      stage.Script().Halt(Limit::ScriptDepth);
    }
  }
  ~CallGuard() { --stage.Script().depth; }
  Stage& stage;
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;
};

}  // namespace

Interpreter::Interpreter(Stage& s, std::uint64_t clip, int callDepth)
    : s_(s), original_(clip), target_(clip), version_(s.movie_->header.version),
      callDepth_(callDepth), stack_(s.Script().stack) {
  if (!s_.Script().global) InstallBuiltins(*this);
}

void Interpreter::Run(const std::vector<std::uint8_t>& code) {
  code_ = code.data();
  size_ = code.size();
  pc_ = 0;
  try {
    Exec(size_);
  } catch (const ScriptHalt&) {
  } catch (const ScriptThrow&) {  // uncaught: the rest of the script is skipped
  } catch (const Error&) {        // malformed record
  } catch (const std::bad_alloc&) {
    s_.ReportLimit(Limit::Memory);
  } catch (const std::length_error&) {
    s_.ReportLimit(Limit::Memory);
  }
}

void Interpreter::RunHandler(const char* method) {
  Clip* c = Original();
  if (!c) return;
  try {
    CallMethod(MakeClip(s_.TargetPath(*c)), method, {});
  } catch (const ScriptHalt&) {
  } catch (const ScriptThrow&) {
  } catch (const Error&) {
  } catch (const std::bad_alloc&) {
    s_.ReportLimit(Limit::Memory);
  } catch (const std::length_error&) {
    s_.ReportLimit(Limit::Memory);
  }
}

void Interpreter::Exec(std::size_t end) {
  const std::size_t begin = pc_;
  while (pc_ < end && pc_ >= begin && !returned_) {
    while (!withs_.empty() && (pc_ >= withs_.back().end || pc_ < withs_.back().begin)) {
      scope_ = withs_.back().saved;
      withs_.pop_back();
    }
    Spend(1);
    avm1::Action a = avm1::DecodeAction(code_, size_, pc_);
    if (a.op == Op::End) {
      pc_ = end;
      break;
    }
    pc_ = a.next;
    Step(a);
  }
}

std::vector<Value> Interpreter::PopArgs() {
  double n = PopNum();
  std::vector<Value> args;
  std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e6)) : 0;
  count = std::min(count, stack_.size() - std::min(stack_.size(), base_));
  args.reserve(count);
  for (std::size_t i = 0; i < count; ++i) args.push_back(Pop());
  return args;
}

Value* Interpreter::Register(unsigned n) {
  if (inFunction_) return n < localRegs_.size() ? &localRegs_[n] : nullptr;
  return n < 4 ? &s_.Script().registers[n] : nullptr;
}

// ---- conversions that may call script ----

std::string Interpreter::Str(const Value& v) {
  if (v.kind != Kind::Object) return avm1::ToString(v, version_);
  if (v.obj->cls == Class::Function && !v.obj->Find(Key("toString"))) {
    // Functions print as their type unless the script gave them a toString.
    Value m = GetMember(v, "toString");
    if (m.obj && m.obj->native && m.obj == GetMember(Value::Obj(s_.Script().protos.object), "toString").obj)
      return "[type Function]";
  }
  Value r = CallMethod(v, "toString", {});
  if (r.kind == Kind::Object) return r.obj->IsFunction() ? "[type Function]" : "[object Object]";
  if (r.kind == Kind::Undefined && !GetMember(v, "toString").obj)
    return v.obj->IsFunction() ? "[type Function]" : "[object Object]";
  return avm1::ToString(r, version_);
}

Value Interpreter::Primitive(const Value& v) {
  if (v.kind != Kind::Object) return v;
  Value r = CallMethod(v, "valueOf", {});
  if (r.kind == Kind::Object) return MakeStr(Str(v));
  if (r.kind == Kind::Undefined && !GetMember(v, "valueOf").obj) return MakeStr(Str(v));
  return r;
}

double Interpreter::Num(const Value& v) {
  if (v.kind == Kind::Object) {
    Value p = Primitive(v);
    if (p.kind == Kind::Object) return std::nan("");
    return avm1::ToNumber(p, version_);
  }
  return avm1::ToNumber(v, version_);
}

void Interpreter::Trace(const Value& v) {
  std::string text = v.kind == Kind::Undefined ? "undefined" : Str(v);
  if (s_.cb_.trace) s_.cb_.trace(text);
}

// ---- objects ----

Object* Interpreter::NewArray(std::vector<Value> elems) {
  ChargeElements(elems.size());
  Object* a = NewObject(s_.Script().protos.array);
  a->cls = Class::Array;
  a->elems = std::move(elems);
  return a;
}

Object* Interpreter::NewFunction(avm1::NativeFn f, Object* prototype) {
  Object* o = NewObject(s_.Script().protos.function);
  o->cls = Class::Function;
  o->native = f;
  if (prototype) {
    o->Set(Key("prototype"), "prototype", Value::Obj(prototype), avm1::kDontEnum);
    prototype->Set(Key("constructor"), "constructor", Value::Obj(o), avm1::kDontEnum);
  }
  return o;
}

Object* Interpreter::ProtoOf(const Value& v) {
  switch (v.kind) {
    case Kind::Object: return v.obj->proto;
    case Kind::String: return s_.Script().protos.string;
    case Kind::Number: return s_.Script().protos.number;
    case Kind::Bool: return s_.Script().protos.boolean;
    case Kind::Clip: return s_.Script().protos.movieClip;
    default: return nullptr;
  }
}

namespace {
// Finds a property along the prototype chain starting at o.
const Value* FindInChain(Object* o, const std::string& key, Object** holder) {
  for (int i = 0; o && i < kMaxProtoChain; ++i, o = o->proto) {
    if (avm1::Property* p = o->Find(key)) {
      if (holder) *holder = o;
      return &p->value;
    }
  }
  return nullptr;
}
}  // namespace

Value Interpreter::GetMember(const Value& obj, const std::string& name) {
  std::string key = Key(name);
  switch (obj.kind) {
    case Kind::Clip: return GetClipMember(ClipOf(obj), name);
    case Kind::String:
      if (key == "length") return Value::Num(static_cast<double>(obj.str().size()));
      break;
    case Kind::Object: {
      Object* o = obj.obj;
      if (o->cls == Class::Super) {
        const Value* v = FindInChain(o->proto, key, nullptr);
        return v ? *v : Value::Undef();
      }
      if (key == "__proto__") return o->proto ? Value::Obj(o->proto) : Value::Undef();
      if (o->cls == Class::Array) {
        if (key == "length") return Value::Num(static_cast<double>(o->elems.size()));
        std::size_t i;
        if (ArrayIndex(name, i)) return i < o->elems.size() ? o->elems[i] : Value::Undef();
      }
      if (o->cls == Class::String && key == "length")
        return Value::Num(static_cast<double>(o->primitive.str().size()));
      const Value* v = FindInChain(o, key, nullptr);
      return v ? *v : Value::Undef();
    }
    default: break;
  }
  const Value* v = FindInChain(ProtoOf(obj), key, nullptr);
  return v ? *v : Value::Undef();
}

void Interpreter::SetMember(const Value& obj, const std::string& name, const Value& v) {
  if (obj.kind == Kind::Clip) return SetClipMember(ClipOf(obj), name, v);
  if (obj.kind != Kind::Object) return;
  Object* o = obj.obj;
  std::string key = Key(name);
  if (key == "__proto__") {
    o->proto = v.kind == Kind::Object ? v.obj : nullptr;
    return;
  }
  if (o->cls == Class::Array) {
    std::size_t i;
    if (key == "length") {
      double n = Num(v);
      if (std::isfinite(n) && n >= 0) {
        std::size_t len = std::min(static_cast<std::size_t>(n), kMaxArrayLength);
        if (len > o->elems.size()) ChargeElements(len - o->elems.size());
        o->elems.resize(len);
      }
      return;
    }
    if (ArrayIndex(name, i) && i < kMaxArrayLength) {
      if (i >= o->elems.size()) {
        ChargeElements(i + 1 - o->elems.size());
        o->elems.resize(i + 1);
      }
      o->elems[i] = v;
      return;
    }
  }
  if (avm1::Property* p = o->Find(key)) {
    if (!(p->flags & avm1::kReadOnly)) p->value = v;
    return;
  }
  if (o->props.size() >= limits::kMaxScriptObjects) throw Error("too many properties");
  s_.Script().ChargeHeap(avm1::Runtime::kEntryCost + 2 * name.size());
  o->Set(key, name, v);
}

bool Interpreter::InstanceOf(const Value& v, Object* ctor) {
  if (!ctor || v.kind != Kind::Object) return false;
  Value proto = GetMember(Value::Obj(ctor), "prototype");
  if (proto.kind != Kind::Object) return false;
  Object* o = v.obj->proto;
  for (int i = 0; o && i < kMaxProtoChain; ++i, o = o->proto)
    if (o == proto.obj) return true;
  return false;
}

Value Interpreter::Call(const Value& fn, const Value& thisv, std::vector<Value> args) {
  if (fn.kind != Kind::Object || !fn.obj->IsFunction()) return Value::Undef();
  CallGuard guard(s_);
  Spend(1);
  if (fn.obj->native) return fn.obj->native(*this, thisv, args);
  if (!fn.obj->fn) return Value::Undef();
  Object* superProto = nullptr;
  if (thisv.kind == Kind::Object) superProto = thisv.obj->proto ? thisv.obj->proto->proto : nullptr;
  return CallScript(fn.obj, thisv, args, superProto);
}

Value Interpreter::CallMethod(const Value& obj, const std::string& name, std::vector<Value> args) {
  if (obj.kind == Kind::Object && obj.obj->cls == Class::Super) {
    Object* sup = obj.obj;
    Value self = sup->primitive;
    Object* holder = nullptr;
    const Value* m = FindInChain(sup->proto, Key(name.empty() ? "constructor" : name), &holder);
    if (!m || m->kind != Kind::Object || !m->obj->IsFunction()) return Value::Undef();
    Value f = *m;
    CallGuard guard(s_);
    Spend(1);
    if (f.obj->native) return f.obj->native(*this, self, args);
    return CallScript(f.obj, self, args, holder ? holder->proto : nullptr);
  }
  if (name.empty()) return Call(obj, Value::Undef(), std::move(args));
  Object* holder = nullptr;
  Value f;
  if (obj.kind == Kind::Object) {
    const Value* m = nullptr;
    std::string key = Key(name);
    if (obj.obj->cls != Class::Array || key != "length") m = FindInChain(obj.obj, key, &holder);
    if (m) f = *m;
  } else {
    f = GetMember(obj, name);
  }
  if (f.kind != Kind::Object || !f.obj->IsFunction()) return Value::Undef();
  CallGuard guard(s_);
  Spend(1);
  if (f.obj->native) return f.obj->native(*this, obj, args);
  if (!f.obj->fn) return Value::Undef();
  Object* superProto = holder ? holder->proto : (obj.kind == Kind::Object ? obj.obj->proto : nullptr);
  return CallScript(f.obj, obj, args, superProto);
}

Value Interpreter::Construct(const Value& ctor, std::vector<Value> args) {
  if (ctor.kind != Kind::Object || !ctor.obj->IsFunction()) return Value::Undef();
  Value protoV = GetMember(ctor, "prototype");
  Object* o = NewObject(protoV.kind == Kind::Object ? protoV.obj : s_.Script().protos.object);
  o->Set(Key("__constructor__"), "__constructor__", ctor, avm1::kDontEnum);
  if (version_ < 7) o->Set(Key("constructor"), "constructor", ctor, avm1::kDontEnum);
  CallGuard guard(s_);
  Spend(1);
  if (ctor.obj->native) {
    constructing_ = true;
    Value r = ctor.obj->native(*this, Value::Obj(o), args);
    constructing_ = false;
    return r.kind == Kind::Object ? r : Value::Obj(o);
  }
  if (ctor.obj->fn) CallScript(ctor.obj, Value::Obj(o), args, o->proto ? o->proto->proto : nullptr);
  return Value::Obj(o);
}

Value Interpreter::CallScript(Object* f, const Value& thisv, std::vector<Value>& args, Object* superProto) {
  const avm1::ScriptFunction& sf = *f->fn;
  std::uint64_t base = s_.FindClip(sf.baseClip) ? sf.baseClip : original_;
  if (version_ < 6 && thisv.kind == Kind::Clip)
    if (Clip* c = ClipOf(thisv)) base = c->serial;
  Interpreter child(s_, base, callDepth_ + 1);
  child.inFunction_ = true;
  child.base_ = stack_.size();
  child.code_ = sf.code;
  child.size_ = sf.size;
  child.pool_ = sf.pool;
  child.this_ = thisv;
  Object* act = NewObject(nullptr);
  act->cls = Class::Activation;
  act->scopeParent = sf.scope;
  child.scope_ = act;
  child.activation_ = act;
  Object* argsObj = nullptr;
  auto arguments = [&] {
    if (!argsObj) {
      argsObj = NewArray(args);
      argsObj->Set(Key("callee"), "callee", Value::Obj(f), avm1::kDontEnum);
    }
    return Value::Obj(argsObj);
  };
  auto superValue = [&] {
    if (!superProto) return Value::Undef();
    Object* s = NewObject(superProto);
    s->cls = Class::Super;
    s->primitive = thisv;
    return Value::Obj(s);
  };
  if (!sf.v2) {
    child.localRegs_.resize(4);
    act->Set(Key("arguments"), "arguments", arguments());
    if (superProto) act->Set(Key("super"), "super", superValue());
    for (std::size_t i = 0; i < sf.params.size(); ++i)
      act->Set(Key(sf.params[i].second), sf.params[i].second, i < args.size() ? args[i] : Value::Undef());
  } else {
    child.localRegs_.resize(std::max<std::size_t>(sf.registers, 1));
    std::size_t r = 1;
    auto preload = [&](Value v) {
      if (r < child.localRegs_.size()) child.localRegs_[r] = std::move(v);
      ++r;
    };
    std::uint16_t fl = sf.flags;
    Clip* baseClip = s_.FindClip(base);
    if (fl & 0x01) preload(thisv);
    if (fl & 0x04) preload(arguments());
    else if (!(fl & 0x08)) act->Set(Key("arguments"), "arguments", arguments());
    if (fl & 0x10) preload(superValue());
    else if (!(fl & 0x20) && superProto) act->Set(Key("super"), "super", superValue());
    if (fl & 0x40) preload(MakeClip("_level0"));
    if (fl & 0x80)
      preload(baseClip && baseClip->parent ? MakeClip(s_.TargetPath(*baseClip->parent)) : Value::Undef());
    if (fl & 0x100) preload(Value::Obj(s_.Script().global));
    if (fl & 0x02) child.this_ = Value::Undef();
    for (std::size_t i = 0; i < sf.params.size(); ++i) {
      Value v = i < args.size() ? args[i] : Value::Undef();
      auto [reg, name] = sf.params[i];
      if (reg) {
        if (reg < child.localRegs_.size()) child.localRegs_[reg] = v;
      } else {
        act->Set(Key(name), name, v);
      }
    }
  }
  child.pc_ = 0;
  child.Exec(child.size_);
  if (stack_.size() > child.base_) stack_.resize(child.base_);
  return child.returned_ ? child.result_ : Value::Undef();
}

// ---- script-made clips ----

Value Interpreter::StartNewClip(Clip* c, const Value& init) {
  if (!c) return Value::Undef();
  std::uint64_t serial = c->serial;
  Value ref = MakeClip(s_.TargetPath(*c));
  if (init.kind == Kind::Object)
    for (const std::string& n : EnumerateNames(init)) SetMember(ref, n, GetMember(init, n));
  if (Clip* k = s_.FindClip(serial)) s_.StartClip(*k);
  return s_.FindClip(serial) ? ref : Value::Undef();
}

Value Interpreter::DuplicateClip(Clip* src, const std::string& name, double depth, const Value& init) {
  if (!src || !src->parent || !std::isfinite(depth)) return Value::Undef();
  const DisplayObject& h = *src->holder;
  Clip* c = s_.CreateClip(*src->parent, h.character, h.characterId, name, avm1::ToInt32(depth), &h);
  return StartNewClip(c, init);
}

// ---- variables ----

Clip* Interpreter::ClipOf(const Value& v) {
  if (v.kind == Kind::Clip) return s_.ResolveTarget(s_.root_.get(), v.str());
  if (v.kind == Kind::String) return s_.ResolveTarget(Original(), v.str());
  return nullptr;
}

namespace {
// Box of a clip's shapes under m, from their declared bounds (strokes included).
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void Add(double x, double y) {
    if (!any) {
      x0 = x1 = x;
      y0 = y1 = y;
      any = true;
    }
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
};
void AddBounds(const Clip& c, const Matrix& m, Box& box) {
  for (const auto& [depth, o] : c.displayList) {
    Matrix om = m * o.matrix;
    if (o.clip) {
      AddBounds(*o.clip, om, box);
    } else if (o.character && o.character->kind == Character::Kind::Shape) {
      const Rect& r = o.character->shape->bounds;
      for (double x : {double(r.xMin), double(r.xMax)})
        for (double y : {double(r.yMin), double(r.yMax)})
          box.Add(om.a * x + om.c * y + om.tx, om.b * x + om.d * y + om.ty);
    }
  }
}
double Extent(const Clip& c, const Matrix& m, bool height) {
  Box b;
  AddBounds(c, m, b);
  return b.any ? (height ? b.y1 - b.y0 : b.x1 - b.x0) / 20.0 : 0;
}
}  // namespace

Value Interpreter::GetProperty(Clip* c, int index) {
  if (!c) return Value::Undef();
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
  if (index == 7) {
    o.visible = avm1::ToBool(v, version_);
    s_.MarkChanged();
    return;
  }
  double d = Num(v);
  if (!std::isfinite(d)) return;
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
  std::string low = ToLower(name);
  if (low == "_parent") return c->parent ? MakeClip(s_.TargetPath(*c->parent)) : Value::Undef();
  if (low == "_root" || low == "_level0") return MakeClip("_level0");
  if (low == "_global" && version_ >= 6) return Value::Obj(s_.Script().global);
  auto it = c->vars.find(Key(name));
  if (it != c->vars.end()) return it->second;
  // The scan below is paid for, so scripts filling a clip with children
  // cannot make every name lookup slow without running out of budget.
  Spend(c->displayList.size() / 256);
  for (auto& [d, o] : c->displayList)
    if (o.clip && (version_ >= 7 ? o.name == name : ToLower(o.name) == low))
      return MakeClip(s_.TargetPath(*o.clip));
  const Value* v = FindInChain(s_.Script().protos.movieClip, Key(name), nullptr);
  return v ? *v : Value::Undef();
}

void Interpreter::SetClipMember(Clip* c, const std::string& name, const Value& v) {
  if (!c) return;
  int prop = PropertyIndex(name);
  if (prop >= 0) return SetProperty(c, prop, v);
  std::string key = Key(name);
  auto it = c->vars.find(key);
  if (it != c->vars.end()) {
    it->second = v;
  } else if (c->vars.size() < 100000) {
    s_.Script().ChargeHeap(avm1::Runtime::kEntryCost + key.size());
    c->vars.emplace(std::move(key), v);
  }
}

static bool SplitPath(const std::string& path, std::string& clip, std::string& var) {
  auto colon = path.rfind(':');
  if (colon != std::string::npos) {
    clip = path.substr(0, colon);
    var = path.substr(colon + 1);
    return true;
  }
  return false;
}

namespace {
// Whether a scope record (With target or activation) holds the name.
bool ScopeHas(Interpreter& in, Object* node, const std::string& key, const std::string& name) {
  if (node->cls == Class::Activation) return node->Find(key) != nullptr;
  const Value& t = node->primitive;
  if (t.kind == Kind::Object) {
    if (t.obj->cls == Class::Array && (key == "length")) return true;
    return FindInChain(t.obj, key, nullptr) != nullptr;
  }
  if (t.kind == Kind::Clip) return in.GetMember(t, name).kind != Kind::Undefined;
  return false;
}
}  // namespace

Value Interpreter::GetVariable(const std::string& name) {
  Clip* scope = Scope();
  std::string low = ToLower(name);
  if (low == "this") {
    if (inFunction_) return this_;
    return scope ? MakeClip(s_.TargetPath(*scope)) : Value::Undef();
  }
  if (low == "_root" || low == "_level0") return MakeClip("_level0");
  if (low == "_global" && version_ >= 6) return Value::Obj(s_.Script().global);
  std::string clip, var;
  if (SplitPath(name, clip, var)) return scope ? GetClipMember(s_.ResolveTarget(scope, clip), var) : Value::Undef();
  if (!name.empty() && name[0] == '/') {
    Clip* c = scope ? s_.ResolveTarget(scope, name) : nullptr;
    return c ? MakeClip(s_.TargetPath(*c)) : Value::Undef();
  }
  auto dot = name.find('.');
  if (dot != std::string::npos && dot > 0 && name.find("..") == std::string::npos) {
    // a.b.c: the first name through the scope chain, the rest as members
    Value v = GetVariable(name.substr(0, dot));
    std::size_t i = dot + 1;
    while (i <= name.size()) {
      std::size_t j = name.find('.', i);
      if (j == std::string::npos) j = name.size();
      if (v.kind != Kind::Object && v.kind != Kind::Clip) return Value::Undef();
      v = GetMember(v, name.substr(i, j - i));
      i = j + 1;
    }
    return v;
  }
  if (dot != std::string::npos || name.find('/') != std::string::npos) {
    std::string c2 = name, v2;
    auto cut = name.find_last_of("./");
    if (cut != std::string::npos) {
      Clip* c = scope ? s_.ResolveTarget(scope, name.substr(0, cut)) : nullptr;
      return GetClipMember(c, name.substr(cut + 1));
    }
  }
  std::string key = Key(name);
  for (Object* n = scope_; n; n = n->scopeParent) {
    if (!ScopeHas(*this, n, key, name)) continue;
    if (n->cls == Class::Activation) return n->Find(key)->value;
    return GetMember(n->primitive, name);
  }
  if (scope) {
    Value v = GetClipMember(scope, name);
    if (v.kind != Kind::Undefined) return v;
    if (scope->vars.count(key)) return v;
  }
  if (const Value* g = FindInChain(s_.Script().global, key, nullptr)) return *g;
  return Value::Undef();
}

void Interpreter::SetVariable(const std::string& name, const Value& v) {
  Clip* scope = Scope();
  std::string clip, var;
  if (SplitPath(name, clip, var)) {
    if (scope) SetClipMember(s_.ResolveTarget(scope, clip), var, v);
    return;
  }
  auto cut = name.find_last_of("./");
  if (cut != std::string::npos && cut > 0) {
    std::string head = name.substr(0, cut);
    if (name[cut] == '.' && head.find('/') == std::string::npos && head.find("..") == std::string::npos) {
      Value target = GetVariable(head);
      SetMember(target, name.substr(cut + 1), v);
    } else if (scope) {
      SetClipMember(s_.ResolveTarget(scope, head), name.substr(cut + 1), v);
    }
    return;
  }
  std::string key = Key(name);
  for (Object* n = scope_; n; n = n->scopeParent) {
    if (!ScopeHas(*this, n, key, name)) continue;
    if (n->cls == Class::Activation) n->Find(key)->value = v;
    else SetMember(n->primitive, name, v);
    return;
  }
  SetClipMember(scope, name, v);
}

bool Interpreter::DeleteVariable(const std::string& name) {
  std::string key = Key(name);
  for (Object* n = scope_; n; n = n->scopeParent) {
    if (!ScopeHas(*this, n, key, name)) continue;
    if (n->cls == Class::Activation) return n->Remove(key);
    if (n->primitive.kind == Kind::Object) return n->primitive.obj->Remove(key);
    return false;
  }
  if (Clip* c = Scope()) {
    if (c->vars.erase(key)) return true;
  }
  if (s_.Script().global->Find(key)) return s_.Script().global->Remove(key);
  return false;
}

std::vector<std::string> Interpreter::EnumerateNames(const Value& v) {
  std::vector<std::string> names;  // oldest first
  if (v.kind == Kind::Clip) {
    if (Clip* c = ClipOf(v)) {
      for (auto& [d, o] : c->displayList)
        if (o.clip && !o.name.empty()) names.push_back(o.name);
      for (auto& [k, val] : c->vars) names.push_back(k);
    }
    return names;
  }
  if (v.kind != Kind::Object) return names;
  std::vector<std::string> seen;
  Object* o = v.obj;
  for (int depth = 0; o && depth < kMaxProtoChain; ++depth, o = o->proto) {
    std::vector<std::string> level;
    if (o->cls == Class::Array)
      for (std::size_t i = 0; i < o->elems.size(); ++i) level.push_back(std::to_string(i));
    for (std::uint32_t i = 0; i < o->props.size(); ++i) {
      std::string key = o->IndexKey(i);
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      if (!(o->props[i].flags & avm1::kDontEnum)) level.push_back(o->props[i].name);
    }
    // Inherited names come out after the object's own.
    names.insert(names.begin(), level.begin(), level.end());
  }
  return names;
}

void Interpreter::GotoValue(Clip* c, const Value& frame, bool play, int bias) {
  if (!c) return;
  if (frame.kind == Kind::String) {
    std::string f = frame.str();
    std::string clip, rest;
    auto colon = f.rfind(':');
    if (colon != std::string::npos) {
      c = s_.ResolveTarget(c, f.substr(0, colon));
      f = f.substr(colon + 1);
      if (!c) return;
    }
    double n = avm1::StringToNumber(f, version_);
    if (std::isfinite(n)) {
      s_.Goto(*c, ClampInt(n) + bias, play);
    } else if (auto idx = c->timeline.FindLabel(f)) {
      s_.Goto(*c, *idx + 1, play);
    }
    return;
  }
  double n = Num(frame);
  if (!std::isfinite(n)) return;
  s_.Goto(*c, ClampInt(n) + bias, play);
}

void Interpreter::GetUrl(const std::string& url, const std::string& target) {
  static const std::string kFs = "FSCommand:";
  if (StartsWithNoCase(url, kFs)) {
    if (s_.cb_.fsCommand) s_.cb_.fsCommand(url.substr(kFs.size()), target);
  } else if (s_.cb_.getURL) {
    s_.cb_.getURL(url, target);
  }
}

void Interpreter::CallFrame(const Value& frame) {
  Clip* c = Target();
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
  if (std::isfinite(n)) index = ClampInt(n) - 1;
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

bool Interpreter::Equals2(const Value& a, const Value& b) {
  auto nullish = [](const Value& v) { return v.kind == Kind::Undefined || v.kind == Kind::Null; };
  if (nullish(a) || nullish(b)) return nullish(a) && nullish(b);
  if (a.kind == b.kind) {
    switch (a.kind) {
      case Kind::Bool: return a.b == b.b;
      case Kind::Number: return a.num == b.num;
      case Kind::Object: return a.obj == b.obj;
      default: return a.str() == b.str();
    }
  }
  if (a.kind == Kind::Object) return b.kind != Kind::Clip && Equals2(Primitive(a), b);
  if (b.kind == Kind::Object) return a.kind != Kind::Clip && Equals2(a, Primitive(b));
  if (a.kind == Kind::Clip || b.kind == Kind::Clip) return false;
  return Num(a) == Num(b);
}

Value Interpreter::TypeOf(const Value& v) {
  const char* t = "undefined";
  switch (v.kind) {
    case Kind::Null: t = "null"; break;
    case Kind::Bool: t = "boolean"; break;
    case Kind::Number: t = "number"; break;
    case Kind::String: t = "string"; break;
    case Kind::Clip: t = "movieclip"; break;
    case Kind::Object: t = v.obj->IsFunction() ? "function" : "object"; break;
    default: break;
  }
  return MakeStr(t);
}

void Interpreter::DefineFunction(Op op, Reader& r) {
  avm1::FunctionHeader h = avm1::DecodeFunction(op, r);
  auto sf = std::make_unique<avm1::ScriptFunction>();
  std::string name = std::move(h.name);
  sf->v2 = h.v2;
  sf->registers = h.registers;
  sf->flags = h.flags;
  sf->params = std::move(h.params);
  std::size_t body = h.bodySize;
  body = std::min(body, size_ - pc_);
  sf->code = code_ + pc_;
  sf->size = body;
  pc_ += body;
  sf->pool = pool_;
  // SWF 5 functions see only their own locals and the timeline.
  sf->scope = version_ >= 6 ? scope_ : nullptr;
  sf->baseClip = original_;
  Object* f = NewObject(s_.Script().protos.function);
  f->cls = Class::Function;
  f->fn = std::move(sf);
  Object* proto = NewObject(s_.Script().protos.object);
  f->Set(Key("prototype"), "prototype", Value::Obj(proto), avm1::kDontEnum);
  proto->Set(Key("constructor"), "constructor", Value::Obj(f), avm1::kDontEnum);
  Value fv = Value::Obj(f);
  if (name.empty()) {
    Push(fv);
  } else if (activation_) {
    activation_->Set(Key(name), name, fv);
  } else {
    SetVariable(name, fv);
  }
}

void Interpreter::DoTry(Reader& r) {
  // The blocks run nested on the machine stack.
  if (withs_.size() + tries_ >= limits::kMaxBlockNesting) s_.Script().Halt(Limit::BlockNesting);
  CallGuard guard(s_);
  ++tries_;
  struct Leave {
    int& n;
    ~Leave() { --n; }
  } leave{tries_};
  avm1::TryHeader t = avm1::DecodeTry(r);
  const bool hasCatch = t.hasCatch, hasFinally = t.hasFinally, catchInRegister = t.catchInRegister;
  const std::size_t trySize = t.trySize, catchSize = t.catchSize, finallySize = t.finallySize;
  const std::string& catchName = t.catchName;
  const std::uint8_t catchReg = t.catchRegister;
  std::size_t tryBegin = pc_;
  std::size_t catchBegin = std::min(tryBegin + trySize, size_);
  std::size_t finallyBegin = std::min(catchBegin + (hasCatch ? catchSize : 0), size_);
  std::size_t after = std::min(finallyBegin + (hasFinally ? finallySize : 0), size_);
  if (!hasCatch) catchBegin = finallyBegin;
  std::size_t withDepth = withs_.size();
  Object* savedScope = scope_;
  std::size_t resume = after;
  bool pending = false;
  ScriptThrow thrown;
  auto restoreScope = [&] {
    withs_.resize(std::min(withs_.size(), withDepth));
    scope_ = savedScope;
  };
  try {
    Exec(catchBegin);
    if (pc_ < tryBegin || pc_ > catchBegin) resume = pc_;  // jumped out of the block
  } catch (const ScriptThrow& t) {
    restoreScope();
    if (hasCatch) {
      if (catchInRegister) {
        if (Value* reg = Register(catchReg)) *reg = t.value;
      } else if (activation_) {
        activation_->Set(Key(catchName), catchName, t.value);
      } else {
        SetVariable(catchName, t.value);
      }
      pc_ = catchBegin;
      try {
        Exec(finallyBegin);
        if (pc_ < catchBegin || pc_ > finallyBegin) resume = pc_;
      } catch (const ScriptThrow& t2) {
        restoreScope();
        pending = true;
        thrown = t2;
      }
    } else {
      pending = true;
      thrown = t;
    }
  }
  restoreScope();
  if (hasFinally) {
    bool wasReturned = returned_;
    Value savedResult = result_;
    returned_ = false;
    pc_ = finallyBegin;
    Exec(after);  // a throw from finally replaces the pending one
    if (returned_) {
      pending = false;  // return in finally wins
    } else {
      returned_ = wasReturned;
      result_ = savedResult;
    }
    if (pc_ < finallyBegin || pc_ > after) resume = pc_;
  }
  if (pending) throw thrown;
  pc_ = resume;
}

void Interpreter::PushItem(const avm1::PushItem& p) {
  using K = avm1::PushItem::Kind;
  switch (p.kind) {
    case K::String: return Push(MakeStr(p.str));
    case K::Float:
    case K::Double:
    case K::Int: return Push(Value::Num(p.num));
    case K::Null: return Push(Value::Nul());
    case K::Undefined: return Push(Value::Undef());
    case K::Register: {
      Value* reg = Register(p.index);
      return Push(reg ? *reg : Value::Undef());
    }
    case K::Bool: return Push(Value::Bool(p.b));
    case K::Constant: return Push(pool_ && p.index < pool_->size() ? (*pool_)[p.index] : Value::Undef());
  }
}

void Interpreter::JumpBy(std::int16_t offset) {
  std::ptrdiff_t to = static_cast<std::ptrdiff_t>(pc_) + offset;
  if (to < 0 || static_cast<std::size_t>(to) > size_) throw Error("jump out of range");
  pc_ = static_cast<std::size_t>(to);
}

void Interpreter::Step(const avm1::Action& a) {
  Reader r = a.Payload();
  switch (avm1::FamilyOf(a.op)) {
    case avm1::OpFamily::Timeline: return TimelineOp(a.op, r);
    case avm1::OpFamily::Arithmetic: return ArithmeticOp(a.op);
    case avm1::OpFamily::Strings: return StringOp(a.op);
    case avm1::OpFamily::Stack: return StackOp(a.op, r);
    case avm1::OpFamily::Variables: return VariableOp(a.op);
    case avm1::OpFamily::Objects: return ObjectOp(a.op);
    case avm1::OpFamily::Control: return ControlOp(a.op, r);
    case avm1::OpFamily::Unknown: return;  // actions of later players are skipped
  }
}

void Interpreter::TimelineOp(Op op, Reader& r) {
  switch (op) {
    case Op::NextFrame: if (Clip* c = Target()) s_.Goto(*c, c->currentFrame + 1, false); break;
    case Op::PreviousFrame: if (Clip* c = Target()) s_.Goto(*c, c->currentFrame - 1, false); break;
    case Op::Play: if (Clip* c = Target()) s_.SetPlaying(*c, true); break;
    case Op::Stop: if (Clip* c = Target()) s_.SetPlaying(*c, false); break;
    case Op::ToggleQuality:  // toggle quality
    case Op::StopSounds:  // stop sounds
    case Op::EndDrag:  // end drag
      break;
    case Op::SetTarget2: {  // SetTarget2
      Value t = Pop();
      std::string path = t.kind == Kind::Clip ? t.str() : Str(t);
      if (path.empty()) { target_ = original_; break; }
      Clip* c = t.kind == Kind::Clip ? ClipOf(t) : s_.ResolveTarget(Original(), path);
      target_ = c ? c->serial : 0;
      break;
    }
    case Op::GetProperty: {
      double idx = PopNum();
      Value t = Pop();
      Clip* c = Str(t).empty() ? Target() : ClipOf(t);
      Push(std::isfinite(idx) ? GetProperty(c, ClampInt(idx)) : Value::Undef());
      break;
    }
    case Op::SetProperty: {
      Value v = Pop();
      double idx = PopNum();
      Value t = Pop();
      Clip* c = Str(t).empty() ? Target() : ClipOf(t);
      if (std::isfinite(idx)) SetProperty(c, ClampInt(idx), v);
      break;
    }
    case Op::CloneSprite: {  // CloneSprite: the depth comes with the timeline offset added
      double depth = PopNum();
      std::string name = PopStr();
      Value src = Pop();
      Clip* c = src.kind == Kind::Clip ? ClipOf(src) : s_.ResolveTarget(Scope(), Str(src));
      DuplicateClip(c, name, depth - Stage::kDepthOffset, Value::Undef());
      break;
    }
    case Op::RemoveSprite: {  // RemoveSprite
      Value t = Pop();
      Clip* c = t.kind == Kind::Clip ? ClipOf(t) : s_.ResolveTarget(Scope(), Str(t));
      if (c) s_.RemoveClip(*c);
      break;
    }
    case Op::StartDrag: {  // startDrag: consume its operands
      Pop();
      Pop();
      if (Bool(Pop())) for (int i = 0; i < 4; ++i) Pop();
      break;
    }
    case Op::TargetPath: {
      Value v = Pop();
      Clip* c = v.kind == Kind::Clip ? ClipOf(v) : nullptr;
      Push(c ? MakeStr(s_.TargetPath(*c)) : Value::Undef());
      break;
    }
    case Op::GotoFrame: if (Clip* c = Target()) s_.Goto(*c, r.U16() + 1, false); break;
    case Op::GetUrl: {
      std::string url = r.String();
      std::string target = r.String();
      GetUrl(url, target);
      break;
    }
    case Op::WaitForFrame: r.U16(); r.U8(); break;  // everything is loaded: never skip
    case Op::WaitForFrame2: r.U8(); Pop(); break;
    case Op::SetTarget: {
      std::string path = r.String();
      if (path.empty()) { target_ = original_; break; }
      Clip* c = s_.ResolveTarget(Original(), path);
      target_ = c ? c->serial : 0;
      break;
    }
    case Op::GotoLabel: {
      std::string label = r.String();
      if (Clip* c = Target())
        if (auto idx = c->timeline.FindLabel(label)) s_.Goto(*c, *idx + 1, false);
      break;
    }
    case Op::GetUrl2: {
      std::uint8_t flags = r.U8();
      std::string target = PopStr();
      std::string url = PopStr();
      if (!(flags & 3)) GetUrl(url, target);  // loadMovie/loadVariables are not navigation
      break;
    }
    case Op::Call: CallFrame(Pop()); break;
    case Op::GotoFrame2: {
      std::uint8_t flags = r.U8();
      int bias = (flags & 2) ? r.U16() : 0;
      GotoValue(Target(), Pop(), flags & 1, bias);
      break;
    }
    default: break;
  }
}

void Interpreter::ArithmeticOp(Op op) {
  switch (op) {
    case Op::Add: case Op::Subtract: case Op::Multiply: case Op::Divide: case Op::Modulo: {
      double b = PopNum(), a = PopNum();
      double res = 0;
      switch (op) {
        case Op::Add: res = a + b; break;
        case Op::Subtract: res = a - b; break;
        case Op::Multiply: res = a * b; break;
        case Op::Divide:
          if (b == 0 && version_ < 5) { Push(MakeStr("#ERROR#")); return; }
          res = a / b;
          break;
        default: res = std::fmod(a, b); break;
      }
      Push(Value::Num(res));
      break;
    }
    case Op::Equals: { double b = PopNum(), a = PopNum(); Push(Boolean(a == b)); break; }
    case Op::Less: { double b = PopNum(), a = PopNum(); Push(Boolean(a < b)); break; }
    case Op::And: {
      Value b = Pop(), a = Pop();
      Push(Boolean(Bool(a) && Bool(b)));
      break;
    }
    case Op::Or: {
      Value b = Pop(), a = Pop();
      Push(Boolean(Bool(a) || Bool(b)));
      break;
    }
    case Op::Not: Push(Boolean(!Bool(Pop()))); break;
    case Op::ToInteger: {
      double d = PopNum();
      // Wraps into int32 range like the bit operators.
      Push(Value::Num(std::isfinite(d) ? avm1::ToInt32(d) : (std::isnan(d) ? 0 : d)));
      break;
    }
    case Op::RandomNumber: {
      double max = PopNum();
      s_.Script().rng ^= s_.Script().rng << 13;
      s_.Script().rng ^= s_.Script().rng >> 17;
      s_.Script().rng ^= s_.Script().rng << 5;
      int m = std::isfinite(max) && max >= 1 ? static_cast<int>(std::min(max, 2147483647.0)) : 0;
      Push(Value::Num(m > 0 ? s_.Script().rng % static_cast<std::uint32_t>(m) : 0));
      break;
    }
    case Op::GetTime: {
      double rate = s_.movie_->header.frameRate > 0 ? s_.movie_->header.frameRate : 12;
      Push(Value::Num(std::floor(static_cast<double>(s_.ticks_) * 1000.0 / rate)));
      break;
    }
    case Op::Add2: {
      Value b = Primitive(Pop()), a = Primitive(Pop());
      if (a.kind == Kind::String || b.kind == Kind::String) {
        std::string sa = Str(a), sb = Str(b);
        if (sa.size() + sb.size() > limits::kMaxStringLength) s_.Script().Halt(Limit::StringLength);
        Push(MakeStr(Concat(sa, sb)));
      } else {
        Push(Value::Num(Num(a) + Num(b)));
      }
      break;
    }
    case Op::Less2: case Op::Greater: {
      Value b = Primitive(Pop()), a = Primitive(Pop());
      if (op == Op::Greater) std::swap(a, b);
      if (a.kind == Kind::String && b.kind == Kind::String) {
        Push(Value::Bool(a.str() < b.str()));
      } else {
        double x = Num(a), y = Num(b);
        if (std::isnan(x) || std::isnan(y)) Push(Value::Undef());
        else Push(Value::Bool(x < y));
      }
      break;
    }
    case Op::Equals2: { Value b = Pop(), a = Pop(); Push(Value::Bool(Equals2(a, b))); break; }
    case Op::StrictEquals: {
      Value b = Pop(), a = Pop();
      Push(Value::Bool(a.kind == b.kind && Equals2(a, b)));
      break;
    }
    case Op::ToNumber: Push(Value::Num(PopNum())); break;
    case Op::Increment: Push(Value::Num(PopNum() + 1)); break;
    case Op::Decrement: Push(Value::Num(PopNum() - 1)); break;
    case Op::BitAnd: case Op::BitOr: case Op::BitXor: case Op::BitLShift: case Op::BitRShift: case Op::BitURShift: {
      std::int32_t b = avm1::ToInt32(PopNum()), a = avm1::ToInt32(PopNum());
      std::uint32_t ua = static_cast<std::uint32_t>(a);
      double res = 0;
      switch (op) {
        case Op::BitAnd: res = a & b; break;
        case Op::BitOr: res = a | b; break;
        case Op::BitXor: res = a ^ b; break;
        case Op::BitLShift: res = static_cast<std::int32_t>(ua << (b & 31)); break;
        case Op::BitRShift: res = a >> (b & 31); break;
        default: res = static_cast<std::int32_t>(ua >> (b & 31)); break;  // the player keeps it signed
      }
      Push(Value::Num(res));
      break;
    }
    default: break;
  }
}

void Interpreter::StringOp(Op op) {
  switch (op) {
    case Op::StringEquals: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a == b)); break; }
    case Op::StringLess: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a < b)); break; }
    case Op::StringGreater: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a > b)); break; }
    case Op::StringLength: case Op::MbStringLength: Push(Value::Num(static_cast<double>(PopStr().size()))); break;
    case Op::StringExtract: case Op::MbStringExtract: {
      double count = PopNum(), index = PopNum();
      std::string s = PopStr();
      long long i = std::isfinite(index) ? static_cast<long long>(std::clamp(index, -1e15, 1e15)) - 1 : 0;
      if (i < 0) i = 0;
      if (static_cast<std::size_t>(i) >= s.size()) { Push(MakeStr("")); break; }
      long long n = std::isfinite(count) ? static_cast<long long>(std::clamp(count, -1e15, 1e15)) : 0;
      std::size_t len = n < 0 ? std::string::npos : static_cast<std::size_t>(n);
      Push(MakeStr(s.substr(static_cast<std::size_t>(i), len)));
      break;
    }
    case Op::StringAdd: {
      std::string b = PopStr(), a = PopStr();
      if (a.size() + b.size() > limits::kMaxStringLength) s_.Script().Halt(Limit::StringLength);
      Push(MakeStr(Concat(a, b)));
      break;
    }
    case Op::CharToAscii: case Op::MbCharToAscii: {
      std::string s = PopStr();
      Push(Value::Num(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
      break;
    }
    case Op::AsciiToChar: case Op::MbAsciiToChar: {
      int c = avm1::ToInt32(PopNum()) & 0xFF;
      Push(MakeStr(c ? std::string(1, static_cast<char>(c)) : std::string()));
      break;
    }
    case Op::ToString: Push(MakeStr(PopStr())); break;
    default: break;
  }
}

void Interpreter::StackOp(Op op, Reader& r) {
  switch (op) {
    case Op::Pop: Pop(); break;
    case Op::Trace: Trace(Pop()); break;
    case Op::PushDuplicate: { Value v = stack_.size() > base_ ? stack_.back() : Value::Undef(); Push(v); break; }
    case Op::StackSwap: {
      Value b = Pop(), a = Pop();
      Push(b);
      Push(a);
      break;
    }
    case Op::StoreRegister: {
      Value* reg = Register(r.U8());
      if (reg) *reg = stack_.size() > base_ ? stack_.back() : Value::Undef();
      break;
    }
    case Op::ConstantPool: {
      unsigned n = r.U16();
      auto pool = std::make_shared<std::vector<Value>>();
      ChargeElements(n);
      for (unsigned i = 0; i < n && !r.AtEnd(); ++i) pool->push_back(MakeStr(r.String()));
      pool_ = std::move(pool);
      break;
    }
    case Op::Push:
      while (!r.AtEnd()) PushItem(avm1::DecodePushItem(r));
      break;
    default: break;
  }
}

void Interpreter::VariableOp(Op op) {
  switch (op) {
    case Op::Delete2: Push(Value::Bool(DeleteVariable(PopStr()))); break;
    case Op::GetVariable: Push(GetVariable(PopStr())); break;
    case Op::SetVariable: { Value v = Pop(); SetVariable(PopStr(), v); break; }
    case Op::DefineLocal: {  // DefineLocal: a function local, or a timeline variable outside functions
      Value v = Pop();
      std::string name = PopStr();
      if (activation_) activation_->Set(Key(name), name, v);
      else SetClipMember(Scope(), name, v);
      break;
    }
    case Op::DefineLocal2: {
      std::string name = PopStr();
      if (activation_) {
        if (!activation_->Find(Key(name))) activation_->Set(Key(name), name, Value::Undef());
      } else if (Clip* c = Scope(); c && !c->vars.count(Key(name))) {
        SetClipMember(c, name, Value::Undef());
      }
      break;
    }
    default: break;
  }
}

void Interpreter::ObjectOp(Op op) {
  switch (op) {
    case Op::Delete: {  // delete obj.name
      std::string name = PopStr();
      Value obj = Pop();
      bool ok = false;
      if (obj.kind == Kind::Object) {
        std::size_t i;
        if (obj.obj->cls == Class::Array && ArrayIndex(name, i) && i < obj.obj->elems.size()) {
          obj.obj->elems[i] = Value::Undef();
          ok = true;
        } else {
          ok = obj.obj->Find(Key(name)) && obj.obj->Remove(Key(name));
        }
      } else if (Clip* c = obj.kind == Kind::Clip ? ClipOf(obj) : nullptr) {
        ok = c->vars.erase(Key(name)) > 0;
      }
      Push(Value::Bool(ok));
      break;
    }
    case Op::CallFunction: {
      std::string name = PopStr();
      std::vector<Value> args = PopArgs();
      Value f = GetVariable(name);
      Value self;  // a plain call has no this; SWF 5 functions get the timeline
      if (version_ < 6)
        if (Clip* c = Scope()) self = MakeClip(s_.TargetPath(*c));
      // A MovieClip method called by its bare name works on the scope's clip.
      if (self.kind == Kind::Undefined && f.IsObject() && f.obj->native)
        if (const Value* m = FindInChain(s_.Script().protos.movieClip, Key(name), nullptr); m && m->obj == f.obj)
          if (Clip* c = Scope()) self = MakeClip(s_.TargetPath(*c));
      Push(Call(f, self, std::move(args)));
      HaltIfRemoved();
      break;
    }
    case Op::NewObject: {
      std::string name = PopStr();
      std::vector<Value> args = PopArgs();
      Push(Construct(GetVariable(name), std::move(args)));
      HaltIfRemoved();
      break;
    }
    case Op::NewMethod: {
      Value nameV = Pop();
      Value obj = Pop();
      std::vector<Value> args = PopArgs();
      std::string name = nameV.kind == Kind::Undefined ? "" : Str(nameV);
      Push(Construct(name.empty() ? obj : GetMember(obj, name), std::move(args)));
      if (obj.kind != Kind::Undefined && obj.kind != Kind::Null) HaltIfRemoved();
      break;
    }
    case Op::InitArray: Push(Value::Obj(NewArray(PopArgs()))); break;
    case Op::InitObject: {
      double n = PopNum();
      std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e6)) : 0;
      Object* o = NewObject(s_.Script().protos.object);
      for (std::size_t i = 0; i < count && stack_.size() > base_; ++i) {
        Value v = Pop();
        std::string name = PopStr();
        SetMember(Value::Obj(o), name, v);
      }
      Push(Value::Obj(o));
      break;
    }
    case Op::TypeOf: Push(TypeOf(Pop())); break;
    case Op::Enumerate: case Op::Enumerate2: {
      Value v = op == Op::Enumerate ? GetVariable(PopStr()) : Pop();
      std::vector<std::string> names = EnumerateNames(v);
      Spend(names.size());
      Push(Value::Nul());
      for (std::string& n : names) Push(MakeStr(std::move(n)));
      break;
    }
    case Op::GetMember: {
      Value nameV = Pop();
      Value obj = Pop();
      Push(GetMember(obj, Str(nameV)));
      break;
    }
    case Op::SetMember: {
      Value v = Pop();
      std::string name = PopStr();
      Value obj = Pop();
      SetMember(obj, name, v);
      break;
    }
    case Op::CallMethod: {
      Value nameV = Pop();
      Value obj = Pop();
      std::vector<Value> args = PopArgs();
      std::string name = nameV.kind == Kind::Undefined ? "" : Str(nameV);
      Push(CallMethod(obj, name, std::move(args)));
      if (obj.kind != Kind::Undefined && obj.kind != Kind::Null) HaltIfRemoved();
      break;
    }
    case Op::InstanceOf: {
      Value ctor = Pop();
      Value v = Pop();
      Push(Value::Bool(ctor.kind == Kind::Object && InstanceOf(v, ctor.obj)));
      break;
    }
    case Op::CastOp: {  // cast
      Value v = Pop();
      Value ctor = Pop();
      Push(ctor.kind == Kind::Object && InstanceOf(v, ctor.obj) ? v : Value::Nul());
      break;
    }
    case Op::ImplementsOp: {  // implements: recorded as nothing, interfaces are not checked
      Pop();
      PopArgs();
      break;
    }
    case Op::Extends: {  // extends
      Value super = Pop();
      Value sub = Pop();
      if (super.kind != Kind::Object || sub.kind != Kind::Object) break;
      Value sp = GetMember(super, "prototype");
      Object* proto = NewObject(sp.kind == Kind::Object ? sp.obj : nullptr);
      proto->Set(Key("__constructor__"), "__constructor__", super, avm1::kDontEnum);
      if (version_ < 7) proto->Set(Key("constructor"), "constructor", super, avm1::kDontEnum);
      SetMember(sub, "prototype", Value::Obj(proto));
      break;
    }
    default: break;
  }
}

void Interpreter::ControlOp(Op op, Reader& r) {
  switch (op) {
    case Op::Return: result_ = Pop(); returned_ = true; break;
    case Op::Throw: throw ScriptThrow{Pop()};
    case Op::DefineFunction2: case Op::DefineFunction: DefineFunction(op, r); break;
    case Op::Try: DoTry(r); break;
    case Op::With: {
      std::size_t size = r.U16();
      Value target = Pop();
      if (target.kind != Kind::Object && target.kind != Kind::Clip) break;  // runs unscoped
      if (withs_.size() + tries_ >= limits::kMaxBlockNesting) s_.Script().Halt(Limit::BlockNesting);
      Object* w = NewObject(nullptr);
      w->cls = Class::With;
      w->primitive = target;
      w->scopeParent = scope_;
      withs_.push_back({pc_, std::min(pc_ + size, size_), scope_});
      scope_ = w;
      break;
    }
    case Op::Jump: JumpBy(r.S16()); break;
    case Op::If: {
      std::int16_t offset = r.S16();
      if (Bool(Pop())) JumpBy(offset);
      break;
    }
    default: break;
  }
}


}  // namespace swf
