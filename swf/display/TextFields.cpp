// Text field instances: their text as scripts see it (the text and
// htmlText members, or the variable a field shows) and their layout.
#include <algorithm>
#include <cmath>

#include "swf/display/Stage.h"
#include "swf/display/TextField.h"
#include "swf/format/Text.h"

namespace swf {

namespace {

std::string Key(const Stage& s, const char* name) {
  return s.GetMovie().header.version >= 7 ? std::string(name) : ToLower(name);
}

std::string Str(const Stage& s, const avm1::Value& v) { return avm1::ToString(v, s.GetMovie().header.version); }

double ColorNumber(Rgba c) { return (c.r << 16) | (c.g << 8) | c.b; }

// The frame and fill members as scripts left them; true when one changed.
bool ReadLook(const Stage& s, Clip& c) {
  TextFieldState& f = *c.field;
  const int v = s.GetMovie().header.version;
  bool changed = false;
  auto flag = [&](const char* name, bool& out) {
    auto it = c.vars.find(Key(s, name));
    if (it == c.vars.end()) return;
    bool b = avm1::ToBool(it->second, v);
    changed = changed || b != out;
    out = b;
  };
  auto color = [&](const char* name, Rgba& out) {
    auto it = c.vars.find(Key(s, name));
    if (it == c.vars.end()) return;
    double n = avm1::ToNumber(it->second, v);
    if (!std::isfinite(n)) n = 0;
    auto x = static_cast<std::uint32_t>(static_cast<std::int64_t>(n));
    Rgba col{static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x), 255};
    changed = changed || !(col == out);
    out = col;
  };
  // Flags the layout depends on.
  EditText& d = *f.own;
  bool layoutFlags[] = {d.multiline, d.wordWrap, d.useOutlines, d.password};
  flag("multiline", d.multiline);
  flag("wordWrap", d.wordWrap);
  flag("embedFonts", d.useOutlines);
  flag("password", d.password);
  flag("html", d.html);
  if (layoutFlags[0] != d.multiline || layoutFlags[1] != d.wordWrap || layoutFlags[2] != d.useOutlines ||
      layoutFlags[3] != d.password)
    f.dirty = true;
  if (auto it = c.vars.find(Key(s, "type")); it != c.vars.end())
    d.readOnly = avm1::ToString(it->second, v) != "input";
  flag("border", f.border);
  flag("background", f.background);
  color("borderColor", f.borderColor);
  color("backgroundColor", f.backgroundColor);
  return changed;
}

const avm1::Property* FindProp(avm1::Object* o, const std::string& name) {
  for (const avm1::Property& p : o->props)
    if (ToLower(p.name) == ToLower(name)) return &p;
  return nullptr;
}

// The rules of the style sheet a script gave the field (its styleSheet
// member); false when it has none.
bool FieldStyles(const Stage& s, const Clip& c, StyleRules& out) {
  auto it = c.vars.find(Key(s, "styleSheet"));
  if (it == c.vars.end() || it->second.kind != avm1::Value::Kind::Object || !it->second.obj) return false;
  const avm1::Property* styles = FindProp(it->second.obj, "_styles");
  if (!styles || styles->value.kind != avm1::Value::Kind::Object || !styles->value.obj) return false;
  const int v = s.GetMovie().header.version;
  for (const avm1::Property& rule : styles->value.obj->props) {
    if (rule.value.kind != avm1::Value::Kind::Object || !rule.value.obj) continue;
    std::vector<std::pair<std::string, std::string>> props;
    for (const avm1::Property& p : rule.value.obj->props)
      if (!p.getter) props.emplace_back(p.name, avm1::ToString(p.value, v));
    out[ToLower(rule.name)] = MakeStyleRule(props);
  }
  return true;
}

bool HasSheet(const Stage& s, const Clip& c) {
  auto it = c.vars.find(Key(s, "styleSheet"));
  return it != c.vars.end() && it->second.kind == avm1::Value::Kind::Object;
}

// The face of runs without one of their own: the field's font.
std::string FieldFace(const Movie& m, const EditText& e) {
  if (e.fontId)
    if (const Font* f = m.FindFont(*e.fontId); f && !f->name.empty()) return f->name;
  return e.fontClass.empty() ? "Times New Roman" : e.fontClass;
}

}  // namespace

void Stage::RefreshFieldHtml(Clip& c) {
  TextFieldState& f = *c.field;
  const bool sheet = HasSheet(*this, c);
  if (sheet && f.fromHtml) f.html = f.source;
  else if (sheet || f.def->html) f.html = SpansHtml(f.spans, f.format, FieldFace(*movie_, *f.def));
  else f.html = f.text;
  c.vars[Key(*this, "htmlText")] = avm1::Value::Str(f.html);
}

// The clip holding a field's variable ("path:name" or "path.name" names
// one of another clip), and the variable's key there.
static Clip* BoundOwner(Stage& s, Clip& c, std::string& key) {
  std::string path, name = c.field->def->variable;
  std::size_t cut = name.find_last_of(":.");
  if (cut != std::string::npos) {
    path = name.substr(0, cut);
    name = name.substr(cut + 1);
  }
  key = s.GetMovie().header.version >= 7 ? name : ToLower(name);
  return path.empty() ? c.parent : s.ResolveTarget(c.parent, path);
}

void Stage::SetFieldText(Clip& c, const std::string& utf8) {
  TextFieldState& f = *c.field;
  const EditText& e = *f.def;
  if (!e.variable.empty() && c.parent) {
    std::string key;
    if (Clip* owner = BoundOwner(*this, c, key)) {
      owner->vars[key] = avm1::Value::Str(utf8);
      f.bound = utf8;
      f.hasBound = true;
    }
  }
  f.spans = PlainSpans(utf8, f.format);
  LayOutField(c);
  f.text = SpansText(f.spans);
  f.fromHtml = false;
  c.vars[Key(*this, "text")] = avm1::Value::Str(f.text);
  RefreshFieldHtml(c);
  if (c.holder) c.holder->Touch();
  changed_ = true;
}

void Stage::StartTextField(Clip& c) {
  const EditText& e = *c.holder->character->editText;
  c.field = std::make_unique<TextFieldState>();
  c.field->own = std::make_shared<EditText>(e);
  c.field->def = c.field->own.get();
  c.field->format = FieldFormat(e);
  c.vars[Key(*this, "multiline")] = avm1::Value::Bool(e.multiline);
  c.vars[Key(*this, "wordWrap")] = avm1::Value::Bool(e.wordWrap);
  c.vars[Key(*this, "embedFonts")] = avm1::Value::Bool(e.useOutlines);
  c.vars[Key(*this, "password")] = avm1::Value::Bool(e.password);
  c.vars[Key(*this, "type")] = avm1::Value::Str(e.readOnly ? "dynamic" : "input");
  c.field->border = c.field->background = e.border;
  c.vars[Key(*this, "border")] = avm1::Value::Bool(e.border);
  c.vars[Key(*this, "background")] = avm1::Value::Bool(e.border);
  c.vars[Key(*this, "borderColor")] = avm1::Value::Num(ColorNumber(c.field->borderColor));
  c.vars[Key(*this, "backgroundColor")] = avm1::Value::Num(ColorNumber(c.field->backgroundColor));
  // A field's text starts as written; its first layout happens in UpdateTextFields.
  c.field->autoSize = e.autoSize ? 1 : 0;
  c.field->spans = e.html ? HtmlSpans(e.initialText, c.field->format) : PlainSpans(e.initialText, c.field->format);
  c.vars[Key(*this, "html")] = avm1::Value::Bool(e.html);
  c.vars[Key(*this, "text")] = avm1::Value::Str(SpansText(c.field->spans));
  LayOutField(c);
  c.field->text = SpansText(c.field->spans);
  c.field->fromHtml = e.html;
  c.field->source = e.initialText;
  RefreshFieldHtml(c);
}

Clip* Stage::CreateTextField(Clip& parent, const std::string& name, int depth, double x, double y, double w,
                             double h) {
  if (depth < kMinDepth || depth > kMaxDepth) return nullptr;
  if (parent.level >= kMaxNesting) {
    ReportLimit(Limit::Nesting);
    return nullptr;
  }
  if (scriptCharacters_.size() >= kMaxObjects || !SpendWork(1)) {
    ReportLimit(Limit::DisplayObjects);
    return nullptr;
  }
  auto pin = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e8, 1e8) : 0.0; };
  auto def = std::make_shared<EditText>();
  // A new field: one line of black 12-point device text, no frame.
  // A negative width or height reaches left of or above (x, y).
  const auto bw = static_cast<std::int32_t>(pin(w)), bh = static_cast<std::int32_t>(pin(h));
  def->bounds = {std::min(0, bw), std::max(0, bw), std::min(0, bh), std::max(0, bh)};
  def->readOnly = true;
  def->fontClass = "Times New Roman";
  def->height = 240;
  auto ch = std::make_unique<Character>();
  ch->kind = Character::Kind::EditText;
  ch->tagCode = tag::DefineEditText;
  ch->editText = def;
  const Character* made = ch.get();
  scriptCharacters_.push_back(std::move(ch));
  DisplayObject* slot = ScriptSlot(parent, depth);
  if (!slot) return nullptr;
  DisplayObject& obj = *slot;
  obj.name = name;
  obj.placeFrame = parent.currentFrame;
  obj.characterId = 0;
  obj.character = made;
  obj.matrix.tx = pin(x);
  obj.matrix.ty = pin(y);
  obj.clip = std::make_unique<Clip>(*this, NoFrames(), &parent, parent.level + 1);
  obj.clip->holder = &obj;
  StartTextField(*obj.clip);
  changed_ = true;
  return obj.clip.get();
}

void Stage::LayOutField(Clip& c) {
  TextFieldState& f = *c.field;
  f.dirty = false;
  TextLayouter layouter(*movie_, deviceFonts_.get());
  f.layout = layouter.Layout(*f.def, f.spans);
  if (!f.autoSize) return;
  // The box takes the text's height (and its width when lines do not wrap)
  // plus the gutters, keeping the edge or centre autoSize names in place.
  const double gutters = 80;
  Rect& b = f.own->bounds;
  const Rect was = b;
  auto pin = [](double v) { return static_cast<std::int32_t>(std::clamp(std::round(v), -1e8, 1e8)); };
  b.yMax = pin(b.yMin + f.layout.textHeight + gutters);
  if (!f.def->wordWrap) {
    const double w = std::ceil(f.layout.textWidth) + gutters;
    const double left = static_cast<double>(b.xMin), right = static_cast<double>(b.xMax);
    if (f.autoSize == 1) b.xMax = pin(left + w);
    else if (f.autoSize == 3) b.xMin = pin(right - w);
    else {
      b.xMin = pin((left + right - w) / 2);
      b.xMax = pin(b.xMin + w);
    }
  }
  if (b.xMin != was.xMin || b.xMax != was.xMax || b.yMax != was.yMax) {
    // Alignment within the box depends on its width.
    f.layout = layouter.Layout(*f.def, f.spans);
    if (c.holder) c.holder->Touch();
  }
}

void Stage::UpdateTextFields() {
  const std::string textKey = Key(*this, "text"), htmlKey = Key(*this, "htmlText");
  for (auto& [serial, c] : clips_) {
    if (!c->field) continue;
    TextFieldState& f = *c->field;
    const EditText& e = *f.def;
    const bool wasHtml = e.html;
    if (ReadLook(*this, *c)) {
      if (c->holder) c->holder->Touch();
      changed_ = true;
    }
    // The html flag decides how htmlText reads back.
    if (wasHtml != e.html) RefreshFieldHtml(*c);
    std::string source;
    bool html = false, changed = false;
    if (!e.variable.empty() && c->parent) {
      std::string key;
      Clip* owner = BoundOwner(*this, *c, key);
      auto it = owner ? owner->vars.find(key) : decltype(owner->vars.end()){};
      if (owner && it != owner->vars.end()) {
        std::string v = Str(*this, it->second);
        if (!f.hasBound || v != f.bound) {
          f.bound = v;
          f.hasBound = true;
          source = v;
          html = e.html;
          changed = true;
        }
      }
    }
    auto sheet = c->vars.find(Key(*this, "styleSheet"));
    const bool styled = sheet != c->vars.end() && sheet->second.kind == avm1::Value::Kind::Object;
    if (!changed) {
      auto h = c->vars.find(htmlKey);
      auto t = c->vars.find(textKey);
      std::string hv = h != c->vars.end() ? Str(*this, h->second) : f.html;
      std::string tv = t != c->vars.end() ? Str(*this, t->second) : f.text;
      // A field with a style sheet reads htmlText as HTML whatever its html flag.
      if (hv != f.html && (e.html || styled)) {
        source = hv;
        html = true;
        changed = true;
      } else if (tv != f.text) {
        // With a style sheet, text a script sets is HTML as well.
        source = tv;
        html = styled;
        changed = true;
      } else if (hv != f.html) {
        // A field that is not an HTML one takes htmlText as its text.
        source = hv;
        changed = true;
      }
    }
    if (!changed && f.restyle && styled && f.fromHtml) {
      // A sheet given to a field restyles the HTML it shows.
      source = f.source;
      html = changed = true;
    }
    f.restyle = false;
    if (!changed && f.dirty) {
      // Flags or formats changed, not the text: the same runs laid out again.
      if (!SpendWork(1 + f.text.size() / 1024)) return;
      LayOutField(*c);
      RefreshFieldHtml(*c);
      if (c->holder) c->holder->Touch();
      changed_ = true;
      continue;
    }
    if (!changed) continue;
    if (!SpendWork(1 + source.size() / 1024)) return;
    StyleRules styles;
    const bool hasRules = html && FieldStyles(*this, *c, styles);
    f.spans = html ? HtmlSpans(source, f.format, hasRules ? &styles : nullptr) : PlainSpans(source, f.format);
    // A one-line field keeps no paragraph breaks from HTML a script gives it.
    if (html && !e.multiline) {
      for (TextSpan& span : f.spans) span.text.erase(std::remove(span.text.begin(), span.text.end(), U'\n'), span.text.end());
      f.spans.erase(std::remove_if(f.spans.begin(), f.spans.end(), [](const TextSpan& x) { return x.text.empty(); }),
                    f.spans.end());
    }
    LayOutField(*c);
    f.text = SpansText(f.spans);
    f.fromHtml = html;
    if (html) f.source = source;
    c->vars[textKey] = avm1::Value::Str(f.text);
    RefreshFieldHtml(*c);
    if (c->holder) c->holder->Touch();  // its box is redrawn
    changed_ = true;
  }
}

}  // namespace swf
