// Text field instances: their text as scripts see it (the text and
// htmlText members, or the variable a field shows) and their layout.
#include "swf/display/Stage.h"
#include "swf/display/TextField.h"

namespace swf {

namespace {

std::string Key(const Stage& s, const char* name) {
  return s.GetMovie().header.version >= 7 ? std::string(name) : ToLower(name);
}

std::string Str(const Stage& s, const avm1::Value& v) { return avm1::ToString(v, s.GetMovie().header.version); }

}  // namespace

void Stage::StartTextField(Clip& c) {
  const EditText& e = *c.holder->character->editText;
  c.field = std::make_unique<TextFieldState>();
  c.field->def = &e;
  // A field's text starts as written; its first layout happens in UpdateTextFields.
  auto spans = e.html ? HtmlSpans(e.initialText, FieldFormat(e)) : PlainSpans(e.initialText, FieldFormat(e));
  c.vars[Key(*this, "text")] = avm1::Value::Str(SpansText(spans));
  c.vars[Key(*this, "htmlText")] = avm1::Value::Str(e.initialText);
  TextLayouter layouter(*movie_, deviceFonts_.get());
  c.field->layout = layouter.Layout(e, spans);
  c.field->text = SpansText(spans);
  c.field->html = e.initialText;
}

void Stage::UpdateTextFields() {
  const std::string textKey = Key(*this, "text"), htmlKey = Key(*this, "htmlText");
  for (auto& [serial, c] : clips_) {
    if (!c->field) continue;
    TextFieldState& f = *c->field;
    const EditText& e = *f.def;
    std::string source;
    bool html = false, changed = false;
    if (!e.variable.empty() && c->parent) {
      // "path:name" or "path.name" names a variable of another clip.
      std::string path, name = e.variable;
      std::size_t cut = name.find_last_of(":.");
      if (cut != std::string::npos) {
        path = name.substr(0, cut);
        name = name.substr(cut + 1);
      }
      Clip* owner = path.empty() ? c->parent : ResolveTarget(c->parent, path);
      std::string key = movie_->header.version >= 7 ? name : ToLower(name);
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
    if (!changed) {
      auto h = c->vars.find(htmlKey);
      auto t = c->vars.find(textKey);
      std::string hv = h != c->vars.end() ? Str(*this, h->second) : f.html;
      std::string tv = t != c->vars.end() ? Str(*this, t->second) : f.text;
      if (hv != f.html && e.html) {
        source = hv;
        html = true;
        changed = true;
      } else if (tv != f.text) {
        source = tv;
        changed = true;
      }
    }
    if (!changed) continue;
    if (!SpendWork(1 + source.size() / 1024)) return;
    auto spans = html ? HtmlSpans(source, FieldFormat(e)) : PlainSpans(source, FieldFormat(e));
    TextLayouter layouter(*movie_, deviceFonts_.get());
    f.layout = layouter.Layout(e, spans);
    f.text = SpansText(spans);
    f.html = html ? source : f.text;
    c->vars[textKey] = avm1::Value::Str(f.text);
    c->vars[htmlKey] = avm1::Value::Str(f.html);
    if (c->holder) c->holder->Touch();  // its box is redrawn
    changed_ = true;
  }
}

}  // namespace swf
