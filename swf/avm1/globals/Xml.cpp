// XMLNode and XML: a tree of nodes that scripts build, walk and print, and
// parse from strings or from text files beside the movie. Nothing comes
// from a network: such a load ends in onData(undefined), as a missing file
// does. The tree lives in hidden properties of the node objects; every walk
// over it pays from the script budget, so a tree a script has tangled
// through those properties cannot hang the player.
#include <string>
#include <vector>

#include "swf/avm1/globals/Globals.h"
#include "swf/display/Stage.h"

namespace swf::globals {

namespace {

// Implements the XMLNode and XML script classes. Each node keeps its state in six hidden
// properties: Hidden reads them, and KidsOf and AttributesOf rebuild the array or object when it
// is missing or unusable. Insert, Detach and Adopt change the tree by keeping a child's parent
// pointer and its entry in the parent's array in step. Children, Markup and Clone trust only array
// entries whose parent points back. Parse turns a string into nodes under a document, and ParseXml
// and XmlOnData store its results in script-visible properties. InstallXml must run before any
// node is made, since NewNode takes its prototype from protos.xmlNode, which InstallXml sets.
constexpr const char* kType = "$xml.type";      // 1 element, 3 text
constexpr const char* kName = "$xml.name";      // element name; null for a document
constexpr const char* kValue = "$xml.value";    // text; null for an element
constexpr const char* kParent = "$xml.parent";  // node or null
constexpr const char* kKids = "$xml.kids";      // the childNodes array
constexpr const char* kAttrs = "$xml.attrs";    // the attributes object

// Codes written to the document's "status" property after a parse: zero for success, a negative
// code for the first failure found.
enum Status {
  kOk = 0,
  kCdataOpen = -2,
  kDeclOpen = -3,
  kDoctypeOpen = -4,
  kCommentOpen = -5,
  kMalformed = -6,
  kAttrOpen = -8,
  kNoEndTag = -9,
  kNoStartTag = -10,
};

// Gives undefined whenever Find does not locate the key, so a missing hidden field reads as
// undefined rather than null.
Value Hidden(Interpreter& in, Object* o, const char* key) {
  avm1::Property* p = o->Find(in.Key(key));
  return p ? p->value : Value::Undef();
}

// Only the presence of the type key is tested, not its value, so any object carrying that key is
// treated as a node.
Object* AsNode(Interpreter& in, const Value& v) {
  return v.kind == Kind::Object && v.obj->Find(in.Key(kType)) ? v.obj : nullptr;
}

// Only a type equal to 3 counts as text; every other value, including one a script wrote, makes
// the node an element.
bool IsText(Interpreter& in, Object* n) {
  Value t = Hidden(in, n, kType);
  return t.kind == Kind::Number && t.num == 3;
}

// A parent value that is not a node, such as a number a script stored, gives nullptr, so the node
// acts as a root.
Object* ParentOf(Interpreter& in, Object* n) { return AsNode(in, Hidden(in, n, kParent)); }

// The childNodes array, made again if a script replaced it with something else.
Object* KidsOf(Interpreter& in, Object* n) {
  Value k = Hidden(in, n, kKids);
  // Sparse arrays and non-arrays are replaced by a new empty array, so any nodes the old value
  // held stop being children here, though their own parent links are left as they were.
  if (k.kind == Kind::Object && k.obj->cls == Class::Array && !k.obj->sparse) return k.obj;
  Object* a = in.NewArray({});
  Define(in, n, kKids, Value::Obj(a));
  return a;
}

// The children the node really holds: nodes in its array that name it as parent.
std::vector<Object*> Children(Interpreter& in, Object* n) {
  std::vector<Object*> out;
  Value k = Hidden(in, n, kKids);
  // Unlike KidsOf, this never rebuilds: a missing or non-array value just yields no children.
  if (k.kind != Kind::Object || k.obj->cls != Class::Array) return out;
  for (const Value& v : k.obj->elems) {
    Object* c = AsNode(in, v);
    // An entry a script pushed straight into childNodes fails this test, because its parent
    // pointer was never set, so it is skipped.
    if (c && ParentOf(in, c) == n) out.push_back(c);
  }
  // The charge counts only the children kept, not every entry in the array.
  in.Spend(out.size());
  return out;
}

Object* AttributesOf(Interpreter& in, Object* n) {
  Value a = Hidden(in, n, kAttrs);
  // Any object is accepted here with no class check, because a script can assign its own object
  // through the attributes setter.
  if (a.kind == Kind::Object) return a.obj;
  Object* o = in.NewObject(in.GetStage().Script().protos.object);
  Define(in, n, kAttrs, Value::Obj(o));
  return o;
}

Object* NodeProto(Interpreter& in) { return in.GetStage().Script().protos.xmlNode; }

// Every node gets a fresh empty children array and attributes object, and no parent. A text node
// keeps the value and a null name; an element keeps the name and a null value.
void InitNode(Interpreter& in, Object* n, bool text, const Value& nameOrValue) {
  Define(in, n, kType, Value::Num(text ? 3 : 1));
  Define(in, n, kName, text ? Value::Nul() : nameOrValue);
  Define(in, n, kValue, text ? nameOrValue : Value::Nul());
  Define(in, n, kParent, Value::Nul());
  Define(in, n, kKids, Value::Obj(in.NewArray({})));
  Define(in, n, kAttrs, Value::Obj(in.NewObject(in.GetStage().Script().protos.object)));
}

Object* NewNode(Interpreter& in, bool text, const Value& nameOrValue) {
  Object* n = in.NewObject(NodeProto(in));
  InitNode(in, n, text, nameOrValue);
  return n;
}

// The parent's array is fetched through KidsOf, so if a script had replaced it, the fresh array
// holds nothing to erase. Only the first matching entry is removed. The parent pointer is cleared
// even when the node had no parent.
void Detach(Interpreter& in, Object* n) {
  if (Object* p = ParentOf(in, n)) {
    std::vector<Value>& e = KidsOf(in, p)->elems;
    for (std::size_t i = 0; i < e.size(); ++i)
      if (e[i].kind == Kind::Object && e[i].obj == n) {
        e.erase(e.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
  }
  Define(in, n, kParent, Value::Nul());
}

// Puts `child` under `parent` before `before` (at the end without it).
void Insert(Interpreter& in, Object* parent, Object* child, Object* before) {
  // Detaching first means a move within the same parent leaves no duplicate entry, and the index
  // of `before` is then found in the shortened array.
  Detach(in, child);
  std::vector<Value>& e = KidsOf(in, parent)->elems;
  std::size_t at = e.size();
  // When `before` is absent or null, `at` stays at the end, so the child is appended.
  for (std::size_t i = 0; before && i < e.size(); ++i)
    if (e[i].kind == Kind::Object && e[i].obj == before) at = i;
  in.ChargeElements(1);
  e.insert(e.begin() + static_cast<std::ptrdiff_t>(at), Value::Obj(child));
  Define(in, child, kParent, Value::Obj(parent));
}

// Insert, unless that would make a node its own ancestor.
bool Adopt(Interpreter& in, Object* parent, Object* child, Object* before) {
  // The walk starts at the parent itself, so appending a node to itself is refused. Each step
  // costs one budget unit, because a script can link parents into a loop.
  for (Object* a = parent; a; a = ParentOf(in, a)) {
    in.Spend(1);
    if (a == child) return false;
  }
  Insert(in, parent, child, before);
  return true;
}

// Only these five characters are replaced. Every other byte, including multi-byte UTF-8, is copied
// unchanged.
void AppendEscaped(std::string& out, const std::string& s) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
}

// Attributes in the order for..in lists them, newest first.
void AppendAttributes(Interpreter& in, Object* n, std::string& out) {
  Value attrs = Hidden(in, n, kAttrs);
  if (attrs.kind != Kind::Object) return;
  std::vector<std::string> names = in.EnumerateNames(attrs);
  in.Spend(names.size());
  // Names are written in the reverse of the order EnumerateNames returns. Names are not escaped;
  // only values go through AppendEscaped.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    out += ' ';
    out += *it;
    out += "=\"";
    AppendEscaped(out, in.Str(in.GetMember(attrs, *it)));
    out += '"';
  }
}

// The markup of a node and everything under it, without recursion: trees
// may be as deep as the script heap allows.
std::string Markup(Interpreter& in, Object* root) {
  // Each Open frame holds the children list taken when its element was entered, plus the index of
  // the next child to write.
  std::string out;
  struct Open {
    Object* node;
    std::vector<Object*> kids;
    std::size_t next = 0;
  };
  std::vector<Open> stack;
  auto check = [&] {
    // Length is checked after each text run or opening tag is written.
    if (out.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  };
  auto enter = [&](Object* n) {
    in.Spend(1);
    if (IsText(in, n)) {
      Value v = Hidden(in, n, kValue);
      // A text node whose value is null or undefined writes nothing.
      if (v.kind != Kind::Null && v.kind != Kind::Undefined) AppendEscaped(out, in.Str(v));
      check();
      return;
    }
    Value name = Hidden(in, n, kName);
    // A node without a name, such as a document, writes no tags of its own; only its children
    // appear.
    const bool named = name.kind != Kind::Null && name.kind != Kind::Undefined;
    std::vector<Object*> kids = Children(in, n);
    if (named) {
      out += '<';
      out += in.Str(name);
      AppendAttributes(in, n, out);
      // A childless element closes itself. For example, <a x="1"><b/>t</a> writes `<a x="1">`,
      // then pushes a frame for [b, t], writes `<b />` and `t`, and closes with `</a>` when the
      // frame empties.
      out += kids.empty() ? " />" : ">";
    }
    check();
    if (!kids.empty()) stack.push_back({n, std::move(kids)});
  };
  enter(root);
  while (!stack.empty()) {
    // `top` is a reference into the vector. enter may push onto the stack and move it, so the loop
    // continues and fetches back() again instead of using `top` afterwards.
    Open& top = stack.back();
    if (top.next < top.kids.size()) {
      enter(top.kids[top.next++]);
      continue;
    }
    Value name = Hidden(in, top.node, kName);
    if (name.kind != Kind::Null && name.kind != Kind::Undefined) out += "</" + in.Str(name) + ">";
    stack.pop_back();
  }
  return out;
}

// A copy has the source's type, its name or value, and its attributes, but no parent. Attributes
// are set in the order EnumerateNames gives. A deep copy uses a work list of source and copy
// pairs, with no recursion.
Object* Clone(Interpreter& in, Object* src, bool deep) {
  auto copy = [&](Object* n) {
    in.Spend(1);
    const bool text = IsText(in, n);
    Object* c = NewNode(in, text, Hidden(in, n, text ? kValue : kName));
    Value attrs = Hidden(in, n, kAttrs);
    if (attrs.kind == Kind::Object) {
      Object* to = AttributesOf(in, c);
      for (const std::string& name : in.EnumerateNames(attrs)) to->Set(in.Key(name), name, in.GetMember(attrs, name));
    }
    return c;
  };
  Object* top = copy(src);
  if (!deep) return top;
  std::vector<std::pair<Object*, Object*>> work{{src, top}};
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    for (Object* k : Children(in, from)) {
      Object* c = copy(k);
      // The work list is taken last in, first out, but each copy's children are appended in
      // Children order, so sibling order matches the source.
      Insert(in, to, c, nullptr);
      work.emplace_back(k, c);
    }
  }
  return top;
}

// ---- parsing ----

void AppendUtf8(std::string& out, std::uint32_t cp) {
  // Encodes one code point as UTF-8 by range; for example, 0xE9 becomes 0xC3 (0xC0|3) then 0xA9
  // (0x80|0x29). Callers pass only values up to 0x10FFFF.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The five named entities and character references; anything else stays as written.
std::string Unentity(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    std::size_t semi = s.find(';', i + 1);
    // With no ';', or one more than ten characters away, the '&' stays literal and scanning goes
    // on from the next character.
    if (semi == std::string::npos || semi - i > 10) {
      out += '&';
      continue;
    }
    // The entity text between '&' and ';'; for "&amp;" it is "amp".
    std::string ent = s.substr(i + 1, semi - i - 1);
    static const std::pair<const char*, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (auto& [name, c] : kNamed)
      if (ent == name) {
        out += c;
        done = true;
      }
    // "#" starts a decimal reference and "#x" or "#X" a hexadecimal one; for example, "&#x41;" and
    // "&#65;" both give 65, which is 'A'.
    if (!done && ent.size() > 1 && ent[0] == '#') {
      const bool hex = ent[1] == 'x' || ent[1] == 'X';
      const std::string digits = ent.substr(hex ? 2 : 1);
      std::uint32_t cp = 0;
      bool ok = !digits.empty();
      for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F'                             ? c - 'A' + 10
                                                                          : -1;
        // The bound is tested before each multiply, so the largest value reached is
        // 0x10FFFF*16+15, which still fits in 32 bits.
        if (d < 0 || cp > 0x10FFFF) ok = false;
        if (!ok) break;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      // Zero, values above 0x10FFFF and surrogates are not decoded and stay as written.
      if (ok && cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
        AppendUtf8(out, cp);
        done = true;
      }
    }
    if (done) {
      // Setting i to the ';' lets the loop's ++i step past it.
      i = semi;
    } else {
      // Only the '&' is written here; the rest of the reference is copied as ordinary characters
      // on later steps.
      out += '&';
    }
  }
  return out;
}

// Also true for an empty string.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }
bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// hasDecl and hasDocType tell an absent declaration from an empty one, since the caller sets the
// property to undefined only when the flag is false.
struct Parsed {
  int status = kOk;
  std::string xmlDecl, docType;
  bool hasDecl = false, hasDocType = false;
};

// Builds the nodes of `src` under `doc`. Stops at the first error and keeps
// what it built until then, with that error's status.
Parsed Parse(Interpreter& in, Object* doc, const std::string& src, bool ignoreWhite, Object* idMap) {
  // `open` is the stack of elements not yet closed; its top receives new nodes, and the document
  // at its bottom is never popped.
  Parsed r;
  std::vector<Object*> open{doc};
  const std::size_t n = src.size();
  std::size_t i = 0;
  auto addText = [&](const std::string& text) {
    // Empty text is never added. Whitespace-only text is dropped only when ignoreWhite is set.
    if (text.empty() || (ignoreWhite && Blank(text))) return;
    Insert(in, open.back(), NewNode(in, true, in.MakeStr(text)), nullptr);
  };
  // Returns what is built so far with the given status; nodes already inserted stay in the
  // document.
  auto fail = [&](int status) {
    r.status = status;
    return r;
  };
  while (i < n) {
    in.Spend(1);
    if (src[i] != '<') {
      std::size_t lt = src.find('<', i);
      if (lt == std::string::npos) lt = n;
      // Text up to the next '<', or to the end, is decoded with Unentity before it becomes a node.
      addText(Unentity(src.substr(i, lt - i)));
      i = lt;
      continue;
    }
    // "<!--" and "<![CDATA[" must be tried before the general "<!" case, or they would be read as
    // document types. Comments produce no node.
    if (src.compare(i, 4, "<!--") == 0) {
      std::size_t end = src.find("-->", i + 4);
      if (end == std::string::npos) return fail(kCommentOpen);
      i = end + 3;
    } else if (src.compare(i, 9, "<![CDATA[") == 0) {
      std::size_t end = src.find("]]>", i + 9);
      if (end == std::string::npos) return fail(kCdataOpen);
      // CDATA content becomes a text node as written, without entity decoding.
      addText(src.substr(i + 9, end - i - 9));
      i = end + 3;
    } else if (src.compare(i, 2, "<?") == 0) {
      std::size_t end = src.find("?>", i + 2);
      if (end == std::string::npos) return fail(kDeclOpen);
      // Every "<?...?>" found is appended, so two declarations are joined into one string.
      r.xmlDecl += src.substr(i, end + 2 - i);
      r.hasDecl = true;
      i = end + 2;
    } else if (src.compare(i, 2, "<!") == 0) {
      // A document type, with its internal subset in brackets.
      int depth = 0;
      // A quote hides brackets and '>' until the same quote character appears again. For example,
      // in `<!DOCTYPE a [<!ENTITY x ">">]>` only the final '>' ends the scan.
      char quote = 0;
      std::size_t j = i + 2;
      for (; j < n; ++j) {
        char c = src[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++depth;
        } else if (c == ']') {
          --depth;
        } else if (c == '>' && depth <= 0) {
          break;
        }
      }
      if (j >= n) return fail(kDoctypeOpen);
      r.docType = src.substr(i, j + 1 - i);
      r.hasDocType = true;
      i = j + 1;
    } else if (src.compare(i, 2, "</") == 0) {
      std::size_t end = src.find('>', i + 2);
      if (end == std::string::npos) return fail(kMalformed);
      // Trailing whitespace is trimmed from the name but leading whitespace is not, so "</ a>"
      // never matches.
      std::string name = src.substr(i + 2, end - i - 2);
      while (!name.empty() && Space(name.back())) name.pop_back();
      // A closing tag with only the document open has no element to close.
      if (open.size() == 1) return fail(kNoStartTag);
      // The name must equal the innermost open element's name exactly; "<a></b>" fails here.
      if (in.Str(Hidden(in, open.back(), kName)) != name) return fail(kNoEndTag);
      open.pop_back();
      i = end + 1;
    } else {
      std::size_t j = i + 1;
      while (j < n && !Space(src[j]) && src[j] != '/' && src[j] != '>') ++j;
      // An empty name, as in "<>" or "< a", or input ending inside the name, is malformed.
      if (j == i + 1 || j >= n) return fail(kMalformed);
      Object* el = NewNode(in, false, in.MakeStr(src.substr(i + 1, j - i - 1)));
      // The element is attached before its attributes are read, so an error in them leaves the
      // element in the tree.
      Insert(in, open.back(), el, nullptr);
      Object* attrs = AttributesOf(in, el);
      bool closed = false, ended = false;
      while (j < n) {
        in.Spend(1);
        while (j < n && Space(src[j])) ++j;
        if (j >= n) break;
        if (src[j] == '>') {
          ++j;
          ended = true;
          break;
        }
        if (src[j] == '/') {
          // A '/' must be followed directly by '>'.
          if (j + 1 >= n || src[j + 1] != '>') return fail(kMalformed);
          j += 2;
          ended = closed = true;
          break;
        }
        std::size_t k = j;
        while (k < n && !Space(src[k]) && src[k] != '=' && src[k] != '>' && src[k] != '/') ++k;
        std::string name = src.substr(j, k - j);
        while (k < n && Space(src[k])) ++k;
        if (name.empty() || k >= n || src[k] != '=') return fail(kMalformed);
        ++k;
        while (k < n && Space(src[k])) ++k;
        if (k >= n || (src[k] != '"' && src[k] != '\'')) return fail(kMalformed);
        // The value ends at the next copy of its opening quote, so a value may contain the other
        // quote character.
        std::size_t close = src.find(src[k], k + 1);
        if (close == std::string::npos) return fail(kAttrOpen);
        Value value = in.MakeStr(Unentity(src.substr(k + 1, close - k - 1)));
        attrs->Set(in.Key(name), name, value);
        // Each element with an "id" attribute is recorded in idMap under that attribute's value.
        if (idMap && name == "id") idMap->Set(in.Key(value.str()), value.str(), Value::Obj(el));
        j = close + 1;
      }
      // Reached when the input ran out before the tag's '>'.
      if (!ended) return fail(kMalformed);
      // Self-closed elements are never pushed, so later nodes go to their parent.
      if (!closed) open.push_back(el);
      i = j;
    }
  }
  // Elements still open at the end of input give this status; they stay in the tree with whatever
  // they hold.
  if (open.size() > 1) return fail(kNoEndTag);
  return r;
}

// ---- XMLNode ----

Object* Self(Interpreter& in, const Value& self) { return AsNode(in, self); }

Value NodeCtor(Interpreter& in, const Value& self, Args& a) {
  // Acts only when called as a constructor on an object. A type argument of 3 makes a text node;
  // any other value makes an element.
  if (!in.Constructing() || self.kind != Kind::Object) return Value::Undef();
  const bool text = in.Num(Arg(a, 0)) == 3;
  Value v = Arg(a, 1);
  // A defined value is turned into a string; undefined and null both end as null.
  if (v.kind != Kind::Undefined && v.kind != Kind::Null) v = in.MakeStr(in.Str(v));
  InitNode(in, self.obj, text, v.kind == Kind::Undefined ? Value::Nul() : v);
  return Value::Undef();
}

// Every accessor below gives undefined when `this` is not a node.
Value NodeType(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  return n ? Value::Num(IsText(in, n) ? 3 : 1) : Value::Undef();
}
Value NodeName(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  return n ? Hidden(in, n, kName) : Value::Undef();
}
// Ignored on text nodes, as the value setter is ignored on elements.
Value SetNodeName(Interpreter& in, const Value& self, Args& a) {
  Object* n = Self(in, self);
  if (n && !IsText(in, n)) Define(in, n, kName, in.MakeStr(in.Str(Arg(a, 0))));
  return Value::Undef();
}
Value NodeValue(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  return n ? Hidden(in, n, kValue) : Value::Undef();
}
Value SetNodeValue(Interpreter& in, const Value& self, Args& a) {
  Object* n = Self(in, self);
  if (n && IsText(in, n)) Define(in, n, kValue, in.MakeStr(in.Str(Arg(a, 0))));
  return Value::Undef();
}
Value Attributes(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  return n ? Value::Obj(AttributesOf(in, n)) : Value::Undef();
}
Value SetAttributes(Interpreter& in, const Value& self, Args& a) {
  Object* n = Self(in, self);
  // Values that are not objects are ignored, so the attributes object is never replaced by a
  // primitive.
  if (n && Arg(a, 0).kind == Kind::Object) Define(in, n, kAttrs, a[0]);
  return Value::Undef();
}
Value ChildNodes(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  // Gives the live array, which may hold entries that Children and the child accessors skip.
  return n ? Value::Obj(KidsOf(in, n)) : Value::Undef();
}
Value OrNull(Object* o) { return o ? Value::Obj(o) : Value::Nul(); }
Value FirstChild(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  if (!n) return Value::Undef();
  // Uses the filtered children, so the result can differ from childNodes[0].
  std::vector<Object*> k = Children(in, n);
  return OrNull(k.empty() ? nullptr : k.front());
}
Value LastChild(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  if (!n) return Value::Undef();
  std::vector<Object*> k = Children(in, n);
  return OrNull(k.empty() ? nullptr : k.back());
}
Value ParentNode(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  return n ? OrNull(ParentOf(in, n)) : Value::Undef();
}
// The node `step` places away among its parent's children.
Value Sibling(Interpreter& in, const Value& self, int step) {
  Object* n = Self(in, self);
  if (!n) return Value::Undef();
  Object* p = ParentOf(in, n);
  // A root node has no siblings.
  if (!p) return Value::Nul();
  std::vector<Object*> k = Children(in, p);
  for (std::size_t i = 0; i < k.size(); ++i)
    if (k[i] == n) {
      const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + step;
      return OrNull(j >= 0 && j < static_cast<std::ptrdiff_t>(k.size()) ? k[static_cast<std::size_t>(j)] : nullptr);
    }
  // Reached when the node is not among its parent's real children, for example after a script
  // replaced the parent's array.
  return Value::Nul();
}
Value NextSibling(Interpreter& in, const Value& self, Args&) { return Sibling(in, self, 1); }
Value PreviousSibling(Interpreter& in, const Value& self, Args&) { return Sibling(in, self, -1); }

// "ns:tag" has prefix "ns" and local name "tag".
std::pair<std::string, std::string> SplitName(Interpreter& in, Object* n) {
  Value name = Hidden(in, n, kName);
  if (name.kind == Kind::Null || name.kind == Kind::Undefined) return {"", ""};
  std::string s = in.Str(name);
  // Splits at the first colon: "a:b:c" gives prefix "a" and local name "b:c"; with no colon the
  // prefix is empty.
  std::size_t colon = s.find(':');
  if (colon == std::string::npos) return {"", s};
  return {s.substr(0, colon), s.substr(colon + 1)};
}
Value Prefix(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  // Text nodes give null, and an element with no colon gives an empty string.
  if (!n || IsText(in, n)) return n ? Value::Nul() : Value::Undef();
  return in.MakeStr(SplitName(in, n).first);
}
Value LocalName(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  if (!n || IsText(in, n)) return n ? Value::Nul() : Value::Undef();
  return in.MakeStr(SplitName(in, n).second);
}
// The namespace an "xmlns" or "xmlns:prefix" attribute declares on the node or above it.
Value NamespaceFor(Interpreter& in, Object* n, const std::string& prefix) {
  const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  // The nearest node declaring the attribute wins; with none on the way up, the result is null.
  for (Object* a = n; a; a = ParentOf(in, a)) {
    in.Spend(1);
    Value attrs = Hidden(in, a, kAttrs);
    if (attrs.kind == Kind::Object && attrs.obj->Find(in.Key(attr))) return in.GetMember(attrs, attr);
  }
  return Value::Nul();
}
Value NamespaceUri(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  if (!n || IsText(in, n)) return n ? Value::Nul() : Value::Undef();
  Value v = NamespaceFor(in, n, SplitName(in, n).first);
  // Null is reported as an empty string, so an undeclared namespace reads as "".
  return v.kind == Kind::Null ? in.MakeStr("") : v;
}
Value GetNamespaceForPrefix(Interpreter& in, const Value& self, Args& a) {
  Object* n = Self(in, self);
  return n ? NamespaceFor(in, n, in.Str(Arg(a, 0))) : Value::Undef();
}
Value GetPrefixForNamespace(Interpreter& in, const Value& self, Args& a) {
  Object* n = Self(in, self);
  if (!n) return Value::Undef();
  const std::string uri = in.Str(Arg(a, 0));
  // Nearest node first, and within a node in enumeration order; values are compared as strings.
  for (Object* at = n; at; at = ParentOf(in, at)) {
    in.Spend(1);
    Value attrs = Hidden(in, at, kAttrs);
    if (attrs.kind != Kind::Object) continue;
    for (const std::string& name : in.EnumerateNames(attrs)) {
      in.Spend(1);
      if (name.compare(0, 5, "xmlns") != 0 || in.Str(in.GetMember(attrs, name)) != uri) continue;
      if (name == "xmlns") return in.MakeStr("");
      // Only names longer than "xmlns" reach here, so name[5] exists. Names such as "xmlnsx" are
      // skipped.
      if (name[5] == ':') return in.MakeStr(name.substr(6));
    }
  }
  return Value::Nul();
}

Value AppendChild(Interpreter& in, const Value& self, Args& a) {
  Object* n = Self(in, self);
  Object* c = AsNode(in, Arg(a, 0));
  // Nothing happens if either side is not a node or Adopt refuses, and nothing is returned to
  // signal it.
  if (n && c) Adopt(in, n, c, nullptr);
  return Value::Undef();
}
// insertBefore(node, before): `before` must be one of this node's children.
Value InsertBefore(Interpreter& in, const Value& self, Args& a) {
  Object* n = Self(in, self);
  Object* c = AsNode(in, Arg(a, 0));
  Object* before = AsNode(in, Arg(a, 1));
  // `before` must currently name this node as its parent. Inserting a node before itself is
  // ignored.
  if (n && c && before && ParentOf(in, before) == n && c != before) Adopt(in, n, c, before);
  return Value::Undef();
}
Value RemoveNode(Interpreter& in, const Value& self, Args&) {
  if (Object* n = Self(in, self)) Detach(in, n);
  return Value::Undef();
}
Value CloneNode(Interpreter& in, const Value& self, Args& a) {
  Object* n = Self(in, self);
  // The argument is converted with Bool, so a missing argument gives a shallow copy.
  return n ? Value::Obj(Clone(in, n, in.Bool(Arg(a, 0)))) : Value::Undef();
}
Value HasChildNodes(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  return n ? Value::Bool(!Children(in, n).empty()) : Value::Undef();
}
Value NodeToString(Interpreter& in, const Value& self, Args&) {
  Object* n = Self(in, self);
  return n ? in.MakeStr(Markup(in, n)) : in.MakeStr("[object Object]");
}

// ---- XML ----

Value XmlCtor(Interpreter& in, const Value& self, Args& a) {
  if (!in.Constructing() || self.kind != Kind::Object) return Value::Undef();
  // A document is an element with a null name, so Markup writes no tags for it.
  InitNode(in, self.obj, false, Value::Nul());
  Define(in, self.obj, "status", Value::Num(kOk));
  if (Arg(a, 0).kind != Kind::Undefined && Arg(a, 0).kind != Kind::Null)
    in.CallMethod(self, "parseXML", {a[0]});
  return Value::Undef();
}

// parseXML(source): the document's children become the nodes of `source`.
Value ParseXml(Interpreter& in, const Value& self, Args& a) {
  Object* doc = Self(in, self);
  if (!doc) return Value::Undef();
  // Old children are unlinked by clearing their parent pointers, then the array is emptied.
  for (Object* k : Children(in, doc)) Define(in, k, kParent, Value::Nul());
  KidsOf(in, doc)->elems.clear();
  Value idMap = in.GetMember(self, "idMap");
  // An existing idMap object is reused, not cleared, so ids from earlier parses stay in it.
  if (idMap.kind != Kind::Object) {
    idMap = Value::Obj(in.NewObject(in.GetStage().Script().protos.object));
    in.SetMember(self, "idMap", idMap);
  }
  Parsed p = Parse(in, doc, in.Str(Arg(a, 0)), in.Bool(in.GetMember(self, "ignoreWhite")), idMap.obj);
  // Properties for absent declarations are set to undefined, and status is written even when the
  // parse failed.
  in.SetMember(self, "xmlDecl", p.hasDecl ? in.MakeStr(p.xmlDecl) : Value::Undef());
  in.SetMember(self, "docTypeDecl", p.hasDocType ? in.MakeStr(p.docType) : Value::Undef());
  in.SetMember(self, "status", Value::Num(p.status));
  return Value::Undef();
}

Value XmlToString(Interpreter& in, const Value& self, Args&) {
  Object* doc = Self(in, self);
  if (!doc) return in.MakeStr("[object Object]");
  std::string out;
  // The stored declaration strings come first, read from the script-visible properties, so script
  // edits to them are printed.
  for (const char* part : {"xmlDecl", "docTypeDecl"}) {
    Value v = in.GetMember(self, part);
    if (v.kind != Kind::Undefined && v.kind != Kind::Null) out += in.Str(v);
  }
  return in.MakeStr(out + Markup(in, doc));
}

Value CreateElement(Interpreter& in, const Value&, Args& a) {
  // The new node is not attached to any tree and ignores `this`; the name is converted to a
  // string.
  return Value::Obj(NewNode(in, false, in.MakeStr(in.Str(Arg(a, 0)))));
}
Value CreateTextNode(Interpreter& in, const Value&, Args& a) {
  return Value::Obj(NewNode(in, true, in.MakeStr(in.Str(Arg(a, 0)))));
}

// onData(source) as the player gives it: parse, then onLoad(true); no
// source means the load failed.
Value XmlOnData(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object) return Value::Undef();
  // Only undefined counts as failure; null or any other value is parsed as text.
  if (Arg(a, 0).kind == Kind::Undefined) {
    in.SetMember(self, "loaded", Value::Bool(false));
    in.CallMethod(self, "onLoad", {Value::Bool(false)});
    return Value::Undef();
  }
  in.CallMethod(self, "parseXML", {a[0]});
  in.SetMember(self, "loaded", Value::Bool(true));
  in.CallMethod(self, "onLoad", {Value::Bool(true)});
  return Value::Undef();
}
Value Nothing(Interpreter&, const Value&, Args&) { return Value::Undef(); }

// send and sendAndLoad post the document somewhere: the player has no
// network, so they fail; sendAndLoad's target hears it through onData.
Value XmlSend(Interpreter&, const Value&, Args&) { return Value::Bool(false); }
Value XmlSendAndLoad(Interpreter& in, const Value&, Args& a) {
  // A target that is not an object is ignored; the call always returns false.
  if (Arg(a, 1).kind == Kind::Object) QueueFailedLoad(in, a[1]);
  return Value::Bool(false);
}

}  // namespace

// The XMLNode prototype inherits from the Object prototype, and the XML prototype inherits from
// it, so documents get every node accessor and method.
void InstallXml(Interpreter& in) {
  avm1::Runtime& rt = in.GetStage().Script();
  Object* node = in.NewObject(rt.protos.object);
  // Stored before any node can be created, because NewNode takes its prototype from here.
  rt.protos.xmlNode = node;
  Accessor(in, node, "nodeType", NodeType, nullptr);
  Accessor(in, node, "nodeName", NodeName, SetNodeName);
  Accessor(in, node, "nodeValue", NodeValue, SetNodeValue);
  Accessor(in, node, "attributes", Attributes, SetAttributes);
  Accessor(in, node, "childNodes", ChildNodes, nullptr);
  Accessor(in, node, "firstChild", FirstChild, nullptr);
  Accessor(in, node, "lastChild", LastChild, nullptr);
  Accessor(in, node, "parentNode", ParentNode, nullptr);
  Accessor(in, node, "nextSibling", NextSibling, nullptr);
  Accessor(in, node, "previousSibling", PreviousSibling, nullptr);
  Accessor(in, node, "prefix", Prefix, nullptr);
  Accessor(in, node, "localName", LocalName, nullptr);
  Accessor(in, node, "namespaceURI", NamespaceUri, nullptr);
  Method(in, node, "appendChild", AppendChild);
  Method(in, node, "insertBefore", InsertBefore);
  Method(in, node, "removeNode", RemoveNode);
  Method(in, node, "cloneNode", CloneNode);
  Method(in, node, "hasChildNodes", HasChildNodes);
  Method(in, node, "getNamespaceForPrefix", GetNamespaceForPrefix);
  Method(in, node, "getPrefixForNamespace", GetPrefixForNamespace);
  Method(in, node, "toString", NodeToString);
  DefineClass(in, rt.global, "XMLNode", NodeCtor, node);

  Object* xml = in.NewObject(node);
  Method(in, xml, "createElement", CreateElement);
  Method(in, xml, "createTextNode", CreateTextNode);
  Method(in, xml, "parseXML", ParseXml);
  Method(in, xml, "toString", XmlToString);
  Method(in, xml, "load", LoadText);
  Method(in, xml, "send", XmlSend);
  Method(in, xml, "sendAndLoad", XmlSendAndLoad);
  Method(in, xml, "addRequestHeader", Nothing);
  Method(in, xml, "getBytesLoaded", BytesLoaded);
  Method(in, xml, "getBytesTotal", BytesTotal);
  Method(in, xml, "onData", XmlOnData);
  Method(in, xml, "onLoad", Nothing);
  // These defaults live on the prototype, so an instance reads them until it sets its own.
  Define(in, xml, "ignoreWhite", Value::Bool(false));
  Define(in, xml, "contentType", in.MakeStr("application/x-www-form-urlencoded"));
  DefineClass(in, rt.global, "XML", XmlCtor, xml);
}

}  // namespace swf::globals
