// ActionScript 1/2 byte-code interpreter for frame scripts.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "swf/Error.h"
#include "swf/Reader.h"
#include "swf/Stage.h"

namespace swf {

using avm1::Value;
using Kind = avm1::Value::Kind;

namespace {

constexpr int kMaxCallDepth = 16;

const char* const kPropertyNames[] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha",
    "_visible", "_width", "_height", "_rotation", "_target", "_framesloaded", "_name",
    "_droptarget", "_url", "_highquality", "_focusrect", "_soundbuftime", "_quality",
    "_xmouse", "_ymouse"};

int PropertyIndex(const std::string& name) {
  std::string low = ToLower(name);
  for (int i = 0; i < static_cast<int>(std::size(kPropertyNames)); ++i)
    if (low == kPropertyNames[i]) return i;
  return -1;
}

// Finite numbers into int range (frame numbers, property indexes).
int ClampInt(double d) { return static_cast<int>(std::clamp(std::trunc(d), -1e9, 1e9)); }

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && ToLower(s.substr(0, prefix.size())) == ToLower(prefix);
}

}  // namespace

class Interpreter {
 public:
  Interpreter(Stage& s, std::uint64_t clip, int callDepth = 0)
      : s_(s), original_(clip), target_(clip), version_(s.movie_->header.version),
        callDepth_(callDepth) {}

  void Run(const std::vector<std::uint8_t>& code);

 private:
  Clip* Original() { return s_.FindClip(original_); }
  Clip* Target() { return target_ ? s_.FindClip(target_) : nullptr; }
  Clip* Scope() {  // variables go to the target, or this clip when it is gone
    Clip* t = Target();
    return t ? t : Original();
  }

  void Push(Value v) {
    if (stack_.size() >= Stage::kMaxStack) throw Error("stack overflow");
    stack_.push_back(std::move(v));
  }
  Value Pop() {
    if (stack_.empty()) return Value::Undef();
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
  }
  double PopNum() { return avm1::ToNumber(Pop(), version_); }
  std::string PopStr() { return avm1::ToString(Pop(), version_); }
  Value Boolean(bool b) { return version_ >= 5 ? Value::Bool(b) : Value::Num(b ? 1 : 0); }
  std::string Str(const Value& v) { return avm1::ToString(v, version_); }
  double Num(const Value& v) { return avm1::ToNumber(v, version_); }
  std::string Key(const std::string& name) { return version_ >= 7 ? name : ToLower(name); }

  void Step(std::uint8_t op, Reader& r, std::size_t& pc, std::size_t size);

  Value GetVariable(const std::string& name);
  void SetVariable(const std::string& name, const Value& v);
  Value GetMember(Clip* c, const std::string& name);
  void SetMember(Clip* c, const std::string& name, const Value& v);
  Value GetProperty(Clip* c, int index);
  void SetProperty(Clip* c, int index, const Value& v);
  Clip* ClipOf(const Value& v);
  void GotoValue(Clip* c, const Value& frame, bool play, int bias);
  void GetUrl(const std::string& url, const std::string& target);
  void CallFrame(const Value& frame);
  void ClipMethod(Clip* c, const std::string& method, const std::vector<Value>& args);
  std::vector<Value> PopArgs() {
    double n = PopNum();
    std::vector<Value> args;
    std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e6)) : 0;
    count = std::min(count, stack_.size());
    for (std::size_t i = 0; i < count; ++i) args.push_back(Pop());
    return args;
  }
  bool Equals2(const Value& a, const Value& b);

  Stage& s_;
  std::uint64_t original_, target_;
  int version_;
  int callDepth_;
  std::vector<Value> stack_;
  std::vector<std::string> pool_;
};

void Stage::RunQueue() {
  if (inQueue_) return;
  inQueue_ = true;
  while (!queue_.empty()) {
    QueuedAction a = queue_.front();
    queue_.pop_front();
    if (budgetExceeded_) continue;
    if (FindClip(a.clip)) Interpreter(*this, a.clip).Run(*a.code);
  }
  inQueue_ = false;
}

void Interpreter::Run(const std::vector<std::uint8_t>& code) {
  std::size_t pc = 0;
  const std::size_t size = code.size();
  while (pc < size) {
    if (!s_.SpendWork(1)) return;
    std::uint8_t op = code[pc++];
    if (op == 0) break;
    std::size_t len = 0;
    if (op >= 0x80) {
      if (pc + 2 > size) break;
      len = code[pc] | (code[pc + 1] << 8);
      pc += 2;
      if (len > size - pc) break;
    }
    Reader r(code.data() + pc, len);
    pc += len;
    try {
      Step(op, r, pc, size);
    } catch (const Error&) {
      return;  // a malformed record or a runaway stack ends this script only
    }
    if (pc > size) break;
  }
}

Clip* Interpreter::ClipOf(const Value& v) {
  if (v.kind == Kind::Clip) return s_.ResolveTarget(s_.root_.get(), v.str);
  if (v.kind == Kind::String) return s_.ResolveTarget(Original(), v.str);
  return nullptr;
}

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
    case 10: return Value::Num(std::atan2(m.b, m.a) * 180 / std::numbers::pi);
    case 11: {
      std::string p;
      for (const Clip* k = c; k && k->parent; k = k->parent) p = "/" + k->Name() + p;
      return Value::Str(p.empty() ? "/" : p);
    }
    case 13: return Value::Str(c->Name());
    case 16: return Value::Num(1);
    case 19: return Value::Str("HIGH");
    default: return Value::Num(0);
  }
}

void Interpreter::SetProperty(Clip* c, int index, const Value& v) {
  if (!c) return;
  DisplayObject& o = *c->holder;
  Matrix& m = o.matrix;
  if (index == 13) {
    if (c->parent) o.name = Str(v);
    return;
  }
  if (index == 7) {
    o.visible = avm1::ToBool(v, version_);
    s_.MarkChanged();
    return;
  }
  double d = Num(v);
  if (!std::isfinite(d)) return;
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

Value Interpreter::GetMember(Clip* c, const std::string& name) {
  if (!c) return Value::Undef();
  int prop = PropertyIndex(name);
  if (prop >= 0) return GetProperty(c, prop);
  std::string low = ToLower(name);
  if (low == "_parent") return c->parent ? Value::ClipRef(s_.TargetPath(*c->parent)) : Value::Undef();
  if (low == "_root" || low == "_level0") return Value::ClipRef("_level0");
  auto it = c->vars.find(Key(name));
  if (it != c->vars.end()) return it->second;
  for (auto& [d, o] : c->displayList)
    if (o.clip && (version_ >= 7 ? o.name == name : ToLower(o.name) == low))
      return Value::ClipRef(s_.TargetPath(*o.clip));
  return Value::Undef();
}

void Interpreter::SetMember(Clip* c, const std::string& name, const Value& v) {
  if (!c) return;
  int prop = PropertyIndex(name);
  if (prop >= 0) return SetProperty(c, prop, v);
  if (c->vars.size() < 100000 || c->vars.count(Key(name))) c->vars[Key(name)] = v;
}

static bool SplitPath(const std::string& path, std::string& clip, std::string& var) {
  auto colon = path.rfind(':');
  if (colon != std::string::npos) {
    clip = path.substr(0, colon);
    var = path.substr(colon + 1);
    return true;
  }
  auto dot = path.rfind('.');
  if (dot != std::string::npos && dot > 0 && path[dot - 1] != '.') {
    clip = path.substr(0, dot);
    var = path.substr(dot + 1);
    return true;
  }
  return false;
}

Value Interpreter::GetVariable(const std::string& name) {
  std::string low = ToLower(name);
  Clip* scope = Scope();
  if (!scope) return Value::Undef();
  if (low == "_root" || low == "_level0") return Value::ClipRef("_level0");
  if (low == "this") return Value::ClipRef(s_.TargetPath(*scope));
  std::string clip, var;
  if (SplitPath(name, clip, var)) return GetMember(s_.ResolveTarget(scope, clip), var);
  if (!name.empty() && name[0] == '/') {
    Clip* c = s_.ResolveTarget(scope, name);
    return c ? Value::ClipRef(s_.TargetPath(*c)) : Value::Undef();
  }
  return GetMember(scope, name);
}

void Interpreter::SetVariable(const std::string& name, const Value& v) {
  Clip* scope = Scope();
  if (!scope) return;
  std::string clip, var;
  if (SplitPath(name, clip, var)) return SetMember(s_.ResolveTarget(scope, clip), var, v);
  SetMember(scope, name, v);
}

void Interpreter::GotoValue(Clip* c, const Value& frame, bool play, int bias) {
  if (!c) return;
  if (frame.kind == Kind::String) {
    std::string f = frame.str;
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
  if (!c || callDepth_ >= kMaxCallDepth) return;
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
    if (t.kind == ControlTag::Kind::Action) Interpreter(s_, c->serial, callDepth_ + 1).Run(t.actions);
}

void Interpreter::ClipMethod(Clip* c, const std::string& method, const std::vector<Value>& args) {
  if (!c) return;
  std::string m = ToLower(method);
  Value first = args.empty() ? Value::Undef() : args[0];
  if (m == "play") s_.SetPlaying(*c, true);
  else if (m == "stop") s_.SetPlaying(*c, false);
  else if (m == "gotoandplay") GotoValue(c, first, true, 0);
  else if (m == "gotoandstop") GotoValue(c, first, false, 0);
  else if (m == "nextframe") s_.Goto(*c, c->currentFrame + 1, false);
  else if (m == "prevframe") s_.Goto(*c, c->currentFrame - 1, false);
}

bool Interpreter::Equals2(const Value& a, const Value& b) {
  auto nullish = [](const Value& v) { return v.kind == Kind::Undefined || v.kind == Kind::Null; };
  if (nullish(a) || nullish(b)) return nullish(a) && nullish(b);
  if (a.kind == b.kind) {
    switch (a.kind) {
      case Kind::Bool: return a.b == b.b;
      case Kind::Number: return a.num == b.num;
      default: return a.str == b.str;
    }
  }
  if (a.kind == Kind::Clip || b.kind == Kind::Clip) return false;
  return Num(a) == Num(b);
}

void Interpreter::Step(std::uint8_t op, Reader& r, std::size_t& pc, std::size_t size) {
  auto jump = [&](std::int16_t offset) {
    std::ptrdiff_t to = static_cast<std::ptrdiff_t>(pc) + offset;
    if (to < 0 || static_cast<std::size_t>(to) > size) throw Error("jump out of range");
    pc = static_cast<std::size_t>(to);
  };
  switch (op) {
    case 0x04: if (Clip* c = Target()) s_.Goto(*c, c->currentFrame + 1, false); break;
    case 0x05: if (Clip* c = Target()) s_.Goto(*c, c->currentFrame - 1, false); break;
    case 0x06: if (Clip* c = Target()) s_.SetPlaying(*c, true); break;
    case 0x07: if (Clip* c = Target()) s_.SetPlaying(*c, false); break;
    case 0x08:  // toggle quality
    case 0x09:  // stop sounds
    case 0x28:  // end drag
      break;
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x3F: {
      double b = PopNum(), a = PopNum();
      double res = 0;
      switch (op) {
        case 0x0A: res = a + b; break;
        case 0x0B: res = a - b; break;
        case 0x0C: res = a * b; break;
        case 0x0D:
          if (b == 0 && version_ < 5) { Push(Value::Str("#ERROR#")); return; }
          res = a / b;
          break;
        default: res = std::fmod(a, b); break;
      }
      Push(Value::Num(res));
      break;
    }
    case 0x0E: { double b = PopNum(), a = PopNum(); Push(Boolean(a == b)); break; }
    case 0x0F: { double b = PopNum(), a = PopNum(); Push(Boolean(a < b)); break; }
    case 0x10: {
      Value b = Pop(), a = Pop();
      Push(Boolean(avm1::ToBool(a, version_) && avm1::ToBool(b, version_)));
      break;
    }
    case 0x11: {
      Value b = Pop(), a = Pop();
      Push(Boolean(avm1::ToBool(a, version_) || avm1::ToBool(b, version_)));
      break;
    }
    case 0x12: Push(Boolean(!avm1::ToBool(Pop(), version_))); break;
    case 0x13: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a == b)); break; }
    case 0x29: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a < b)); break; }
    case 0x68: { std::string b = PopStr(), a = PopStr(); Push(Boolean(a > b)); break; }
    case 0x14: case 0x31: Push(Value::Num(static_cast<double>(PopStr().size()))); break;
    case 0x15: case 0x35: {
      double count = PopNum(), index = PopNum();
      std::string s = PopStr();
      long long i = std::isfinite(index) ? static_cast<long long>(std::clamp(index, -1e15, 1e15)) - 1 : 0;
      if (i < 0) i = 0;
      if (static_cast<std::size_t>(i) >= s.size()) { Push(Value::Str("")); break; }
      long long n = std::isfinite(count) ? static_cast<long long>(std::clamp(count, -1e15, 1e15)) : 0;
      std::size_t len = n < 0 ? std::string::npos : static_cast<std::size_t>(n);
      Push(Value::Str(s.substr(static_cast<std::size_t>(i), len)));
      break;
    }
    case 0x17: Pop(); break;
    case 0x18: {
      double d = PopNum();
      Push(Value::Num(std::isfinite(d) ? std::trunc(d) : (std::isnan(d) ? 0 : d)));
      break;
    }
    case 0x1C: Push(GetVariable(PopStr())); break;
    case 0x1D: { Value v = Pop(); SetVariable(PopStr(), v); break; }
    case 0x20: {  // SetTarget2
      Value t = Pop();
      std::string path = t.kind == Kind::Clip ? t.str : Str(t);
      if (path.empty()) { target_ = original_; break; }
      Clip* c = t.kind == Kind::Clip ? ClipOf(t) : s_.ResolveTarget(Original(), path);
      target_ = c ? c->serial : 0;
      break;
    }
    case 0x21: { std::string b = PopStr(), a = PopStr(); Push(Value::Str(a + b)); break; }
    case 0x22: {
      double idx = PopNum();
      Value t = Pop();
      Clip* c = Str(t).empty() ? Target() : ClipOf(t);
      Push(std::isfinite(idx) ? GetProperty(c, ClampInt(idx)) : Value::Undef());
      break;
    }
    case 0x23: {
      Value v = Pop();
      double idx = PopNum();
      Value t = Pop();
      Clip* c = Str(t).empty() ? Target() : ClipOf(t);
      if (std::isfinite(idx)) SetProperty(c, ClampInt(idx), v);
      break;
    }
    case 0x24: Pop(); Pop(); Pop(); break;  // duplicateMovieClip: not yet
    case 0x25: Pop(); break;                // removeMovieClip: not yet
    case 0x26: {
      Value v = Pop();
      std::string text = v.kind == Kind::Undefined ? "undefined" : Str(v);
      if (s_.cb_.trace) s_.cb_.trace(text);
      break;
    }
    case 0x27: {  // startDrag: consume its operands
      Pop();
      Pop();
      if (avm1::ToBool(Pop(), version_)) for (int i = 0; i < 4; ++i) Pop();
      break;
    }
    case 0x30: {
      double max = PopNum();
      s_.rng_ ^= s_.rng_ << 13;
      s_.rng_ ^= s_.rng_ >> 17;
      s_.rng_ ^= s_.rng_ << 5;
      int m = std::isfinite(max) && max >= 1 ? static_cast<int>(std::min(max, 2147483647.0)) : 0;
      Push(Value::Num(m > 0 ? s_.rng_ % static_cast<std::uint32_t>(m) : 0));
      break;
    }
    case 0x32: case 0x36: {
      std::string s = PopStr();
      Push(Value::Num(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
      break;
    }
    case 0x33: case 0x37: {
      int c = avm1::ToInt32(PopNum()) & 0xFF;
      Push(Value::Str(c ? std::string(1, static_cast<char>(c)) : std::string()));
      break;
    }
    case 0x34: {
      double rate = s_.movie_->header.frameRate > 0 ? s_.movie_->header.frameRate : 12;
      Push(Value::Num(std::floor(static_cast<double>(s_.ticks_) * 1000.0 / rate)));
      break;
    }
    case 0x3A: Pop(); Pop(); Push(Boolean(false)); break;  // delete
    case 0x3B: Pop(); Push(Boolean(false)); break;         // delete2
    case 0x3C: {  // DefineLocal: outside functions a timeline variable
      Value v = Pop();
      std::string name = PopStr();
      SetMember(Scope(), name, v);
      break;
    }
    case 0x41: {
      std::string name = PopStr();
      Clip* c = Scope();
      if (c && !c->vars.count(Key(name))) SetMember(c, name, Value::Undef());
      break;
    }
    case 0x3D: {  // CallFunction: user functions are not run yet
      Pop();
      PopArgs();
      Push(Value::Undef());
      break;
    }
    case 0x3E: pc = size; break;  // return outside a function ends the script
    case 0x40: Pop(); PopArgs(); Push(Value::Undef()); break;  // new
    case 0x42: PopArgs(); Push(Value::Undef()); break;         // array literal
    case 0x43: {                                               // object literal
      double n = PopNum();
      std::size_t count = std::isfinite(n) && n > 0 ? static_cast<std::size_t>(std::min(n, 1e6)) : 0;
      for (std::size_t i = 0; i < 2 * count && !stack_.empty(); ++i) Pop();
      Push(Value::Undef());
      break;
    }
    case 0x44: {
      Value v = Pop();
      const char* t = "undefined";
      switch (v.kind) {
        case Kind::Null: t = "null"; break;
        case Kind::Bool: t = "boolean"; break;
        case Kind::Number: t = "number"; break;
        case Kind::String: t = "string"; break;
        case Kind::Clip: t = "movieclip"; break;
        default: break;
      }
      Push(Value::Str(t));
      break;
    }
    case 0x45: {
      Value v = Pop();
      Clip* c = v.kind == Kind::Clip ? ClipOf(v) : nullptr;
      Push(c ? Value::Str(s_.TargetPath(*c)) : Value::Undef());
      break;
    }
    case 0x46: case 0x55: Pop(); Push(Value::Nul()); break;  // enumerate: nothing to list
    case 0x47: {
      Value b = Pop(), a = Pop();
      if (a.kind == Kind::String || b.kind == Kind::String) Push(Value::Str(Str(a) + Str(b)));
      else Push(Value::Num(Num(a) + Num(b)));
      break;
    }
    case 0x48: case 0x67: {
      Value b = Pop(), a = Pop();
      if (op == 0x67) std::swap(a, b);
      if (a.kind == Kind::String && b.kind == Kind::String) {
        Push(Value::Bool(a.str < b.str));
      } else {
        double x = Num(a), y = Num(b);
        if (std::isnan(x) || std::isnan(y)) Push(Value::Undef());
        else Push(Value::Bool(x < y));
      }
      break;
    }
    case 0x49: { Value b = Pop(), a = Pop(); Push(Value::Bool(Equals2(a, b))); break; }
    case 0x66: {
      Value b = Pop(), a = Pop();
      Push(Value::Bool(a.kind == b.kind && Equals2(a, b)));
      break;
    }
    case 0x4A: Push(Value::Num(PopNum())); break;
    case 0x4B: Push(Value::Str(PopStr())); break;
    case 0x4C: { Value v = stack_.empty() ? Value::Undef() : stack_.back(); Push(v); break; }
    case 0x4D: {
      Value b = Pop(), a = Pop();
      Push(b);
      Push(a);
      break;
    }
    case 0x4E: {
      std::string name = PopStr();
      Value obj = Pop();
      Push(obj.kind == Kind::Clip ? GetMember(ClipOf(obj), name) : Value::Undef());
      break;
    }
    case 0x4F: {
      Value v = Pop();
      std::string name = PopStr();
      Value obj = Pop();
      if (obj.kind == Kind::Clip) SetMember(ClipOf(obj), name, v);
      break;
    }
    case 0x50: Push(Value::Num(PopNum() + 1)); break;
    case 0x51: Push(Value::Num(PopNum() - 1)); break;
    case 0x52: {  // CallMethod: the clip methods that drive timelines
      std::string name = PopStr();
      Value obj = Pop();
      std::vector<Value> args = PopArgs();
      if (obj.kind == Kind::Clip) ClipMethod(ClipOf(obj), name, args);
      Push(Value::Undef());
      break;
    }
    case 0x53: Pop(); Pop(); PopArgs(); Push(Value::Undef()); break;  // new method
    case 0x54: Pop(); Pop(); Push(Boolean(false)); break;             // instanceof
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: {
      std::int32_t b = avm1::ToInt32(PopNum()), a = avm1::ToInt32(PopNum());
      std::uint32_t ua = static_cast<std::uint32_t>(a);
      double res = 0;
      switch (op) {
        case 0x60: res = a & b; break;
        case 0x61: res = a | b; break;
        case 0x62: res = a ^ b; break;
        case 0x63: res = static_cast<std::int32_t>(ua << (b & 31)); break;
        case 0x64: res = a >> (b & 31); break;
        default: res = static_cast<double>(ua >> (b & 31)); break;
      }
      Push(Value::Num(res));
      break;
    }
    case 0x69: Pop(); Pop(); break;                  // extends
    case 0x2B: Pop(); Pop(); Push(Value::Nul()); break;  // cast
    case 0x2C: Pop(); PopArgs(); break;              // implements
    case 0x2A: Pop(); pc = size; break;              // throw ends the script
    case 0x81: if (Clip* c = Target()) s_.Goto(*c, r.U16() + 1, false); break;
    case 0x83: {
      std::string url = r.String();
      std::string target = r.String();
      GetUrl(url, target);
      break;
    }
    case 0x87: {
      unsigned reg = r.U8();
      if (reg < 4) s_.registers_[reg] = stack_.empty() ? Value::Undef() : stack_.back();
      break;
    }
    case 0x88: {
      unsigned n = r.U16();
      pool_.clear();
      for (unsigned i = 0; i < n && !r.AtEnd(); ++i) pool_.push_back(r.String());
      break;
    }
    case 0x8A: r.U16(); r.U8(); break;  // everything is loaded: never skip
    case 0x8D: r.U8(); Pop(); break;
    case 0x8B: {
      std::string path = r.String();
      if (path.empty()) { target_ = original_; break; }
      Clip* c = s_.ResolveTarget(Original(), path);
      target_ = c ? c->serial : 0;
      break;
    }
    case 0x8C: {
      std::string label = r.String();
      if (Clip* c = Target())
        if (auto idx = c->timeline.FindLabel(label)) s_.Goto(*c, *idx + 1, false);
      break;
    }
    case 0x8E:
    case 0x9B: {  // function definitions: skip the body, functions are not run yet
      std::string name = r.String();
      unsigned params = r.U16();
      if (op == 0x8E) {
        r.U8();
        r.U16();
        for (unsigned i = 0; i < params; ++i) { r.U8(); r.String(); }
      } else {
        for (unsigned i = 0; i < params; ++i) r.String();
      }
      unsigned body = r.U16();
      pc += body;
      if (pc > size) pc = size;
      if (name.empty()) Push(Value::Undef());
      break;
    }
    case 0x94: r.U16(); Pop(); break;  // with: the body runs in the current scope
    case 0x8F: break;                  // try: blocks run in line
    case 0x96: {
      while (!r.AtEnd()) {
        std::uint8_t type = r.U8();
        switch (type) {
          case 0: Push(Value::Str(r.String())); break;
          case 1: Push(Value::Num(r.F32())); break;
          case 2: Push(Value::Nul()); break;
          case 3: Push(Value::Undef()); break;
          case 4: {
            unsigned reg = r.U8();
            Push(reg < 4 ? s_.registers_[reg] : Value::Undef());
            break;
          }
          case 5: Push(Value::Bool(r.U8() != 0)); break;
          case 6: Push(Value::Num(r.F64())); break;
          case 7: Push(Value::Num(static_cast<std::int32_t>(r.U32()))); break;
          case 8:
          case 9: {
            unsigned i = type == 8 ? r.U8() : r.U16();
            Push(i < pool_.size() ? Value::Str(pool_[i]) : Value::Undef());
            break;
          }
          default: throw Error("unknown push type");
        }
      }
      break;
    }
    case 0x99: jump(r.S16()); break;
    case 0x9A: {
      std::uint8_t flags = r.U8();
      std::string target = PopStr();
      std::string url = PopStr();
      if (!(flags & 3)) GetUrl(url, target);  // loadMovie/loadVariables are not navigation
      break;
    }
    case 0x9D: {
      std::int16_t offset = r.S16();
      if (avm1::ToBool(Pop(), version_)) jump(offset);
      break;
    }
    case 0x9E: CallFrame(Pop()); break;
    case 0x9F: {
      std::uint8_t flags = r.U8();
      int bias = (flags & 2) ? r.U16() : 0;
      GotoValue(Target(), Pop(), flags & 1, bias);
      break;
    }
    default:
      break;  // unknown: already skipped by its length
  }
}

}  // namespace swf
