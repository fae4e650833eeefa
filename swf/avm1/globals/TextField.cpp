// TextField methods and the TextFormat class: the format a field's new
// text takes, as scripts set and read it.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "swf/avm1/globals/Globals.h"
#include "swf/display/Clip.h"
#include "swf/display/TextField.h"

namespace swf::globals {

namespace {

// TextFormat's members, in the order its constructor takes them.
const char* const kFormatMembers[] = {"font",  "size",       "color",       "bold",   "italic",  "underline", "url",
                                      "target", "align",     "leftMargin", "rightMargin", "indent", "leading"};

Value TextFormatCtor(Interpreter& in, const Value& self, Args& a) {
  Value obj = self.kind == Kind::Object && in.Constructing()
                  ? self
                  : Value::Obj(in.NewObject(in.GetStage().Script().protos.textFormat));
  for (std::size_t i = 0; i < std::size(kFormatMembers); ++i)
    in.SetMember(obj, kFormatMembers[i], i < a.size() && a[i].kind != Kind::Undefined ? a[i] : Value::Nul());
  return obj;
}

TextFieldState* FieldOf(Interpreter& in, const Value& self) {
  Clip* c = self.kind == Kind::Clip ? in.ClipOf(self) : nullptr;
  return c && c->field ? c->field.get() : nullptr;
}

// Twips from a member in whole pixels (halves to even, as the original
// keeps them); false when it is null or not a number.
bool Twips(Interpreter& in, const Value& v, double& out) {
  if (v.kind == Kind::Null || v.kind == Kind::Undefined) return false;
  double d = in.Num(v);
  if (!std::isfinite(d)) return false;
  out = std::nearbyint(std::clamp(d, -1e6, 1e6)) * 20;
  return true;
}

// Pixels of a twips value, whole as scripts read them.
double Pixels(double twips) { return std::nearbyint(twips / 20); }

// Which members a format change touches: those of characters, those of
// paragraphs (alignment, margins, indent, leading), or both.
enum Touch { kChars = 1, kParagraphs = 2, kAll = 3 };

// The members of a TextFormat object that are set, written into a format.
void ApplyFormat(Interpreter& in, const Value& tf, TextFormat& f, int touch = kAll) {
  if (tf.kind != Kind::Object) return;
  auto get = [&](const char* name) { return in.GetMember(tf, name); };
  auto set = [](const Value& v) { return v.kind != Kind::Null && v.kind != Kind::Undefined; };
  double px;
  if (touch & kChars) {
    if (Value v = get("font"); set(v)) f.face = in.Str(v);
    if (Twips(in, get("size"), px)) f.size = std::max(0.0, px);
    if (Value v = get("color"); set(v)) {
      double n = in.Num(v);
      auto x = static_cast<std::uint32_t>(std::isfinite(n) ? static_cast<std::int64_t>(n) : 0);
      f.color = {static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x),
                 255};
    }
    if (Value v = get("bold"); set(v)) f.bold = avm1::ToBool(v, 8);
    if (Value v = get("italic"); set(v)) f.italic = avm1::ToBool(v, 8);
    if (Value v = get("underline"); set(v)) f.underline = avm1::ToBool(v, 8);
    if (Value v = get("kerning"); set(v)) f.kerning = avm1::ToBool(v, 8);
    if (Value v = get("letterSpacing"); set(v)) {
      const double d = in.Num(v);
      if (std::isfinite(d)) f.letterSpacing = std::clamp(d, -1e4, 1e4) * 20;
    }
  }
  if (touch & kParagraphs) {
    if (Value v = get("align"); set(v)) {
      std::string s = in.Str(v);
      if (s == "left") f.align = 0;
      else if (s == "right") f.align = 1;
      else if (s == "center") f.align = 2;
      else if (s == "justify") f.align = 3;
    }
    if (Twips(in, get("leftMargin"), px)) f.leftMargin = std::max(0.0, px);
    if (Twips(in, get("rightMargin"), px)) f.rightMargin = std::max(0.0, px);
    if (Twips(in, get("indent"), px)) f.indent = px;
    if (Twips(in, get("leading"), px)) f.leading = px;
  }
}

// What the formats of a range share: a member where they differ is null.
struct SharedFormat {
  TextFormat f;
  bool face = true, size = true, color = true, bold = true, italic = true, underline = true, align = true,
       kerning = true, letterSpacing = true, leftMargin = true, rightMargin = true, indent = true, leading = true;
  void Meet(const TextFormat& o) {
    face = face && o.face == f.face;
    size = size && o.size == f.size;
    color = color && o.color == f.color;
    bold = bold && o.bold == f.bold;
    italic = italic && o.italic == f.italic;
    underline = underline && o.underline == f.underline;
    align = align && o.align == f.align;
    kerning = kerning && o.kerning == f.kerning;
    letterSpacing = letterSpacing && o.letterSpacing == f.letterSpacing;
    leftMargin = leftMargin && o.leftMargin == f.leftMargin;
    rightMargin = rightMargin && o.rightMargin == f.rightMargin;
    indent = indent && o.indent == f.indent;
    leading = leading && o.leading == f.leading;
  }
};

Value FormatObject(Interpreter& in, const SharedFormat& s) {
  const TextFormat& f = s.f;
  Value obj = Value::Obj(in.NewObject(in.GetStage().Script().protos.textFormat));
  static const char* const kAlign[] = {"left", "right", "center", "justify"};
  const std::uint32_t rgb = (f.color.r << 16) | (f.color.g << 8) | f.color.b;
  auto put = [&](const char* name, bool shared, Value v) { in.SetMember(obj, name, shared ? v : Value::Nul()); };
  put("font", s.face && !f.face.empty(), Value::Str(f.face));
  put("size", s.size, Value::Num(f.size / 20));
  put("color", s.color, Value::Num(rgb));
  put("bold", s.bold, Value::Bool(f.bold));
  put("italic", s.italic, Value::Bool(f.italic));
  put("underline", s.underline, Value::Bool(f.underline));
  in.SetMember(obj, "url", Value::Str(""));
  in.SetMember(obj, "target", Value::Str(""));
  put("align", s.align, Value::Str(kAlign[f.align & 3]));
  put("leftMargin", s.leftMargin, Value::Num(Pixels(f.leftMargin)));
  put("rightMargin", s.rightMargin, Value::Num(Pixels(f.rightMargin)));
  put("indent", s.indent, Value::Num(Pixels(f.indent)));
  put("leading", s.leading, Value::Num(Pixels(f.leading)));
  put("kerning", s.kerning, Value::Bool(f.kerning));
  put("letterSpacing", s.letterSpacing, Value::Num(f.letterSpacing / 20));
  return obj;
}

Value FormatObject(Interpreter& in, const TextFormat& f) {
  SharedFormat s;
  s.f = f;
  return FormatObject(in, s);
}

// The field a method was called on, its text as scripts last set it (a
// text set earlier in the same script is taken in before it is formatted).
Clip* FieldClip(Interpreter& in, const Value& self) {
  Clip* c = self.kind == Kind::Clip ? in.ClipOf(self) : nullptr;
  if (!c || !c->field) return nullptr;
  in.GetStage().UpdateTextFields();
  return c;
}

// A character index from a script value, within [0, length].
std::size_t Index(Interpreter& in, const Value& v, std::size_t length) {
  double d = in.Num(v);
  if (!std::isfinite(d) || d < 0) return 0;
  return static_cast<std::size_t>(std::min(d, static_cast<double>(length)));
}

// The range named by the first `indexes` arguments: none, the whole text;
// one, the character at that index; two, [begin, end).
void RangeOf(Interpreter& in, Args& a, std::size_t indexes, std::size_t length, std::size_t& begin,
             std::size_t& end) {
  begin = 0;
  end = length;
  if (indexes == 1) {
    begin = Index(in, a[0], length);
    end = std::min(length, begin + 1);
  } else if (indexes >= 2) {
    begin = Index(in, a[0], length);
    end = Index(in, a[1], length);
  }
}

// The start of the paragraph holding character i, and the end of the one holding j - 1.
void ParagraphsAround(const std::vector<TextSpan>& spans, std::size_t& begin, std::size_t& end) {
  std::u32string all;
  for (const TextSpan& s : spans) all += s.text;
  while (begin > 0 && all[begin - 1] != U'\n') --begin;
  while (end < all.size() && (end == 0 || all[end - 1] != U'\n')) ++end;
}

// The field's text changed by a script call: its members and layout follow.
void TextChanged(Interpreter& in, Clip& c) {
  TextFieldState& f = *c.field;
  Stage& s = in.GetStage();
  f.text = SpansText(f.spans);
  f.fromHtml = false;
  c.vars["text"] = Value::Str(f.text);
  s.RefreshFieldHtml(c);
  s.LayOutField(c);
  if (c.holder) c.holder->Touch();
  s.MarkChanged();
}

Value FieldSetNewTextFormat(Interpreter& in, const Value& self, Args& a) {
  // Text set before stays in the format it had.
  if (Clip* c = FieldClip(in, self)) ApplyFormat(in, Arg(a, 0), c->field->format);
  return Value::Undef();
}

// Character members change over the range, paragraph members over the
// whole paragraphs the range touches.
Value FieldSetTextFormat(Interpreter& in, const Value& self, Args& a) {
  Clip* c = FieldClip(in, self);
  TextFieldState* f = c ? c->field.get() : nullptr;
  if (!f || a.empty() || a.back().kind != Kind::Object) return Value::Undef();
  std::size_t begin, end;
  RangeOf(in, a, a.size() - 1, SpansLength(f->spans), begin, end);
  if (begin >= end) return Value::Undef();
  const Value tf = a.back();
  FormatRange(f->spans, begin, end, [&](TextFormat& x) { ApplyFormat(in, tf, x, kChars); });
  ParagraphsAround(f->spans, begin, end);
  FormatRange(f->spans, begin, end, [&](TextFormat& x) { ApplyFormat(in, tf, x, kParagraphs); });
  f->dirty = true;
  return Value::Undef();
}

Value FieldGetTextFormat(Interpreter& in, const Value& self, Args& a) {
  Clip* c = FieldClip(in, self);
  TextFieldState* f = c ? c->field.get() : nullptr;
  if (!f) return Value::Undef();
  std::size_t begin, end;
  RangeOf(in, a, a.size(), SpansLength(f->spans), begin, end);
  SharedFormat shared;
  bool first = true;
  std::size_t pos = 0;
  for (const TextSpan& s : f->spans) {
    const std::size_t from = pos, to = pos + s.text.size();
    pos = to;
    // An empty range answers with the format of the character it stands before.
    const bool hit = begin < end ? from < end && to > begin : from <= begin && begin < to;
    if (!hit) continue;
    if (first) shared.f = s.format;
    else shared.Meet(s.format);
    first = false;
  }
  if (first) {
    if (!f->spans.empty() && begin >= pos) shared.f = f->spans.back().format;
    else shared.f = f->format;
  }
  return FormatObject(in, shared);
}

Value FieldGetNewTextFormat(Interpreter& in, const Value& self, Args&) {
  TextFieldState* f = FieldOf(in, self);
  return f ? FormatObject(in, f->format) : Value::Undef();
}

// A script's string as field characters: line breaks end paragraphs.
std::u32string PlainText(const std::string& utf8) {
  auto spans = PlainSpans(utf8, TextFormat{});
  return spans.empty() ? std::u32string() : spans[0].text;
}

// replaceText(begin, end, text): the new text takes the new-text format.
Value FieldReplaceText(Interpreter& in, const Value& self, Args& a) {
  Clip* c = FieldClip(in, self);
  if (!c || a.size() < 3) return Value::Undef();
  TextFieldState& f = *c->field;
  const std::size_t length = SpansLength(f.spans);
  std::size_t begin = Index(in, a[0], length), end = Index(in, a[1], length);
  if (end < begin) return Value::Undef();
  in.Spend(1 + length / 1024);
  ReplaceRange(f.spans, begin, end, PlainText(in.Str(a[2])), f.format);
  TextChanged(in, *c);
  return Value::Undef();
}

// replaceSel(text): the text goes in at the caret, which moves past it.
Value FieldReplaceSel(Interpreter& in, const Value& self, Args& a) {
  Clip* c = FieldClip(in, self);
  if (!c || a.empty()) return Value::Undef();
  TextFieldState& f = *c->field;
  const std::size_t length = SpansLength(f.spans);
  const std::size_t at = std::min(f.caret, length);
  const std::u32string text = PlainText(in.Str(a[0]));
  in.Spend(1 + length / 1024);
  ReplaceRange(f.spans, at, at, text, f.format);
  f.caret = std::min(at + text.size(), SpansLength(f.spans));
  TextChanged(in, *c);
  return Value::Undef();
}

// TextField.StyleSheet: rules by selector, kept in a hidden object that the
// stage reads when a field's HTML is parsed.
Object* StylesOf(Interpreter& in, const Value& self, bool make) {
  if (self.kind != Kind::Object || !self.obj) return nullptr;
  Value v = in.GetMember(self, "_styles");
  if (v.kind == Kind::Object && v.obj) return v.obj;
  if (!make) return nullptr;
  Object* o = in.NewObject(in.GetStage().Script().protos.object);
  Define(in, self.obj, "_styles", Value::Obj(o));
  return o;
}

// A copy of a style object's own enumerable members.
Value CopyStyle(Interpreter& in, const Value& style) {
  Object* copy = in.NewObject(in.GetStage().Script().protos.object);
  if (style.kind == Kind::Object && style.obj)
    for (const avm1::Property& p : style.obj->props)
      if (!(p.flags & avm1::kDontEnum)) in.SetMember(Value::Obj(copy), p.name, in.GetMember(style, p.name));
  return Value::Obj(copy);
}

Value StyleSheetCtor(Interpreter& in, const Value& self, Args&) {
  if (self.kind == Kind::Object && in.Constructing()) StylesOf(in, self, true);
  return Value::Undef();
}

// setStyle(name, style): a copy is kept; null or undefined removes the rule.
Value StyleSheetSetStyle(Interpreter& in, const Value& self, Args& a) {
  Object* styles = StylesOf(in, self, true);
  if (!styles || a.empty()) return Value::Undef();
  const std::string name = in.Str(a[0]);
  const Value style = Arg(a, 1);
  if (style.kind != Kind::Object) styles->Remove(in.Key(name));
  else in.SetMember(Value::Obj(styles), name, CopyStyle(in, style));
  return Value::Undef();
}

Value StyleSheetGetStyle(Interpreter& in, const Value& self, Args& a) {
  Object* styles = StylesOf(in, self, false);
  if (!styles || a.empty()) return Value::Nul();
  const Value v = in.GetMember(Value::Obj(styles), in.Str(a[0]));
  return v.kind == Kind::Object ? CopyStyle(in, v) : Value::Nul();
}

Value StyleSheetGetStyleNames(Interpreter& in, const Value& self, Args&) {
  std::vector<Value> names;
  if (Object* styles = StylesOf(in, self, false))
    for (const avm1::Property& p : styles->props) names.push_back(in.MakeStr(p.name));
  return Value::Obj(in.NewArray(std::move(names)));
}

Value StyleSheetClear(Interpreter& in, const Value& self, Args&) {
  if (self.kind == Kind::Object && self.obj)
    Define(in, self.obj, "_styles", Value::Obj(in.NewObject(in.GetStage().Script().protos.object)));
  return Value::Undef();
}

// parseCSS(text): "sel, sel { name: value; ... }" blocks, comments skipped;
// false (and nothing kept) when the text is not well formed.
Value StyleSheetParseCss(Interpreter& in, const Value& self, Args& a) {
  const std::string css = in.Str(Arg(a, 0));
  in.Spend(1 + css.size() / 1024);
  std::string text;
  for (std::size_t i = 0; i < css.size(); ++i) {
    if (css.compare(i, 2, "/*") == 0) {
      const std::size_t end = css.find("*/", i + 2);
      if (end == std::string::npos) return Value::Bool(false);
      i = end + 1;
      continue;
    }
    text += css[i];
  }
  auto trim = [](std::string v) {
    const std::size_t b = v.find_first_not_of(" \t\r\n"), e = v.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
  };
  std::vector<std::pair<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>>> blocks;
  std::size_t i = 0;
  while (true) {
    const std::size_t open = text.find('{', i);
    if (open == std::string::npos) {
      if (!trim(text.substr(i)).empty()) return Value::Bool(false);
      break;
    }
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) return Value::Bool(false);
    std::vector<std::string> selectors;
    std::string sel = text.substr(i, open - i);
    for (std::size_t b = 0; b <= sel.size();) {
      std::size_t e = sel.find(',', b);
      if (e == std::string::npos) e = sel.size();
      std::string one = trim(sel.substr(b, e - b));
      if (one.empty()) return Value::Bool(false);
      selectors.push_back(one);
      b = e + 1;
    }
    std::vector<std::pair<std::string, std::string>> props;
    std::string body = text.substr(open + 1, close - open - 1);
    for (std::size_t b = 0; b < body.size();) {
      std::size_t e = body.find(';', b);
      if (e == std::string::npos) e = body.size();
      std::string decl = trim(body.substr(b, e - b));
      b = e + 1;
      if (decl.empty()) continue;
      const std::size_t colon = decl.find(':');
      if (colon == std::string::npos) return Value::Bool(false);
      // "font-size" is kept as scripts name it, fontSize.
      std::string name, raw = trim(decl.substr(0, colon));
      for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == '-' && k + 1 < raw.size()) name += static_cast<char>(std::toupper(static_cast<unsigned char>(raw[++k])));
        else name += raw[k];
      }
      props.emplace_back(name, trim(decl.substr(colon + 1)));
    }
    blocks.emplace_back(std::move(selectors), std::move(props));
    i = close + 1;
  }
  Object* styles = StylesOf(in, self, true);
  if (!styles) return Value::Bool(false);
  for (const auto& [selectors, props] : blocks)
    for (const std::string& sel : selectors) {
      Value rule = Value::Obj(in.NewObject(in.GetStage().Script().protos.object));
      for (const auto& [name, value] : props) in.SetMember(rule, name, in.MakeStr(value));
      in.SetMember(Value::Obj(styles), sel, rule);
    }
  return Value::Bool(true);
}

// transform(style): the TextFormat a style gives.
Value StyleSheetTransform(Interpreter& in, const Value&, Args& a) {
  const Value style = Arg(a, 0);
  if (style.kind != Kind::Object || !style.obj) return Value::Nul();
  std::vector<std::pair<std::string, std::string>> props;
  for (const avm1::Property& p : style.obj->props)
    if (!(p.flags & avm1::kDontEnum)) props.emplace_back(p.name, in.Str(in.GetMember(style, p.name)));
  const StyleRule rule = MakeStyleRule(props);
  Value obj = Value::Obj(in.NewObject(in.GetStage().Script().protos.textFormat));
  for (const char* name : kFormatMembers) in.SetMember(obj, name, Value::Nul());
  static const char* const kAlign[] = {"left", "right", "center", "justify"};
  if (rule.face) in.SetMember(obj, "font", in.MakeStr(*rule.face));
  if (rule.size) in.SetMember(obj, "size", Value::Num(*rule.size / 20));
  if (rule.color)
    in.SetMember(obj, "color", Value::Num((rule.color->r << 16) | (rule.color->g << 8) | rule.color->b));
  if (rule.bold) in.SetMember(obj, "bold", Value::Bool(*rule.bold));
  if (rule.italic) in.SetMember(obj, "italic", Value::Bool(*rule.italic));
  if (rule.underline) in.SetMember(obj, "underline", Value::Bool(*rule.underline));
  if (rule.align) in.SetMember(obj, "align", Value::Str(kAlign[*rule.align & 3]));
  if (rule.leftMargin) in.SetMember(obj, "leftMargin", Value::Num(Pixels(*rule.leftMargin)));
  if (rule.rightMargin) in.SetMember(obj, "rightMargin", Value::Num(Pixels(*rule.rightMargin)));
  if (rule.indent) in.SetMember(obj, "indent", Value::Num(Pixels(*rule.indent)));
  if (rule.leading) in.SetMember(obj, "leading", Value::Num(Pixels(*rule.leading)));
  if (rule.kerning) in.SetMember(obj, "kerning", Value::Bool(*rule.kerning));
  if (rule.letterSpacing) in.SetMember(obj, "letterSpacing", Value::Num(*rule.letterSpacing / 20));
  return obj;
}

bool Named(Interpreter& in, const std::string& name, const char* want) {
  return in.Version() >= 7 ? name == want : ToLower(name) == ToLower(want);
}

}  // namespace

bool GetFieldMember(Interpreter& in, Clip& c, const std::string& name, Value& out) {
  TextFieldState& f = *c.field;
  const bool width = Named(in, name, "textWidth"), height = Named(in, name, "textHeight");
  if (width || height || Named(in, name, "length")) {
    // Text or formats a script just set are laid out before they are measured.
    in.GetStage().UpdateTextFields();
    if (width) out = Value::Num(std::round(f.layout.textWidth) / 20);
    else if (height) out = Value::Num(std::round(f.layout.textHeight) / 20);
    else out = Value::Num(static_cast<double>(SpansLength(f.spans)));
    return true;
  }
  if (Named(in, name, "text") || Named(in, name, "htmlText")) {
    // Text a script just set is read back as the field took it.
    in.GetStage().UpdateTextFields();
    return false;
  }
  if (Named(in, name, "autoSize")) {
    static const char* const kModes[] = {"none", "left", "center", "right"};
    out = Value::Str(kModes[f.autoSize & 3]);
    return true;
  }
  return false;
}

bool SetFieldMember(Interpreter& in, Clip& c, const std::string& name, const Value& v) {
  if (Named(in, name, "autoSize")) {
    TextFieldState& f = *c.field;
    std::uint8_t mode = 0;
    if (v.kind == Kind::Bool) mode = avm1::ToBool(v, in.Version()) ? 1 : 0;
    else {
      std::string s = in.Str(v);
      mode = s == "left" ? 1 : s == "center" ? 2 : s == "right" ? 3 : 0;
    }
    if (mode != f.autoSize) {
      f.autoSize = mode;
      f.dirty = true;
    }
    return true;
  }
  if (Named(in, name, "styleSheet")) {
    // Only an object is kept; anything else leaves the field without one.
    const std::string key = in.Key("styleSheet");
    // Text set before under the old sheet is read under it.
    in.GetStage().UpdateTextFields();
    if (v.kind == Kind::Object) {
      c.vars[key] = v;
      c.field->restyle = true;
    } else {
      c.vars.erase(key);
    }
    in.GetStage().RefreshFieldHtml(c);
    return true;
  }
  // Measures are read only.
  return Named(in, name, "textWidth") || Named(in, name, "textHeight") || Named(in, name, "length");
}

void InstallTextField(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  p.textFormat = in.NewObject(p.object);
  DefineClass(in, g, "TextFormat", TextFormatCtor, p.textFormat);
  // Fields keep the clip methods scripts already call on them (getDepth, swapDepths).
  p.textField = in.NewObject(p.movieClip);
  Method(in, p.textField, "setNewTextFormat", FieldSetNewTextFormat);
  Method(in, p.textField, "setTextFormat", FieldSetTextFormat);
  Method(in, p.textField, "getNewTextFormat", FieldGetNewTextFormat);
  Method(in, p.textField, "replaceText", FieldReplaceText);
  Method(in, p.textField, "replaceSel", FieldReplaceSel);
  Method(in, p.textField, "getTextFormat", FieldGetTextFormat);
  Object* field = DefineClass(in, g, "TextField", ObjectCtor, p.textField);
  Object* sheet = in.NewObject(p.object);
  Method(in, sheet, "setStyle", StyleSheetSetStyle);
  Method(in, sheet, "getStyle", StyleSheetGetStyle);
  Method(in, sheet, "getStyleNames", StyleSheetGetStyleNames);
  Method(in, sheet, "clear", StyleSheetClear);
  Method(in, sheet, "parseCSS", StyleSheetParseCss);
  Method(in, sheet, "transform", StyleSheetTransform);
  DefineClass(in, field, "StyleSheet", StyleSheetCtor, sheet);
}

}  // namespace swf::globals
