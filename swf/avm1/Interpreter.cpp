// ActionScript 1/2 byte-code interpreter: running code, the stack, conversions.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/display/Guarded.h"
#include "swf/format/Reader.h"

namespace swf {

Interpreter::Interpreter(Stage& s, std::uint64_t clip, int callDepth)
    : s_(s), original_(clip), target_(clip), version_(s.movie_->header.version),
      callDepth_(callDepth), stack_(s.Script().stack) {
  if (!s_.Script().global) {
    InstallBuiltins(*this);
    // The main movie learns the player's version from a variable of its own.
    if (s_.root_) s_.root_->vars[Key("$version")] = MakeStr(s_.Script().playerVersion);
  }
}

void Interpreter::Run(const std::vector<std::uint8_t>& code) {
  code_ = code.data();
  size_ = code.size();
  pc_ = 0;
  // Each frame script starts with empty registers; a script that runs
  // inside another (a handler it caused) leaves the outer one's alone.
  Value* regs = s_.Script().registers;
  struct Restore {
    Value* regs;
    Value saved[4];
    ~Restore() { std::move(saved, saved + 4, regs); }
  } restore{regs, {regs[0], regs[1], regs[2], regs[3]}};
  std::fill(regs, regs + 4, Value::Undef());
  // Scripts run one after another share the stack: what one leaves the
  // next may take (the queue empties it once it has run). A script run
  // inside another (an unload handler) neither sees nor leaves values on
  // the outer one's.
  int& running = s_.Script().running;
  const bool nested = running > 0;
  base_ = nested ? stack_.size() : 0;
  ++running;
  struct Trim {
    std::vector<Value>& stack;
    std::size_t base;
    bool nested;
    int& running;
    ~Trim() {
      --running;
      if (nested && stack.size() > base) stack.resize(base);
    }
  } trim{stack_, base_, nested, running};
  RunGuarded(s_, [&] {
    Exec(size_);
  });
}

void Interpreter::RunHandler(const char* method) {
  Clip* c = Original();
  if (!c) return;
  RunGuarded(s_, [&] {
    CallMethod(MakeClip(*c), method, {});
  });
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

std::string Interpreter::Str(const Value& v) {
  if (v.kind == Kind::Clip && !ClipOf(v)) return "";  // a removed clip
  if (v.kind != Kind::Object) return avm1::ToString(v, version_);
  Value m = GetMember(v, "toString");
  if (m.kind != Kind::Object || !m.obj->IsFunction())
    return v.obj->IsFunction() ? "[type Function]" : "[type Object]";
  if (v.obj->cls == Class::Function && m.obj->native &&
      m.obj == GetMember(Value::Obj(s_.Script().protos.object), "toString").obj)
    return "[type Function]";  // functions print as their type unless given a toString
  Value r = Call(m, v, {});
  // A toString answering anything but a string gives the type.
  if (r.kind != Kind::String) return "[type Object]";
  return r.str();
}

Value Interpreter::Primitive(const Value& v) {
  if (v.kind != Kind::Object) return v;
  // What valueOf answers, an object included; undefined without one.
  return CallMethod(v, "valueOf", {});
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
  // Carriage returns end lines in the trace log.
  std::replace(text.begin(), text.end(), '\r', '\n');
  if (s_.cb_.trace) s_.cb_.trace(text);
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

}  // namespace swf
