// SharedObject: named data a movie keeps between runs. The host gives a
// store (a folder of its own); without one the data lives while the movie
// plays. Names and local paths become one relative file name that cannot
// leave the store's folder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

constexpr char kMagic[4] = {'G', 'X', 'S', 'O'};
constexpr std::uint8_t kFormatVersion = 1;
// Objects within objects, written and read.
constexpr int kMaxDepth = 64;

enum Tag : std::uint8_t { kUndefined, kNull, kFalse, kTrue, kNumber, kString, kObject, kArray, kRef, kDate };

// Characters the original refuses in a name.
bool ValidName(const std::string& n) {
  if (n.empty() || n.size() > 256) return false;
  return n.find_first_of("~%&\\;:\"',<>?# ") == std::string::npos;
}

// One folder or file name: letters, digits, "_-." and UTF-8 stay; the rest
// is %XX ('%' never appears in a valid name, so no two names meet). Device
// names and a trailing dot, which Windows would not keep as written, are
// escaped too.
std::string FileComponent(const std::string& s) {
  std::string out;
  static const char* const kHex = "0123456789ABCDEF";
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == '.' || c >= 0x80) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (!out.empty() && out.back() == '.') out.replace(out.size() - 1, 1, "%2E");
  std::string stem = out.substr(0, out.find('.'));
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  bool device = std::find_if(std::begin(kDevices), std::end(kDevices), [&](const char* d) { return stem == d; }) !=
                std::end(kDevices);
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '0' &&
      stem[3] <= '9')
    device = true;
  if (device) {
    char c = out[0];
    out.replace(0, 1, std::string("%") + kHex[(c >> 4) & 15] + kHex[c & 15]);
  }
  return out;
}

// The file of a shared object, relative to the store: the local path's
// folders, then the name. Nothing when the local path would climb out or
// name a drive.
std::optional<std::string> RelativeFile(const std::string& name, const std::string& localPath) {
  if (localPath.size() > 256 || localPath.find_first_of("\\:") != std::string::npos) return std::nullopt;
  std::string rel;
  int folders = 0;
  std::size_t i = 0;
  while (i <= localPath.size()) {
    std::size_t j = localPath.find('/', i);
    if (j == std::string::npos) j = localPath.size();
    std::string seg = localPath.substr(i, j - i);
    i = j + 1;
    if (seg.empty()) continue;
    if (seg == "." || seg == ".." || ++folders > 8) return std::nullopt;
    rel += FileComponent(seg) + "/";
  }
  if (name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
  return rel + FileComponent(name) + ".sol";
}

// ---- the file format: magic, version, then the data object ----

class Writer {
 public:
  explicit Writer(std::size_t cap) : cap_(cap) {
    Raw(kMagic, 4);
    Byte(kFormatVersion);
  }
  bool Value(const avm1::Value& v, int depth) {
    if (bytes_.size() > cap_) return false;
    switch (v.kind) {
      case Kind::Undefined: return Byte(kUndefined);
      case Kind::Null: return Byte(kNull);
      case Kind::Bool: return Byte(v.b ? kTrue : kFalse);
      case Kind::Number: return Byte(kNumber) && Num(v.num);
      case Kind::String: return Byte(kString) && Str(v.str());
      case Kind::Clip: return Byte(kUndefined);  // clips are not kept
      case Kind::Object: return Obj(v.obj, depth);
    }
    return false;
  }
  bool Fits() const { return bytes_.size() <= cap_; }
  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  bool Obj(Object* o, int depth) {
    if (auto it = seen_.find(o); it != seen_.end()) return Byte(kRef) && U32(it->second);
    switch (o->cls) {
      case Class::Function:
      case Class::Activation:
      case Class::With:
      case Class::Super: return Byte(kUndefined);
      case Class::Number:
      case Class::String:
      case Class::Boolean: return Value(o->primitive, depth);
      default: break;
    }
    if (depth >= kMaxDepth) return false;
    seen_.emplace(o, static_cast<std::uint32_t>(seen_.size()));
    if (o->cls == Class::Plain && o->primitive.kind == Kind::Number) return Byte(kDate) && Num(o->primitive.num);
    if (o->cls == Class::Array) {
      if (!Byte(kArray) || !U32(static_cast<std::uint32_t>(o->elems.size()))) return false;
      for (const avm1::Value& e : o->elems)
        if (!Value(e, depth + 1)) return false;
      return true;
    }
    std::vector<const avm1::Property*> keep;
    for (const avm1::Property& p : o->props)
      if (!(p.flags & avm1::kDontEnum) && !p.getter) keep.push_back(&p);
    if (!Byte(kObject) || !U32(static_cast<std::uint32_t>(keep.size()))) return false;
    for (const avm1::Property* p : keep)
      if (!Str(p->name) || !Value(p->value, depth + 1)) return false;
    return true;
  }
  bool Raw(const void* p, std::size_t n) {
    if (bytes_.size() + n > cap_ + 1) {
      bytes_.resize(cap_ + 1);  // marks the object as too big
      return false;
    }
    auto* b = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
    return true;
  }
  bool Byte(std::uint8_t b) { return Raw(&b, 1); }
  bool U32(std::uint32_t v) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return Raw(b, 4);
  }
  bool Num(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return U32(static_cast<std::uint32_t>(u)) && U32(static_cast<std::uint32_t>(u >> 32));
  }
  bool Str(const std::string& s) {
    return s.size() <= cap_ && U32(static_cast<std::uint32_t>(s.size())) && Raw(s.data(), s.size());
  }

  std::size_t cap_;
  std::vector<std::uint8_t> bytes_;
  std::unordered_map<Object*, std::uint32_t> seen_;
};

// Reads what Writer wrote; anything else (a damaged or foreign file) reads
// as nothing.
class Reader {
 public:
  Reader(Interpreter& in, const std::vector<std::uint8_t>& b) : in_(in), b_(b) {}
  std::optional<avm1::Value> Data() {
    if (b_.size() < 5 || std::memcmp(b_.data(), kMagic, 4) != 0 || b_[4] != kFormatVersion) return std::nullopt;
    pos_ = 5;
    auto v = Value(0);
    if (!v || pos_ != b_.size() || v->kind != Kind::Object || v->obj->cls != Class::Plain) return std::nullopt;
    return v;
  }

 private:
  std::optional<avm1::Value> Value(int depth) {
    std::uint8_t tag;
    if (!Byte(tag)) return std::nullopt;
    switch (tag) {
      case kUndefined: return avm1::Value::Undef();
      case kNull: return avm1::Value::Nul();
      case kFalse: return avm1::Value::Bool(false);
      case kTrue: return avm1::Value::Bool(true);
      case kNumber: {
        double d;
        if (!Num(d)) return std::nullopt;
        return avm1::Value::Num(d);
      }
      case kString: {
        std::string s;
        if (!Str(s)) return std::nullopt;
        return in_.MakeStr(std::move(s));
      }
      case kRef: {
        std::uint32_t i;
        if (!U32(i) || i >= objects_.size()) return std::nullopt;
        return avm1::Value::Obj(objects_[i]);
      }
      default: break;
    }
    if (depth >= kMaxDepth) return std::nullopt;
    avm1::Runtime& rt = in_.GetStage().Script();
    if (tag == kDate) {
      double t;
      if (!Num(t)) return std::nullopt;
      avm1::Value ctor = in_.GetMember(avm1::Value::Obj(rt.global), "Date");
      avm1::Value proto = in_.GetMember(ctor, "prototype");
      Object* d = in_.NewObject(proto.kind == Kind::Object ? proto.obj : rt.protos.object);
      d->primitive = avm1::Value::Num(t);
      objects_.push_back(d);
      return avm1::Value::Obj(d);
    }
    std::uint32_t n;
    if ((tag != kArray && tag != kObject) || !U32(n) || n > b_.size() - pos_) return std::nullopt;
    if (tag == kArray) {
      Object* a = in_.NewArray({});
      objects_.push_back(a);
      for (std::uint32_t i = 0; i < n; ++i) {
        auto e = Value(depth + 1);
        if (!e) return std::nullopt;
        in_.ChargeElements(1);
        a->elems.push_back(*e);
      }
      return avm1::Value::Obj(a);
    }
    Object* o = in_.NewObject(rt.protos.object);
    objects_.push_back(o);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::string name;
      if (!Str(name)) return std::nullopt;
      auto v = Value(depth + 1);
      if (!v) return std::nullopt;
      in_.SetMember(avm1::Value::Obj(o), name, *v);
    }
    return avm1::Value::Obj(o);
  }
  bool Byte(std::uint8_t& out) {
    if (pos_ >= b_.size()) return false;
    out = b_[pos_++];
    return true;
  }
  bool U32(std::uint32_t& out) {
    if (b_.size() - pos_ < 4) return false;
    out = static_cast<std::uint32_t>(b_[pos_]) | static_cast<std::uint32_t>(b_[pos_ + 1]) << 8 |
          static_cast<std::uint32_t>(b_[pos_ + 2]) << 16 | static_cast<std::uint32_t>(b_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool Num(double& out) {
    std::uint32_t lo, hi;
    if (!U32(lo) || !U32(hi)) return false;
    std::uint64_t u = static_cast<std::uint64_t>(hi) << 32 | lo;
    std::memcpy(&out, &u, 8);
    return true;
  }
  bool Str(std::string& out) {
    std::uint32_t n;
    if (!U32(n) || n > b_.size() - pos_) return false;
    out.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return true;
  }

  Interpreter& in_;
  const std::vector<std::uint8_t>& b_;
  std::size_t pos_ = 0;
  std::vector<Object*> objects_;
};

// The file the object `so` is kept in, as getLocal recorded it.
const std::string* FileOf(Interpreter& in, const Value& so) {
  if (so.kind != Kind::Object) return nullptr;
  for (auto& [file, o] : in.GetStage().Script().sharedObjects)
    if (o == so.obj) return &file;
  return nullptr;
}

// The object's data in the file format; nothing when it passes the cap.
std::optional<std::vector<std::uint8_t>> Encode(Interpreter& in, Object* so) {
  avm1::Property* p = so->Find(in.Key("data"));
  Writer w(limits::kMaxSharedObjectBytes);
  avm1::Value data = p && !p->getter && p->value.kind == Kind::Object ? p->value : Value::Obj(in.NewObject(nullptr));
  if (!w.Value(data, 0) || !w.Fits()) return std::nullopt;
  return std::move(w.Bytes());
}

// flush(minDiskSpace): true once written. The saver has no one to ask for
// more room, so data (or a wish) beyond the cap answers false, as a refusal
// does; nothing is written then.
Value Flush(Interpreter& in, const Value& self, Args& a) {
  const std::string* file = FileOf(in, self);
  if (!file) return Value::Bool(false);
  double wish = a.empty() ? 0 : in.Num(a[0]);
  if (std::isfinite(wish) && wish > static_cast<double>(limits::kMaxSharedObjectBytes)) return Value::Bool(false);
  auto bytes = Encode(in, self.obj);
  if (!bytes) return Value::Bool(false);
  const auto& write = in.GetStage().Callbacks().writeShared;
  if (!write) return Value::Bool(true);  // kept for as long as the movie plays
  return Value::Bool(write(*file, *bytes));
}
Value Clear(Interpreter& in, const Value& self, Args&) {
  if (self.kind != Kind::Object) return Value::Undef();
  Define(in, self.obj, "data", Value::Obj(in.NewObject(in.GetStage().Script().protos.object)));
  // An emptied object leaves nothing behind on disk either.
  if (const std::string* file = FileOf(in, self); file && in.GetStage().Callbacks().writeShared)
    if (auto bytes = Encode(in, self.obj)) in.GetStage().Callbacks().writeShared(*file, *bytes);
  return Value::Undef();
}
// Bytes the members of the data take in the file: 0 while it is empty.
Value GetSize(Interpreter& in, const Value& self, Args&) {
  if (self.kind != Kind::Object) return Value::Num(0);
  Value data = in.GetMember(self, "data");
  if (data.kind != Kind::Object) return Value::Num(0);
  Writer empty(limits::kMaxSharedObjectBytes), w(limits::kMaxSharedObjectBytes);
  empty.Value(Value::Obj(in.NewObject(nullptr)), 0);
  w.Value(data, 0);
  return Value::Num(static_cast<double>(w.Bytes().size() - empty.Bytes().size()));
}

// getLocal(name, localPath): the same object for the same file; null for
// a name or local path that is not allowed.
Value GetLocal(Interpreter& in, const Value&, Args& a) {
  std::string name = in.Str(Arg(a, 0));
  if (!ValidName(name)) return Value::Nul();
  std::string path = a.size() > 1 && a[1].kind != Kind::Undefined && a[1].kind != Kind::Null ? in.Str(a[1]) : "";
  std::optional<std::string> file = RelativeFile(name, path);
  if (!file) return Value::Nul();
  avm1::Runtime& rt = in.GetStage().Script();
  for (auto& [k, o] : rt.sharedObjects)
    if (k == *file) return Value::Obj(o);
  if (rt.sharedObjects.size() >= limits::kMaxSharedObjects) return Value::Nul();
  Value ctor = in.GetMember(Value::Obj(rt.global), "SharedObject");
  Value proto = in.GetMember(ctor, "prototype");
  Object* so = in.NewObject(proto.kind == Kind::Object ? proto.obj : rt.protos.object);
  rt.sharedObjects.emplace_back(*file, so);
  std::optional<Value> data;
  if (const auto& read = in.GetStage().Callbacks().readShared)
    if (auto bytes = read(*file); bytes && bytes->size() <= limits::kMaxSharedObjectBytes)
      data = Reader(in, *bytes).Data();
  Define(in, so, "data", data ? *data : Value::Obj(in.NewObject(rt.protos.object)));
  return Value::Obj(so);
}

Value SharedObjectCtor(Interpreter&, const Value& self, Args&) { return self; }

}  // namespace

void SaveSharedObjects(Interpreter& in) {
  const auto& write = in.GetStage().Callbacks().writeShared;
  if (!write) return;
  for (auto& [file, so] : in.GetStage().Script().sharedObjects)
    if (auto bytes = Encode(in, so)) write(file, *bytes);
}

void InstallSharedObject(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* proto = in.NewObject(in.GetStage().Script().protos.object);
  Method(in, proto, "flush", Flush);
  Method(in, proto, "clear", Clear);
  Method(in, proto, "getSize", GetSize);
  Object* so = DefineClass(in, g, "SharedObject", SharedObjectCtor, proto);
  Method(in, so, "getLocal", GetLocal);
}

}  // namespace swf::globals
