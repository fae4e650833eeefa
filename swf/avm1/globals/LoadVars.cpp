// LoadVars, and the text loading it shares with XML: a file beside the
// movie is read through the host and handed to the object's onData after
// the frame's scripts; addresses on a network are refused the same way a
// missing file fails, with onData(undefined). send goes to the host as a
// getURL request, which it may refuse.
#include <optional>
#include <string>
#include <vector>

#include "swf/Player.h"
#include "swf/avm1/globals/Globals.h"
#include "swf/display/Stage.h"

namespace swf::globals {

namespace {

constexpr const char* kBytes = "$load.bytes";  // size of the text loaded

// Text files as scripts see them: UTF-8, with a byte order mark dropped and
// UTF-16 (with its mark) converted.
std::string TextOf(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return std::string(b.begin() + 3, b.end());
  if (b.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool little = b[0] == 0xFF;
    std::u16string units;
    for (std::size_t i = 2; i + 1 < b.size(); i += 2)
      units += static_cast<char16_t>(little ? b[i] | (b[i + 1] << 8) : (b[i] << 8) | b[i + 1]);
    return avm1::FromUtf16(units);
  }
  return std::string(b.begin(), b.end());
}

// name=value pairs joined by '&', in for..in order.
std::string Encode(Interpreter& in, const Value& self) {
  std::vector<std::string> names = in.EnumerateNames(self);
  in.Spend(names.size());
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '&';
    out += EscapeText(*it) + '=' + EscapeText(in.Str(in.GetMember(self, *it)));
    if (out.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return out;
}

// decode("a=1&b=2"): each pair becomes a property; a name alone gets "".
Value Decode(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object) return Value::Undef();
  const std::string s = in.Str(Arg(a, 0));
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find('&', start);
    if (end == std::string::npos) end = s.size();
    in.Spend(1);
    const std::string pair = s.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    const std::string name = UnescapeText(pair.substr(0, eq));
    if (!name.empty())
      in.SetMember(self, name, in.MakeStr(eq == std::string::npos ? "" : UnescapeText(pair.substr(eq + 1))));
    start = end + 1;
  }
  return Value::Undef();
}

Value ToString(Interpreter& in, const Value& self, Args&) {
  return self.kind == Kind::Object ? in.MakeStr(Encode(in, self)) : Value::Undef();
}

Value OnData(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object) return Value::Undef();
  if (Arg(a, 0).kind == Kind::Undefined) {
    in.SetMember(self, "loaded", Value::Bool(false));
    in.CallMethod(self, "onLoad", {Value::Bool(false)});
    return Value::Undef();
  }
  in.CallMethod(self, "decode", {a[0]});
  in.SetMember(self, "loaded", Value::Bool(true));
  in.CallMethod(self, "onLoad", {Value::Bool(true)});
  return Value::Undef();
}

// send(url, target, method): the variables go to the host as a page to
// open, POST unless "GET" is asked for.
Value Send(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object || a.empty()) return Value::Bool(false);
  UrlRequest request;
  request.url = in.Str(a[0]);
  request.target = a.size() > 1 ? in.Str(a[1]) : std::string("_self");
  std::string method = a.size() > 2 ? in.Str(a[2]) : std::string();
  request.method = method == "GET" || method == "get" ? "GET" : "POST";
  std::vector<std::string> names = in.EnumerateNames(self);
  in.Spend(names.size());
  for (auto it = names.rbegin(); it != names.rend(); ++it) request.variables.emplace_back(*it, in.Str(in.GetMember(self, *it)));
  const auto& cb = in.GetStage().Callbacks();
  if (cb.getURL) cb.getURL(request);
  return Value::Bool(true);
}

// sendAndLoad would need an answer from a server: the target hears the failure.
Value SendAndLoad(Interpreter& in, const Value&, Args& a) {
  if (Arg(a, 1).kind == Kind::Object) QueueFailedLoad(in, a[1]);
  return Value::Bool(false);
}

Value Nothing(Interpreter&, const Value&, Args&) { return Value::Undef(); }

// Instances start empty: everything they hold is their variables.
Value Ctor(Interpreter&, const Value&, Args&) { return Value::Undef(); }

}  // namespace

void QueueFailedLoad(Interpreter& in, const Value& target) {
  Stage& st = in.GetStage();
  if (st.dataLoads.size() < limits::kMaxPendingLoads) st.dataLoads.emplace_back(target, Value::Undef());
}

// load(url): true once asked; the text (or the failure) arrives through onData.
Value LoadText(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object || a.empty()) return Value::Bool(false);
  Stage& st = in.GetStage();
  Define(in, self.obj, kBytes, Value::Undef());
  in.SetMember(self, "loaded", Value::Bool(false));
  std::optional<std::string> path = LocalFilePath(in.Str(a[0]));
  std::optional<std::vector<std::uint8_t>> bytes;
  if (path && st.Callbacks().readFile) bytes = st.Callbacks().readFile(*path);
  if (!bytes || bytes->size() > limits::kMaxLoadedTextBytes) {
    QueueFailedLoad(in, self);
    return Value::Bool(true);
  }
  Define(in, self.obj, kBytes, Value::Num(static_cast<double>(bytes->size())));
  if (st.dataLoads.size() < limits::kMaxPendingLoads) st.dataLoads.emplace_back(self, in.MakeStr(TextOf(*bytes)));
  return Value::Bool(true);
}

Value BytesLoaded(Interpreter& in, const Value& self, Args&) {
  if (self.kind != Kind::Object) return Value::Undef();
  avm1::Property* p = self.obj->Find(in.Key(kBytes));
  return p ? p->value : Value::Undef();
}
Value BytesTotal(Interpreter& in, const Value& self, Args& a) { return BytesLoaded(in, self, a); }

void InstallLoadVars(Interpreter& in) {
  avm1::Runtime& rt = in.GetStage().Script();
  Object* proto = in.NewObject(rt.protos.object);
  Method(in, proto, "load", LoadText);
  Method(in, proto, "send", Send);
  Method(in, proto, "sendAndLoad", SendAndLoad);
  Method(in, proto, "decode", Decode);
  Method(in, proto, "toString", ToString);
  Method(in, proto, "getBytesLoaded", BytesLoaded);
  Method(in, proto, "getBytesTotal", BytesTotal);
  Method(in, proto, "addRequestHeader", Nothing);
  Method(in, proto, "onData", OnData);
  Method(in, proto, "onLoad", Nothing);
  Define(in, proto, "contentType", in.MakeStr("application/x-www-form-urlencoded"));
  DefineClass(in, rt.global, "LoadVars", Ctor, proto);
}

}  // namespace swf::globals
