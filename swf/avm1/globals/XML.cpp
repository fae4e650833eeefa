// XMLNode and XML: a document tree parsed from text and written back.
// Loads from a URL are refused; onData hears undefined a tick later.
#include <algorithm>
#include <cstdint>
#include <string>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

// Node type numbers as scripts see them in nodeType.
constexpr int kElement = 1, kText = 3;
// Flags that hide a member from enumeration and keep it from being deleted or written.
constexpr std::uint8_t kFixed = avm1::kDontEnum | avm1::kDontDelete | avm1::kReadOnly;

// A node keeps its links in fixed members; scripts read them but cannot set them.
void SetFixed(Interpreter& in, Object* o, const char* name, Value v) {
  // Set writes the value and the flags together, so the fixed flags are no obstacle here.
  o->Set(in.Key(name), name, std::move(v), kFixed);
}
// Only the object's own member is read, never one from its prototype chain, so a script cannot
// fake a link by putting it on a prototype.
Value Own(Interpreter& in, Object* o, const char* name) {
  avm1::Property* p = o->Find(in.Key(name));
  return p ? p->value : Value::Undef();
}
// The child list of a node; null for anything else.
Object* Children(Interpreter& in, const Value& node) {
  if (node.kind != Kind::Object) return nullptr;
  Value c = Own(in, node.obj, "childNodes");
  // An object counts as a node only if it owns an Array named childNodes; every other helper
  // relies on this test.
  return c.kind == Kind::Object && c.obj->cls == Class::Array ? c.obj : nullptr;
}
Object* ParentOf(Interpreter& in, Object* node) {
  Value p = Own(in, node, "parentNode");
  // A parent that is no longer a node reads as no parent.
  return p.kind == Kind::Object && Children(in, p) ? p.obj : nullptr;
}
Object* NodeOf(Interpreter& in, const Value& v) { return Children(in, v) ? v.obj : nullptr; }

// Links start empty: an empty child list and a null parent; the node is placed in a tree only by
// Insert.
void InitNode(Interpreter& in, Object* o, int type, const Value& name, const Value& value) {
  SetFixed(in, o, "nodeType", Value::Num(type));
  Define(in, o, "nodeName", name);
  Define(in, o, "nodeValue", value);
  Define(in, o, "attributes", Value::Obj(in.NewObject(in.GetStage().Script().protos.object)));
  SetFixed(in, o, "childNodes", Value::Obj(in.NewArray({})));
  SetFixed(in, o, "parentNode", Value::Nul());
}
// XMLNode.prototype is looked up on each creation, so a script that replaces it affects new nodes;
// without it, nodes fall back to the Object prototype.
Object* XmlNodeProto(Interpreter& in) {
  Value ctor = in.GetMember(Value::Obj(in.GetStage().Script().global), "XMLNode");
  Value proto = ctor.kind == Kind::Object ? in.GetMember(ctor, "prototype") : Value::Undef();
  return proto.kind == Kind::Object ? proto.obj : in.GetStage().Script().protos.object;
}
Object* NewNode(Interpreter& in, int type, const Value& name, const Value& value) {
  Object* o = in.NewObject(XmlNodeProto(in));
  InitNode(in, o, type, name, value);
  return o;
}

// Every entry for the node is removed from its old parent's list before its parent link is
// cleared.
void Detach(Interpreter& in, Object* node) {
  if (Object* parent = ParentOf(in, node)) {
    std::vector<Value>& kids = Children(in, Value::Obj(parent))->elems;
    std::erase_if(kids, [&](const Value& v) { return v.kind == Kind::Object && v.obj == node; });
  }
  SetFixed(in, node, "parentNode", Value::Nul());
}
// A node may not go under itself or one of its own children: the tree
// would loop.
bool WouldLoop(Interpreter& in, Object* node, Object* parent) {
  // The walk goes up from the would-be parent; a chain deeper than the array limit is treated as a
  // loop so the walk ends.
  for (int depth = 0; parent; parent = ParentOf(in, parent)) {
    if (parent == node) return true;
    in.Spend(1);
    if (++depth > static_cast<int>(limits::kMaxArrayLength)) return true;
  }
  return false;
}
bool Insert(Interpreter& in, Object* parent, Object* node, std::size_t at) {
  // The loop check comes before Detach, so a refused move leaves the node where it was.
  if (WouldLoop(in, node, parent)) return false;
  Detach(in, node);
  std::vector<Value>& kids = Children(in, Value::Obj(parent))->elems;
  // The list is taken after Detach, so moving a node within the same parent does not count it
  // twice.
  if (kids.size() >= limits::kMaxArrayLength) return false;
  in.ChargeElements(1);
  // The position is clamped to the list's size, so SIZE_MAX appends.
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(std::min(at, kids.size())), Value::Obj(node));
  SetFixed(in, node, "parentNode", Value::Obj(parent));
  return true;
}

// Text as markup writes it.
std::string Escaped(const std::string& s) {
  // All five markup characters are replaced, so "a<b" becomes "a&lt;b"; the same text serves both
  // element text and attribute values.
  std::string out;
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
  return out;
}
void AppendUtf8(std::string& out, std::uint32_t c) {
  // Zero, code points past U+10FFFF and surrogate values become U+FFFD.
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  // One to four bytes by range; for example U+00E9 becomes C3 A9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
// The five named entities and numeric references; anything else stays as written.
std::string Unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    // A reference must close with ';' within 12 characters; otherwise the '&' is copied as plain
    // text and scanning resumes after it.
    std::size_t end = s.find(';', i);
    if (end == std::string::npos || end - i > 12) {
      out += s[i];
      continue;
    }
    std::string name = s.substr(i + 1, end - i - 1);
    static const std::pair<const char*, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (auto [n, c] : named)
      if (name == n) {
        out += c;
        done = true;
      }
    // A numeric reference takes up to 8 decimal or hex digits: "&#65;" and "&#x41;" both give 'A';
    // values past U+10FFFF are replaced by AppendUtf8.
    if (!done && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      std::string digits = name.substr(hex ? 2 : 1);
      const char* ok = hex ? "0123456789abcdefABCDEF" : "0123456789";
      if (!digits.empty() && digits.size() <= 8 && digits.find_first_not_of(ok) == std::string::npos) {
        AppendUtf8(out, static_cast<std::uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10)));
        done = true;
      }
    }
    if (!done) {
      out += s[i];
      continue;
    }
    // The loop's increment then moves past the ';'.
    i = end;
  }
  return out;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Status codes the player reports after parsing.
enum Status {
  kOk = 0,
  kCdataOpen = -2,
  kDeclOpen = -3,
  kDoctypeOpen = -4,
  kCommentOpen = -5,
  kMalformed = -6,
  kAttributeOpen = -8,
  kUnclosed = -9,
  kUnopened = -10
};

// Parses `src` into `doc`'s children; stops at the first error, keeping
// what came before it.
int Parse(Interpreter& in, Object* doc, const std::string& src, bool ignoreWhite) {
  // The stack of open elements; its top receives each new node, and the document at the bottom is
  // never popped.
  std::vector<Object*> open{doc};
  std::size_t i = 0, n = src.size();
  // The result of Insert is ignored, so a refused node is simply left out.
  auto add = [&](Object* node) { Insert(in, open.back(), node, SIZE_MAX); };
  auto starts = [&](const char* p) { return src.compare(i, std::char_traits<char>::length(p), p) == 0; };
  while (i < n) {
    // Each token is charged to the script's budget.
    in.Spend(1);
    if (src[i] != '<') {
      // Text runs up to the next '<' or the end of the source.
      std::size_t end = std::min(src.find('<', i), n);
      std::string text = src.substr(i, end - i);
      i = end;
      if (ignoreWhite && std::all_of(text.begin(), text.end(), Blank)) continue;
      // Character text is decoded, unlike CDATA below, which is kept as written.
      add(NewNode(in, kText, Value::Nul(), in.MakeStr(Unescaped(text))));
      continue;
    }
    if (starts("<!--")) {
      std::size_t end = src.find("-->", i + 4);
      // Comments are dropped from the tree.
      if (end == std::string::npos) return kCommentOpen;
      i = end + 3;
    } else if (starts("<![CDATA[")) {
      std::size_t end = src.find("]]>", i + 9);
      if (end == std::string::npos) return kCdataOpen;
      add(NewNode(in, kText, Value::Nul(), in.MakeStr(src.substr(i + 9, end - i - 9))));
      i = end + 3;
    } else if (starts("<!")) {
      // A document type, with its internal subset in brackets.
      std::size_t j = i + 2;
      // Bracket depth is counted so that a '>' inside the internal subset does not end the
      // declaration.
      int brackets = 0;
      while (j < n && (src[j] != '>' || brackets > 0)) {
        if (src[j] == '[') ++brackets;
        if (src[j] == ']') --brackets;
        ++j;
      }
      if (j >= n) return kDoctypeOpen;
      // A later declaration overwrites an earlier one.
      in.SetMember(Value::Obj(doc), "docTypeDecl", in.MakeStr(src.substr(i, j + 1 - i)));
      i = j + 1;
    } else if (starts("<?")) {
      std::size_t end = src.find("?>", i + 2);
      if (end == std::string::npos) return kDeclOpen;
      in.SetMember(Value::Obj(doc), "xmlDecl", in.MakeStr(src.substr(i, end + 2 - i)));
      i = end + 2;
    } else if (starts("</")) {
      std::size_t end = src.find('>', i);
      // A closing tag's name is compared with trailing blanks trimmed, and it must match the
      // innermost open element.
      if (end == std::string::npos) return kMalformed;
      std::string name = src.substr(i + 2, end - i - 2);
      while (!name.empty() && Blank(name.back())) name.pop_back();
      // A closing tag with nothing open is an error.
      if (open.size() == 1) return kUnopened;
      if (in.Str(Own(in, open.back(), "nodeName")) != name) return kUnclosed;
      open.pop_back();
      i = end + 1;
    } else {
      std::size_t j = i + 1;
      while (j < n && !Blank(src[j]) && src[j] != '>' && src[j] != '/') ++j;
      std::string name = src.substr(i + 1, j - i - 1);
      if (name.empty()) return kMalformed;
      Object* node = NewNode(in, kElement, in.MakeStr(name), Value::Nul());
      Value attrs = Own(in, node, "attributes");
      bool empty = false;
      for (;;) {
        while (j < n && Blank(src[j])) ++j;
        if (j >= n) return kMalformed;
        if (src[j] == '>') break;
        // For "/>", j is left on the '>', so i = j + 1 moves past it, just as in the '>' case.
        if (src.compare(j, 2, "/>") == 0) {
          empty = true;
          ++j;
          break;
        }
        std::size_t k = j;
        while (k < n && !Blank(src[k]) && src[k] != '=' && src[k] != '>' && src[k] != '/') ++k;
        std::string attr = src.substr(j, k - j);
        while (k < n && Blank(src[k])) ++k;
        if (attr.empty() || k >= n || src[k] != '=') return kMalformed;
        ++k;
        while (k < n && Blank(src[k])) ++k;
        if (k >= n || (src[k] != '"' && src[k] != '\'')) return kMalformed;
        // The value ends at the next quote of the same kind; no escaping is recognised inside it.
        std::size_t close = src.find(src[k], k + 1);
        if (close == std::string::npos) return kAttributeOpen;
        in.Spend(1);
        // A repeated attribute overwrites the earlier one.
        in.SetMember(attrs, attr, in.MakeStr(Unescaped(src.substr(k + 1, close - k - 1))));
        j = close + 1;
      }
      // An element is added only once its whole start tag is read, so an error inside a tag leaves
      // it out.
      add(node);
      if (!empty) open.push_back(node);
      i = j + 1;
    }
  }
  // Elements still open at the end keep their nodes, but the status reports them unclosed.
  return open.size() == 1 ? kOk : kUnclosed;
}

// The markup of a node and all below it, written without recursion: the
// tree may be as deep as the text it came from.
std::string Markup(Interpreter& in, Object* root) {
  std::string out;
  // A step either opens a node or, with closing set, writes its end tag.
  struct Step {
    Object* node;
    bool closing;
  };
  std::vector<Step> todo{{root, false}};
  while (!todo.empty()) {
    // The list is used as a stack, so the most recently pushed step runs first.
    auto [node, closing] = todo.back();
    todo.pop_back();
    in.Spend(1);
    Value name = Own(in, node, "nodeName");
    const bool named = name.kind != Kind::Null && name.kind != Kind::Undefined;
    if (closing) {
      out += "</" + in.Str(name) + ">";
      continue;
    }
    if (in.Num(Own(in, node, "nodeType")) == kText) {
      out += Escaped(in.Str(in.GetMember(Value::Obj(node), "nodeValue")));
    } else {
      Object* kids = Children(in, Value::Obj(node));
      const bool hasKids = kids && !kids->elems.empty();
      // An element with no name, such as the document itself, writes only its children.
      if (named) {
        out += "<" + in.Str(name);
        Value attrs = Own(in, node, "attributes");
        for (const std::string& a : in.EnumerateNames(attrs))
          out += " " + a + "=\"" + Escaped(in.Str(in.GetMember(attrs, a))) + "\"";
        // A childless element is written self-closed, for example "<a />".
        out += hasKids ? ">" : " />";
        // The closing step is pushed before the children, so it runs after all of them.
        if (hasKids) todo.push_back({node, true});
      }
      // Children are pushed in reverse so that the first one runs first.
      if (hasKids)
        for (auto it = kids->elems.rbegin(); it != kids->elems.rend(); ++it)
          if (Object* k = NodeOf(in, *it)) todo.push_back({k, false});
    }
    // Output past the string limit halts the script.
    if (out.size() > limits::kMaxStringLength) in.GetStage().Script().Halt(Limit::StringLength);
  }
  return out;
}

Object* CloneTree(Interpreter& in, Object* src, bool deep) {
  // The copy shares the source's prototype, type, name and value; attribute values are read and
  // set member by member into a new attributes object.
  Object* copy = in.NewObject(src->proto);
  InitNode(in, copy, static_cast<int>(in.Num(Own(in, src, "nodeType"))), Own(in, src, "nodeName"),
           Own(in, src, "nodeValue"));
  Value from = Own(in, src, "attributes"), to = Own(in, copy, "attributes");
  for (const std::string& a : in.EnumerateNames(from)) in.SetMember(to, a, in.GetMember(from, a));
  if (deep)
    if (Object* kids = Children(in, Value::Obj(src))) {
      in.Spend(kids->elems.size());
      // The loop walks over a copy of the child list; each clone is appended to the new node.
      for (const Value& k : std::vector<Value>(kids->elems))
        if (Object* node = NodeOf(in, k)) Insert(in, copy, CloneTree(in, node, true), SIZE_MAX);
    }
  return copy;
}

// XMLNode(type, value): an element named `value`, or a text node holding it.
Value NodeCtor(Interpreter& in, const Value& self, Args& a) {
  // Called as a plain function, it does nothing.
  if (!in.Constructing() || self.kind != Kind::Object) return Value::Undef();
  const int type = avm1::ToInt32(in.Num(Arg(a, 0)));
  Value v = a.size() > 1 ? in.MakeStr(in.Str(a[1])) : Value::Nul();
  // new XMLNode(1, "item") makes an element named item with a null value; type 3 puts the string
  // in nodeValue instead.
  if (type == kText) InitNode(in, self.obj, kText, Value::Nul(), v);
  else InitNode(in, self.obj, type, v, Value::Nul());
  return Value::Undef();
}
Value NodeToString(Interpreter& in, const Value& self, Args&) {
  Object* node = NodeOf(in, self);
  return node ? in.MakeStr(Markup(in, node)) : Value::Undef();
}
// Arguments that are not nodes are ignored; a node that already has a parent is moved.
Value AppendChild(Interpreter& in, const Value& self, Args& a) {
  Object *parent = NodeOf(in, self), *node = NodeOf(in, Arg(a, 0));
  if (parent && node) Insert(in, parent, node, SIZE_MAX);
  return Value::Undef();
}
Value InsertBefore(Interpreter& in, const Value& self, Args& a) {
  Object *parent = NodeOf(in, self), *node = NodeOf(in, Arg(a, 0)), *before = NodeOf(in, Arg(a, 1));
  // `before` must be a current child of this node, and a node cannot be placed before itself.
  if (!parent || !node || !before || node == before || ParentOf(in, before) != parent) return Value::Undef();
  if (WouldLoop(in, node, parent)) return Value::Undef();
  Detach(in, node);
  // The index is found after Detach: with children [A, B, C], inserting C before B detaches C,
  // finds B at 1 and gives [A, C, B].
  const std::vector<Value>& kids = Children(in, self)->elems;
  auto at = std::find_if(kids.begin(), kids.end(), [&](const Value& v) { return v.kind == Kind::Object && v.obj == before; });
  Insert(in, parent, node, static_cast<std::size_t>(at - kids.begin()));
  return Value::Undef();
}
Value RemoveNode(Interpreter& in, const Value& self, Args&) {
  if (Object* node = NodeOf(in, self)) Detach(in, node);
  return Value::Undef();
}
Value CloneNode(Interpreter& in, const Value& self, Args& a) {
  Object* node = NodeOf(in, self);
  // The first argument chooses between a deep copy and a shallow one.
  return node ? Value::Obj(CloneTree(in, node, in.Bool(Arg(a, 0)))) : Value::Undef();
}
Value HasChildNodes(Interpreter& in, const Value& self, Args&) {
  Object* kids = Children(in, self);
  return Value::Bool(kids && !kids->elems.empty());
}

// Neighbours, read from the tree each time.
Value Kid(Interpreter& in, const Value& self, bool last) {
  // Null when there are no children.
  Object* kids = Children(in, self);
  if (!kids || kids->elems.empty()) return Value::Nul();
  return last ? kids->elems.back() : kids->elems.front();
}
// step is +1 for the next sibling and -1 for the previous; null at either end or when there is no
// parent.
Value Sibling(Interpreter& in, const Value& self, int step) {
  Object* node = NodeOf(in, self);
  Object* parent = node ? ParentOf(in, node) : nullptr;
  if (!parent) return Value::Nul();
  const std::vector<Value>& kids = Children(in, Value::Obj(parent))->elems;
  for (std::size_t i = 0; i < kids.size(); ++i)
    if (kids[i].kind == Kind::Object && kids[i].obj == node) {
      const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) + step;
      return j >= 0 && j < static_cast<std::ptrdiff_t>(kids.size()) ? kids[static_cast<std::size_t>(j)] : Value::Nul();
    }
  return Value::Nul();
}
Value FirstChild(Interpreter& in, const Value& self, Args&) { return Kid(in, self, false); }
Value LastChild(Interpreter& in, const Value& self, Args&) { return Kid(in, self, true); }
Value NextSibling(Interpreter& in, const Value& self, Args&) { return Sibling(in, self, 1); }
Value PreviousSibling(Interpreter& in, const Value& self, Args&) { return Sibling(in, self, -1); }

// Namespaces: "prefix:local" names, bound by xmlns attributes up the tree.
std::pair<std::string, std::string> SplitName(Interpreter& in, const Value& self) {
  Object* node = NodeOf(in, self);
  Value name = node ? Own(in, node, "nodeName") : Value::Nul();
  if (name.kind == Kind::Null || name.kind == Kind::Undefined) return {"", ""};
  std::string s = in.Str(name);
  std::size_t colon = s.find(':');
  return colon == std::string::npos ? std::pair{std::string(), s} : std::pair{s.substr(0, colon), s.substr(colon + 1)};
}
// The node is searched first, then its ancestors; the first attributes object holding the member
// wins, and its value is returned as a string; the depth cap keeps the walk bounded.
Value LookUp(Interpreter& in, const Value& self, const std::string& attr) {
  int depth = 0;
  for (Object* node = NodeOf(in, self); node && depth < limits::kMaxProtoChain * 64; node = ParentOf(in, node), ++depth) {
    Value attrs = Own(in, node, "attributes");
    if (attrs.kind != Kind::Object) continue;
    Value v = in.GetMember(attrs, attr);
    if (v.kind != Kind::Undefined) return in.MakeStr(in.Str(v));
  }
  return Value::Nul();
}
Value Prefix(Interpreter& in, const Value& self, Args&) {
  if (!NodeOf(in, self)) return Value::Undef();
  Value name = Own(in, self.obj, "nodeName");
  // A node with a null name, such as a text node, gives null.
  if (name.kind == Kind::Null) return Value::Nul();
  return in.MakeStr(SplitName(in, self).first);
}
Value LocalName(Interpreter& in, const Value& self, Args&) {
  if (!NodeOf(in, self)) return Value::Undef();
  Value name = Own(in, self.obj, "nodeName");
  if (name.kind == Kind::Null) return Value::Nul();
  return in.MakeStr(SplitName(in, self).second);
}
Value NamespaceUri(Interpreter& in, const Value& self, Args&) {
  if (!NodeOf(in, self)) return Value::Undef();
  std::string prefix = SplitName(in, self).first;
  // An empty prefix looks up the default "xmlns" attribute; otherwise "xmlns:" plus the prefix.
  return LookUp(in, self, prefix.empty() ? "xmlns" : "xmlns:" + prefix);
}
Value NamespaceForPrefix(Interpreter& in, const Value& self, Args& a) {
  std::string prefix = in.Str(Arg(a, 0));
  return LookUp(in, self, prefix.empty() ? "xmlns" : "xmlns:" + prefix);
}
Value PrefixForNamespace(Interpreter& in, const Value& self, Args& a) {
  std::string uri = in.Str(Arg(a, 0));
  int depth = 0;
  for (Object* node = NodeOf(in, self); node && depth < limits::kMaxProtoChain * 64; node = ParentOf(in, node), ++depth) {
    Value attrs = Own(in, node, "attributes");
    for (const std::string& name : in.EnumerateNames(attrs)) {
      // Only xmlns attributes count, nearest node first; "xmlns" gives the empty prefix and
      // "xmlns:soap" gives "soap".
      if (name != "xmlns" && name.rfind("xmlns:", 0) != 0) continue;
      if (in.Str(in.GetMember(attrs, name)) == uri) return in.MakeStr(name == "xmlns" ? "" : name.substr(6));
    }
  }
  return Value::Nul();
}

// XML(source): a document, parsed from `source` when given.
Value ParseXml(Interpreter& in, const Value& self, Args& a) {
  Object* doc = NodeOf(in, self);
  if (!doc) return Value::Undef();
  // Old children are unlinked from the document before the list is emptied, so they no longer
  // report it as parent.
  for (const Value& k : std::vector<Value>(Children(in, self)->elems))
    if (Object* node = NodeOf(in, k)) SetFixed(in, node, "parentNode", Value::Nul());
  Children(in, self)->elems.clear();
  // ignoreWhite is read at parse time and may come from the prototype.
  const bool ignoreWhite = in.Bool(in.GetMember(self, "ignoreWhite"));
  // status gets the code Parse returns; nodes parsed before an error stay in the tree.
  in.SetMember(self, "status", Value::Num(Parse(in, doc, in.Str(Arg(a, 0)), ignoreWhite)));
  return Value::Undef();
}
Value XmlCtor(Interpreter& in, const Value& self, Args& a) {
  if (!in.Constructing() || self.kind != Kind::Object) return Value::Undef();
  // A document is an element with no name, so its markup is just that of its children.
  InitNode(in, self.obj, kElement, Value::Nul(), Value::Nul());
  in.SetMember(self, "status", Value::Num(0));
  // Parsing happens only when a source other than undefined or null is given.
  if (!a.empty() && a[0].kind != Kind::Undefined && a[0].kind != Kind::Null) ParseXml(in, self, a);
  return Value::Undef();
}
Value XmlToString(Interpreter& in, const Value& self, Args& a) {
  Object* doc = NodeOf(in, self);
  if (!doc) return Value::Undef();
  std::string head;
  // The declarations the parser stored come before the markup, XML declaration first.
  for (const char* decl : {"xmlDecl", "docTypeDecl"}) {
    Value d = in.GetMember(self, decl);
    if (d.kind != Kind::Undefined && d.kind != Kind::Null) head += in.Str(d);
  }
  return in.MakeStr(head + in.Str(NodeToString(in, self, a)));
}
// The new node is not attached to any tree; self is not used.
Value CreateElement(Interpreter& in, const Value&, Args& a) {
  return Value::Obj(NewNode(in, kElement, in.MakeStr(in.Str(Arg(a, 0))), Value::Nul()));
}
Value CreateTextNode(Interpreter& in, const Value&, Args& a) {
  return Value::Obj(NewNode(in, kText, Value::Nul(), in.MakeStr(in.Str(Arg(a, 0)))));
}

}  // namespace

// Loading: the player fetches nothing. load and sendAndLoad answer through
// onData(undefined) on a later tick, as a failed fetch does; send reports false.
Value RefuseLoad(Interpreter& in, const Value& target, const Args& a) {
  // With no URL argument or no object to report to, nothing is scheduled and false is returned.
  if (a.empty() || target.kind != Kind::Object) return Value::Bool(false);
  // loaded is false until a later onData call brings text.
  in.SetMember(target, "loaded", Value::Bool(false));
  CallLater(in, target, "onData", {Value::Undef()});
  return Value::Bool(true);
}

namespace {

Value XmlLoad(Interpreter& in, const Value& self, Args& a) { return RefuseLoad(in, self, a); }
Value XmlSendAndLoad(Interpreter& in, const Value&, Args& a) {
  // The URL is wrapped in a one-element list, so RefuseLoad's argument check always passes and
  // only the target (the second argument) decides.
  Args url{Arg(a, 0)};
  return RefuseLoad(in, Arg(a, 1), url);
}
Value Refuse(Interpreter&, const Value&, Args&) { return Value::Bool(false); }
Value Nothing(Interpreter&, const Value&, Args&) { return Value::Undef(); }
Value NoBytes(Interpreter&, const Value&, Args&) { return Value::Undef(); }
// What a finished load does with its text: parse it and tell onLoad.
Value XmlOnData(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object) return Value::Undef();
  const Value src = Arg(a, 0);
  // Undefined stands for a failed load: only onLoad(false) is called.
  if (src.kind == Kind::Undefined) {
    in.CallMethod(self, "onLoad", {Value::Bool(false)});
    return Value::Undef();
  }
  // Parsing goes through the parseXML method, so a script's override is used; loaded is set before
  // onLoad runs, so the handler sees it.
  in.CallMethod(self, "parseXML", {src});
  in.SetMember(self, "loaded", Value::Bool(true));
  in.CallMethod(self, "onLoad", {Value::Bool(true)});
  return Value::Undef();
}

}  // namespace

void InstallXml(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* node = in.NewObject(in.GetStage().Script().protos.object);
  // These neighbour links have no setters, so scripts can only read them.
  Accessor(in, node, "firstChild", FirstChild, nullptr);
  Accessor(in, node, "lastChild", LastChild, nullptr);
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
  Method(in, node, "toString", NodeToString);
  Method(in, node, "getNamespaceForPrefix", NamespaceForPrefix);
  Method(in, node, "getPrefixForNamespace", PrefixForNamespace);
  DefineClass(in, g, "XMLNode", NodeCtor, node);

  // The XML prototype inherits from the XMLNode one, so documents have all the node methods;
  // toString is replaced to add the declarations.
  Object* xml = in.NewObject(node);
  Method(in, xml, "parseXML", ParseXml);
  Method(in, xml, "createElement", CreateElement);
  Method(in, xml, "createTextNode", CreateTextNode);
  Method(in, xml, "toString", XmlToString);
  Method(in, xml, "load", XmlLoad);
  Method(in, xml, "sendAndLoad", XmlSendAndLoad);
  Method(in, xml, "send", Refuse);
  Method(in, xml, "addRequestHeader", Nothing);
  Method(in, xml, "getBytesLoaded", NoBytes);
  Method(in, xml, "getBytesTotal", NoBytes);
  Method(in, xml, "onData", XmlOnData);
  Method(in, xml, "onLoad", Nothing);
  // The default lives on the prototype, so an instance reads false until it sets its own value.
  Define(in, xml, "ignoreWhite", Value::Bool(false));
  Define(in, xml, "contentType", in.MakeStr("application/x-www-form-urlencoded"));
  DefineClass(in, g, "XML", XmlCtor, xml);
}

}  // namespace swf::globals
