// Selection: which input text field has the keyboard focus.
#include <algorithm>
#include <cmath>

#include "swf/avm1/globals/Globals.h"
#include "swf/display/Clip.h"
#include "swf/display/TextField.h"
#include "swf/display/TextLayout.h"

namespace swf::globals {

namespace {

Value SelectionGetFocus(Interpreter& in, const Value&, Args&) {
  Stage& s = in.GetStage();
  Clip* f = s.FocusedField();
  return f ? Value::Str(s.TargetPath(*f)) : Value::Nul();
}

Value SelectionSetFocus(Interpreter& in, const Value&, Args& a) {
  Stage& s = in.GetStage();
  const Value& t = Arg(a, 0);
  if (t.kind == Value::Kind::Null || t.kind == Value::Kind::Undefined) return Value::Bool(s.SetFocus(nullptr));
  Clip* c = t.kind == Value::Kind::Clip ? in.ClipOf(t)
            : t.kind == Value::Kind::String ? s.ResolveTarget(&s.Root(), in.Str(t))
                                            : nullptr;
  return Value::Bool(c && s.SetFocus(c));
}

// Fields keep a caret and no selected span: the span's ends are the caret,
// -1 while no field has the focus.
Value SelectionCaret(Interpreter& in, const Value&, Args&) {
  Clip* f = in.GetStage().FocusedField();
  return Value::Num(f && f->field ? static_cast<double>(f->field->caret) : -1);
}
// setSelection(begin, end) puts the caret at the span's end, inside the text.
Value SelectionSetSelection(Interpreter& in, const Value&, Args& a) {
  Clip* f = in.GetStage().FocusedField();
  if (!f || !f->field || a.size() < 2) return Value::Undef();
  const double end = in.Num(a[1]);
  // The text as scripts last set it: the field takes it in after the script.
  const std::string text = in.Str(in.GetMember(in.MakeClip(*f), "text"));
  const double length = static_cast<double>(DecodeUtf8(text).size());
  f->field->caret = static_cast<std::size_t>(std::isnan(end) ? 0 : std::clamp(std::trunc(end), 0.0, length));
  if (f->holder) f->holder->Touch();
  in.GetStage().MarkChanged();
  return Value::Undef();
}

}  // namespace

void InstallSelection(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* sel = in.NewObject(in.GetStage().Script().protos.object);
  Define(in, g, "Selection", Value::Obj(sel));
  Method(in, sel, "getFocus", SelectionGetFocus);
  Method(in, sel, "setFocus", SelectionSetFocus);
  Method(in, sel, "getBeginIndex", SelectionCaret);
  Method(in, sel, "getEndIndex", SelectionCaret);
  Method(in, sel, "getCaretIndex", SelectionCaret);
  Method(in, sel, "setSelection", SelectionSetSelection);
}

}  // namespace swf::globals
