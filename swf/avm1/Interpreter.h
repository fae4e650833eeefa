#pragma once
// ActionScript 1/2 interpreter: one instance per running frame script or
// function call. Internal to the engine (Stage and the built-ins use it).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "swf/Error.h"
#include "swf/avm1/Decode.h"
#include "swf/avm1/Object.h"
#include "swf/display/Stage.h"

namespace swf {

class Reader;

// A value thrown by the script (Throw), caught by its try blocks.
struct ScriptThrow {
  avm1::Value value;
};

class Interpreter {
 public:
  using Value = avm1::Value;
  using Object = avm1::Object;

  Interpreter(Stage& s, std::uint64_t clip, int callDepth = 0);

  // A frame script: runs to its end, a return, or a halt.
  void Run(const std::vector<std::uint8_t>& code);
  // A clip's handler method (onEnterFrame, onLoad), called on the clip.
  void RunHandler(const char* method);

  // For the built-ins.
  Stage& GetStage() { return s_; }
  int Version() const { return version_; }
  std::string Str(const Value& v);
  double Num(const Value& v);
  bool Bool(const Value& v) { return avm1::ToBool(v, version_); }
  Value Primitive(const Value& v);  // valueOf for objects
  std::string Key(const std::string& name) const { return version_ >= 7 ? name : Object::Lower(name); }
  Object* NewObject(Object* proto) { return s_.Script().NewObject(proto); }
  Object* NewArray(std::vector<Value> elems);
  Object* NewFunction(avm1::NativeFn f, Object* prototype = nullptr);
  Value GetMember(const Value& obj, const std::string& name);
  void SetMember(const Value& obj, const std::string& name, const Value& v);
  Value Call(const Value& fn, const Value& thisv, std::vector<Value> args);
  Value CallMethod(const Value& obj, const std::string& name, std::vector<Value> args);
  Value Construct(const Value& ctor, std::vector<Value> args);
  Clip* ClipOf(const Value& v);
  Clip* Original() { return s_.FindClip(original_); }
  void GotoValue(Clip* c, const Value& frame, bool play, int bias);
  void Spend(std::size_t n) {
    if (!s_.SpendWork(n)) throw ScriptHalt{};
  }
  // Strings and clip references the script makes, counted in the script heap.
  Value MakeStr(std::string s) {
    if (s_.Script().HeapBytes() + s.size() > limits::kMaxScriptHeapBytes) s_.Script().Halt(Limit::ScriptHeap);
    if (s.capacity() > s.size() + s.size() / 8 + 64) s.shrink_to_fit();  // grown by appending
    return Value::Str(std::move(s), &s_.Script().strings);
  }
  Value MakeClip(std::string path, std::uint64_t serial = 0) {
    if (s_.Script().HeapBytes() + path.size() > limits::kMaxScriptHeapBytes) s_.Script().Halt(Limit::ScriptHeap);
    return Value::ClipRef(std::move(path), &s_.Script().strings, serial);
  }
  // A reference to this very clip, not to whichever clip later holds its path.
  Value MakeClip(const Clip& c) { return MakeClip(s_.TargetPath(c), c.serial); }
  // n more array elements (or stored values) are about to be kept.
  void ChargeElements(std::size_t n) { s_.Script().ChargeHeap(n * sizeof(Value)); }
  Value Boolean(bool b) { return version_ >= 5 ? Value::Bool(b) : Value::Num(b ? 1 : 0); }
  void Trace(const Value& v);
  bool InstanceOf(const Value& v, Object* ctor);
  std::vector<std::string> EnumerateNames(const Value& v);
  bool Constructing() const { return constructing_; }
  // Copies the init object's properties onto a clip CreateClip made, then
  // enters its first frame. Undefined when there is no clip.
  Value StartNewClip(Clip* c, const Value& init);
  Value DuplicateClip(Clip* src, const std::string& name, double depth, const Value& init);
  // getURL: "FSCommand:" commands, otherwise an address for the host to open or not.
  // method: 0 sends no variables, 1 GET, 2 POST (the current timeline's).
  void GetUrl(const std::string& url, const std::string& target, int method = 0);
  // Calls `method` on each listener of the global broadcaster `source` (Key,
  // Mouse, Stage); a script that fails ends only its own call.
  void Broadcast(const char* source, const char* method, std::vector<Value> args);

 private:
  struct WithBlock {
    std::size_t begin, end;
    Object* saved;
  };

  Clip* Target() { return target_ ? s_.FindClip(target_) : nullptr; }
  Clip* Scope() {
    if (Clip* t = Target()) return t;
    if (!target_) return s_.root_.get();  // tellTarget of a path naming no clip
    if (Clip* o = Original()) return o;
    return s_.root_.get();  // the clip running this code is gone
  }
  // A call that removed the clip running this code ends this script or
  // function; callers on other clips go on.
  void HaltIfRemoved() {
    if (!s_.FindClip(original_)) {
      returned_ = true;
      result_ = Value::Undef();
    }
  }

  void Push(Value v) {
    if (stack_.size() >= limits::kMaxStack) s_.Script().Halt(Limit::ScriptStack);
    if (v.kind == avm1::Value::Kind::Undefined) v.b = false;  // an array's hole is plain undefined
    stack_.push_back(std::move(v));
  }
  Value Pop() {
    if (stack_.size() <= base_) return Value::Undef();
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
  }
  double PopNum() { return Num(Pop()); }
  // Two operands (left, right), the left converted first or the right.
  std::pair<double, double> PopNums(bool leftFirst) {
    Value b = Pop(), a = Pop();
    if (leftFirst) {
      double x = Num(a);
      return {x, Num(b)};
    }
    double y = Num(b);
    return {Num(a), y};
  }
  std::string PopStr() { return Str(Pop()); }
  std::vector<Value> PopArgs();

  // Runs code [pc_, end) until it leaves the range or returns.
  void Exec(std::size_t end);
  // One action: dispatched by family to a handler.
  void Step(const avm1::Action& a);
  void TimelineOp(avm1::Op op, Reader& r);
  void ArithmeticOp(avm1::Op op);
  void StringOp(avm1::Op op);
  void StackOp(avm1::Op op, Reader& r);
  void VariableOp(avm1::Op op);
  void ObjectOp(avm1::Op op);
  void ControlOp(avm1::Op op, Reader& r);
  void PushItem(const avm1::PushItem& p);
  void JumpBy(std::int16_t offset);
  void DefineFunction(avm1::Op op, Reader& r);
  void DoTry(Reader& r);
  Value CallScript(Object* f, const Value& thisv, std::vector<Value>& args, Object* superProto);

  Value GetVariable(const std::string& name);
  // A bare function name: its value, and in `self` the With object or
  // function scope that holds it (untouched when the timeline or _global does).
  Value GetCallee(const std::string& name, Value& self);
  // Follows a target path ("a.b", "/a/b", "../a", "a:b") from `at`; false when
  // an element is missing. firstInScope lets the first element be `this`;
  // slash makes '.' part of names, as after a '/'.
  bool ResolvePath(Value at, std::string_view path, bool firstInScope, bool slash, Value& out);
  // Calls visit with each scope the code sees, innermost first, until it answers true.
  void ForEachScope(const std::function<bool(const Value&)>& visit);
  bool HasMember(const Value& o, const std::string& name);
  // "a.b:c": true with the holder the path leads to (undefined when none)
  // and the name; false for a plain name.
  bool SplitVariablePath(const std::string& name, Value& holder, std::string& var);
  Clip* ChildNamed(Clip* c, const std::string& name);
  void SetVariable(const std::string& name, const Value& v);
  bool DeleteVariable(const std::string& name);
  Value GetClipMember(Clip* c, const std::string& name);
  void SetClipMember(Clip* c, const std::string& name, const Value& v);
  // The value an assignment stores once a watchpoint on `key` has seen it;
  // `watches` finds the holder's watchpoints again after the callback ran
  // (null once the holder is gone).
  Value Watched(const std::function<avm1::Watches*()>& watches, const std::string& key, const Value& self,
                const Value& old, const Value& v);
  Value GetProperty(Clip* c, int index);
  void SetProperty(Clip* c, int index, const Value& v);
  void SetTargetPath(const std::string& path);
  void CallFrame(const Value& frame);
  bool Equals2(const Value& a, const Value& b);
  Value* Register(unsigned n);
  Object* ProtoOf(const Value& v);
  Value TypeOf(const Value& v);

  Stage& s_;
  std::uint64_t original_, target_;
  int version_;
  int callDepth_;
  std::vector<Value>& stack_;
  std::size_t base_ = 0;  // stack height this call may not pop below
  std::shared_ptr<const std::vector<Value>> pool_;
  const std::uint8_t* code_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pc_ = 0;
  Object* scope_ = nullptr;  // innermost With/Activation record; null at frame level
  std::vector<WithBlock> withs_;
  int tries_ = 0;  // try blocks open in this code
  Value this_;
  bool inFunction_ = false;
  bool returned_ = false;
  Value result_;
  std::vector<Value> localRegs_;  // a function's own registers
  Object* activation_ = nullptr;  // the running function's locals
  Object* function_ = nullptr;    // the running script function (arguments.caller of its calls)
  bool constructing_ = false;     // a native runs for `new`
};

// Creates _global and the built-in classes on first use.
void InstallBuiltins(Interpreter& in);

}  // namespace swf
