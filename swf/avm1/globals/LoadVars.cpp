// LoadVars: variables to and from URL-encoded text. Nothing is fetched or
// sent; loads fail as a missing server's would.
#include <string>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

Value LoadVarsCtor(Interpreter&, const Value&, Args&) { return Value::Undef(); }

// "a=1&b=x+y": each pair a member, names and values unescaped.
Value Decode(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object || a.empty()) return Value::Undef();
  const std::string s = in.Str(a[0]);
  std::size_t i = 0;
  while (i <= s.size()) {
    std::size_t end = s.find('&', i);
    if (end == std::string::npos) end = s.size();
    const std::string pair = s.substr(i, end - i);
    in.Spend(1);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      const std::string name = UnescapeText(pair.substr(0, eq));
      const std::string value = eq == std::string::npos ? "" : UnescapeText(pair.substr(eq + 1));
      if (!name.empty()) in.SetMember(self, name, in.MakeStr(value));
    }
    i = end + 1;
  }
  return Value::Undef();
}
// Every enumerable member, in the order for..in gives them.
Value Encode(Interpreter& in, const Value& self, Args&) {
  if (self.kind != Kind::Object) return Value::Undef();
  std::vector<std::string> names = in.EnumerateNames(self);
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '&';
    out += EscapeText(*it) + "=" + EscapeText(in.Str(in.GetMember(self, *it)));
    if (out.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return in.MakeStr(out);
}
Value Load(Interpreter& in, const Value& self, Args& a) { return RefuseLoad(in, self, a); }
Value SendAndLoad(Interpreter& in, const Value&, Args& a) {
  Args url{Arg(a, 0)};
  return RefuseLoad(in, Arg(a, 1), url);
}
Value Refuse(Interpreter&, const Value&, Args&) { return Value::Bool(false); }
Value Nothing(Interpreter&, const Value&, Args&) { return Value::Undef(); }
// What a finished load does with its text: decode it and tell onLoad.
Value OnData(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object) return Value::Undef();
  const Value src = Arg(a, 0);
  if (src.kind == Kind::Undefined) {
    in.CallMethod(self, "onLoad", {Value::Bool(false)});
    return Value::Undef();
  }
  in.CallMethod(self, "decode", {src});
  in.SetMember(self, "loaded", Value::Bool(true));
  in.CallMethod(self, "onLoad", {Value::Bool(true)});
  return Value::Undef();
}

}  // namespace

void InstallLoadVars(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* proto = in.NewObject(in.GetStage().Script().protos.object);
  Method(in, proto, "decode", Decode);
  Method(in, proto, "toString", Encode);
  Method(in, proto, "load", Load);
  Method(in, proto, "sendAndLoad", SendAndLoad);
  Method(in, proto, "send", Refuse);
  Method(in, proto, "addRequestHeader", Nothing);
  Method(in, proto, "getBytesLoaded", Nothing);
  Method(in, proto, "getBytesTotal", Nothing);
  Method(in, proto, "onData", OnData);
  Method(in, proto, "onLoad", Nothing);
  Define(in, proto, "contentType", in.MakeStr("application/x-www-form-urlencoded"));
  DefineClass(in, g, "LoadVars", LoadVarsCtor, proto);
}

}  // namespace swf::globals
