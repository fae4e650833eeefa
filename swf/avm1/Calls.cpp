// Calls of script and native functions, construction, function definition, try blocks.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

Value Interpreter::Call(const Value& fn, const Value& thisv, std::vector<Value> args) {
  if (fn.kind != Kind::Object || !fn.obj->IsFunction()) return Value::Undef();
  CallGuard guard(s_);
  Spend(1);
  if (fn.obj->native) return fn.obj->native(*this, thisv, args);
  if (!fn.obj->fn) return Value::Undef();
  Object* superProto = nullptr;
  if (thisv.kind == Kind::Object) superProto = thisv.obj->proto ? thisv.obj->proto->proto : nullptr;
  // A clip's class constructor reaches the class it extends.
  if (thisv.kind == Kind::Clip)
    if (Object* p = ProtoOf(thisv)) superProto = p->proto;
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
    return r.kind == Kind::Object || r.kind == Kind::Clip ? r : Value::Obj(o);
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
  child.version_ = std::max(version_, 5);  // function bodies follow SWF 5 rules even in SWF 4 movies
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
  child.function_ = f;
  Object* argsObj = nullptr;
  auto arguments = [&] {
    if (!argsObj) {
      argsObj = NewArray(args);
      argsObj->Set(Key("callee"), "callee", Value::Obj(f), avm1::kDontEnum);
      argsObj->Set(Key("caller"), "caller", function_ ? Value::Obj(function_) : Value::Nul(), avm1::kDontEnum);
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
    // A root timeline has no parent, and the parent takes no register then.
    if ((fl & 0x80) && baseClip && baseClip->parent) preload(MakeClip(*baseClip->parent));
    if (fl & 0x100) preload(Value::Obj(s_.Script().global));
    // Preloaded or suppressed, `this` is no name in the function.
    if (fl & 0x03) child.this_ = Value::Undef();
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

}  // namespace swf
