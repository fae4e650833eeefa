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
    if ((t.obj->cls == Class::Array || t.obj->cls == Class::String) && key == "length") return true;
    return FindInChain(t.obj, key, nullptr) != nullptr;
  }
  if (t.kind == Kind::Clip) return in.GetMember(t, name).kind != Kind::Undefined;
  return false;
}
}  // namespace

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
    if (scope)
      if (auto it = scope->vars.find(Key(name)); it != scope->vars.end()) return it->second;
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
  // SWF 4 movies have no global names (NaN, Infinity, functions).
  if (version_ < 5) return Value::Undef();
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
    if (c->vars.erase(key)) return true;
  }
  if (s_.Script().global->Find(key)) return s_.Script().global->Remove(key);
  return false;
}

}  // namespace swf
