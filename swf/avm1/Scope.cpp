// Variables by name through the scope chain, the timeline and _global.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

// "a.b:c" is the object path "a.b" and the name "c": cut at the last ':' or '.'.
static bool SplitPath(const std::string& path, std::string& head, std::string& var) {
  auto cut = path.find_last_of(":.");
  if (cut == std::string::npos) return false;
  head = path.substr(0, cut);
  var = path.substr(cut + 1);
  return true;
}

namespace {
// Whether a scope record (With target or activation) holds the name.
bool ScopeHas(Interpreter& in, Object* node, const std::string& key, const std::string& name) {
  if (node->cls == Class::Activation) return node->Find(key) != nullptr;
  const Value& t = node->primitive;
  if (t.kind == Kind::Object) {
    if ((t.obj->cls == Class::Array || t.obj->cls == Class::String) && key == "length") return true;
    return FindInChain(t.obj, key, nullptr) != nullptr;
  }
  if (t.kind == Kind::Clip) return in.GetMember(t, name).kind != Kind::Undefined;
  return false;
}
}  // namespace

void Interpreter::ForEachScope(const std::function<bool(const Value&)>& visit) {
  for (Object* n = scope_; n; n = n->scopeParent)
    if (visit(n->cls == Class::Activation ? Value::Obj(n) : n->primitive)) return;
  if (Clip* c = Scope())
    if (visit(MakeClip(*c))) return;
  visit(Value::Obj(s_.Script().global));
}

bool Interpreter::HasMember(const Value& o, const std::string& name) {
  if (o.kind == Kind::Clip) {
    Clip* c = ClipOf(o);
    const std::string key = Key(name);
    return c && (c->vars.count(key) || c->accessors.count(key) || GetClipMember(c, name).kind != Kind::Undefined);
  }
  if (o.kind != Kind::Object) return false;
  if ((o.obj->cls == Class::Array || o.obj->cls == Class::String) && Key(name) == "length") return true;
  return FindInChain(o.obj, Key(name), nullptr) != nullptr;
}

Clip* Interpreter::ChildNamed(Clip* c, const std::string& name) {
  // The scan is paid for, so scripts filling a clip with children cannot
  // make every name lookup slow without running out of budget.
  Spend(c->displayList.size() / 256);
  const bool exact = version_ >= 7;
  const std::string wanted = exact ? std::string() : Object::Lower(name);
  for (auto& [d, o] : c->displayList)
    if (o.clip && (exact ? o.name == name : Object::Lower(o.name) == wanted)) return o.clip.get();
  return nullptr;
}

bool Interpreter::ResolvePath(Value at, std::string_view path, bool firstInScope, bool slash, Value& out) {
  if (path.empty()) {
    out = at;
    return true;
  }
  if (path[0] == '/') {
    at = MakeClip("_level0");
    path.remove_prefix(1);
    slash = true;
  }
  bool first = firstInScope;
  while (!path.empty()) {
    Spend(1);
    // Colons before a name are ignored: "a", ":a" and ":::a" are one; but
    // colons that lead to no name at all ("a::") name nothing.
    const std::size_t before = path.size();
    while (!path.empty() && path[0] == ':') path.remove_prefix(1);
    if (path.empty()) {
      if (path.size() != before) return false;
      break;
    }
    Value next;
    if (path.substr(0, 2) == ".." && (path.size() == 2 || path[2] == '/' || path[2] == ':')) {
      // "../" and "..:" climb to the parent clip
      if (path.size() > 2 && path[2] == '/') slash = true;
      path.remove_prefix(std::min<std::size_t>(3, path.size()));
      Clip* c = at.kind == Kind::Clip ? ClipOf(at) : nullptr;
      if (!c || !c->parent) return false;
      next = MakeClip(*c->parent);
    } else {
      // ':' and '/' end a name everywhere, '.' only until a '/' was seen.
      std::size_t e = 0;
      for (; e < path.size(); ++e) {
        char ch = path[e];
        if (ch == ':' || (ch == '.' && !slash)) break;
        if (ch == '/') {
          slash = true;
          break;
        }
      }
      std::string ident(path.substr(0, e));
      path.remove_prefix(std::min(e + 1, path.size()));
      if (first && (version_ >= 7 ? ident == "this" : ToLower(ident) == "this")) {
        next = GetVariable("this");
        // In a function without `this` (suppressed) a path still starts at
        // the timeline.
        if (next.kind == Kind::Undefined)
          if (Clip* c = Scope()) next = MakeClip(*c);
      } else if (Clip* c = at.kind == Kind::Clip ? ClipOf(at) : nullptr) {
        // Children come before the clip's variables here, unlike member access.
        if (Clip* child = ChildNamed(c, ident))
          next = MakeClip(child->button && version_ < 6 ? *c : *child);
        else next = GetMember(at, ident);
      } else {
        next = GetMember(at, ident);
      }
    }
    first = false;
    if (next.kind != Kind::Clip && next.kind != Kind::Object) return false;
    if (next.kind == Kind::Clip && !ClipOf(next)) return false;
    at = std::move(next);
  }
  out = at;
  return true;
}

Value Interpreter::GetVariable(const std::string& name) {
  Clip* scope = Scope();
  // The special names ignore case before SWF 7 only.
  std::string low = version_ >= 7 ? name : ToLower(name);
  if (low == "this") {
    // `this` can be assigned: a function's own local, or a timeline variable.
    if (inFunction_) {
      if (activation_)
        if (avm1::Property* p = activation_->Find(Key(name))) return p->value;
      return this_;
    }
    // tellTarget does not change `this`: it stays the clip the code belongs to.
    Clip* self = Original() ? Original() : scope;
    if (self)
      if (auto it = self->vars.find(Key(name)); it != self->vars.end()) return it->second;
    return self ? MakeClip(*self) : Value::Undef();
  }
  if (name.find_first_of(":./") != std::string::npos) {
    std::string head, var;
    if (SplitPath(name, head, var)) {
      // An object path and a name: the first scope where the path leads to
      // something holding the name answers.
      Value found = Value::Undef();
      ForEachScope([&](const Value& start) {
        Value o;
        if (!ResolvePath(start, head, true, false, o) || !HasMember(o, var)) return false;
        found = GetMember(o, var);
        return true;
      });
      return found;
    }
    // A slash path alone names a clip; one that names none may still be
    // the whole name of a variable ("this/a" set as a member).
    Value found = Value::Undef();
    bool named = false;
    ForEachScope([&](const Value& start) { return named = ResolvePath(start, name, false, false, found); });
    if (named) return found;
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
  // SWF 4 movies have no global names (NaN, Infinity, functions).
  if (version_ < 5) return Value::Undef();
  if (const Value* g = FindInChain(s_.Script().global, key, nullptr)) return *g;
  return Value::Undef();
}

Value Interpreter::GetCallee(const std::string& name, Value& self) {
  const std::string low = version_ >= 7 ? name : ToLower(name);
  if (low == "this" || name.find_first_of(":./") != std::string::npos) return GetVariable(name);
  const std::string key = Key(name);
  for (Object* n = scope_; n; n = n->scopeParent) {
    if (!ScopeHas(*this, n, key, name)) continue;
    if (n->cls == Class::Activation) {
      self = Value::Obj(n);
      return n->Find(key)->value;
    }
    self = n->primitive;
    return GetMember(n->primitive, name);
  }
  return GetVariable(name);
}

bool Interpreter::SplitVariablePath(const std::string& name, Value& holder, std::string& var) {
  std::string head;
  if (!SplitPath(name, head, var)) return false;
  // The first scope, innermost first, where the path leads to an object
  // or clip holds the name.
  holder = Value::Undef();
  ForEachScope([&](const Value& start) {
    Value o;
    if (!ResolvePath(start, head, true, false, o)) return false;
    holder = o;
    return true;
  });
  return true;
}

void Interpreter::SetVariable(const std::string& name, const Value& v) {
  Clip* scope = Scope();
  Value o;
  std::string var;
  if (SplitVariablePath(name, o, var)) {
    if (o.kind != Kind::Undefined) SetMember(o, var, v);
    return;
  }
  std::string key = Key(name);
  if (inFunction_ && activation_ && key == "this") {
    activation_->Set(key, name, v);
    return;
  }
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
    if (c->vars.erase(key) || c->accessors.erase(key)) return true;
  }
  if (s_.Script().global->Find(key)) return s_.Script().global->Remove(key);
  return false;
}

}  // namespace swf
