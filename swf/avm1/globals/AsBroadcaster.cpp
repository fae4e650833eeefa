// AsBroadcaster: objects that keep listeners and send them messages.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

// Only an Array in _listeners counts, so any other value makes add and remove return false and
// broadcast return undefined.
Object* Listeners(Interpreter& in, const Value& self) {
  Value l = in.GetMember(self, "_listeners");
  return l.kind == Kind::Object && l.obj->cls == Class::Array ? l.obj : nullptr;
}
// Listener identity: objects by pointer, numbers by == (so NaN never matches itself), booleans by
// value, and other kinds by their text. Values of different kinds never match.
bool Same(const Value& a, const Value& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == Kind::Object) return a.obj == b.obj;
  if (a.kind == Kind::Number) return a.num == b.num;
  if (a.kind == Kind::Bool) return a.b == b.b;
  return a.str() == b.str();
}

// A listener already on the list moves to its end.
Value AddListener(Interpreter& in, const Value& self, Args& a) {
  Object* list = Listeners(in, self);
  if (!list) return Value::Bool(false);
  Value l = Arg(a, 0);
  // Erasing every earlier copy keeps each listener on the list once. For example, [a, b] followed
  // by addListener(a) gives [b, a].
  std::erase_if(list->elems, [&](const Value& v) { return Same(v, l); });
  in.ChargeElements(1);
  list->elems.push_back(l);
  return Value::Bool(true);
}
Value RemoveListener(Interpreter& in, const Value& self, Args& a) {
  Object* list = Listeners(in, self);
  if (!list) return Value::Bool(false);
  Value l = Arg(a, 0);
  // Only the first match goes, though AddListener leaves at most one.
  auto it = std::find_if(list->elems.begin(), list->elems.end(), [&](const Value& v) { return Same(v, l); });
  if (it == list->elems.end()) return Value::Bool(false);
  list->elems.erase(it);
  return Value::Bool(true);
}
// Listeners added or removed by a handler take effect from the next message.
Value BroadcastMessage(Interpreter& in, const Value& self, Args& a) {
  Object* list = Listeners(in, self);
  if (!list || a.empty()) return Value::Undef();
  std::string method = in.Str(a[0]);
  // Handlers run from a copy, so their adds and removes cannot invalidate this loop's iterators.
  std::vector<Value> listeners = list->elems;
  Args rest(a.begin() + 1, a.end());
  for (const Value& l : listeners) in.CallMethod(l, method, rest);
  // True whenever the list had a listener, whether or not any listener has the method.
  return Value::Bool(!listeners.empty());
}
Value Initialize(Interpreter& in, const Value&, Args& a) {
  Value o = Arg(a, 0);
  if (o.kind == Kind::Object) InitializeBroadcaster(in, o.obj);
  return Value::Undef();
}

}  // namespace

void InitializeBroadcaster(Interpreter& in, Object* o) {
  Object* g = in.GetStage().Script().global;
  // The methods come from whatever the global AsBroadcaster holds at call time. Each call also
  // gives the object a fresh, empty _listeners array, dropping any earlier listeners.
  Value b = in.GetMember(Value::Obj(g), "AsBroadcaster");
  for (const char* m : {"broadcastMessage", "addListener", "removeListener"})
    Define(in, o, m, in.GetMember(b, m));
  Define(in, o, "_listeners", Value::Obj(in.NewArray({})));
}

void InstallAsBroadcaster(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* b = in.NewFunction(nullptr);
  Define(in, g, "AsBroadcaster", Value::Obj(b));
  Method(in, b, "initialize", Initialize);
  Method(in, b, "broadcastMessage", BroadcastMessage);
  Method(in, b, "addListener", AddListener);
  Method(in, b, "removeListener", RemoveListener);
}

}  // namespace swf::globals

namespace swf {

using Kind = avm1::Value::Kind;
using Class = avm1::Object::Class;

// A ScriptThrow from one listener is swallowed so the rest still run. A halt or Error ends the
// broadcast silently, and allocation failures are reported as the memory limit.
void Interpreter::Broadcast(const char* source, const char* method, std::vector<Value> args) {
  try {
    Value src = GetMember(Value::Obj(s_.Script().global), source);
    if (src.kind != Kind::Object) return;
    Value list = GetMember(src, "_listeners");
    if (list.kind != Kind::Object || list.obj->cls != Class::Array || list.obj->elems.empty()) return;
    // A copied list, as in BroadcastMessage, so listeners may change the list mid-broadcast.
    std::vector<Value> listeners = list.obj->elems;
    for (const Value& l : listeners) {
      try {
        CallMethod(l, method, args);
      } catch (const ScriptThrow&) {
      }
    }
  } catch (const ScriptHalt&) {
  } catch (const Error&) {
  } catch (const std::bad_alloc&) {
    s_.ReportLimit(Limit::Memory);
  } catch (const std::length_error&) {
    s_.ReportLimit(Limit::Memory);
  }
}

}  // namespace swf
