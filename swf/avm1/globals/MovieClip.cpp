// MovieClip methods: timeline control, clips made and removed by script, depths.
#include <cmath>

#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

Clip* SelfClip(Interpreter& in, const Value& self) { return self.kind == Kind::Clip ? in.ClipOf(self) : nullptr; }
Value ClipPlay(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().SetPlaying(*c, true);
  return Value::Undef();
}
Value ClipStop(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().SetPlaying(*c, false);
  return Value::Undef();
}
Value ClipGotoAndPlay(Interpreter& in, const Value& self, Args& a) {
  if (Clip* c = SelfClip(in, self)) in.GotoValue(c, Arg(a, 0), true, 0);
  return Value::Undef();
}
Value ClipGotoAndStop(Interpreter& in, const Value& self, Args& a) {
  if (Clip* c = SelfClip(in, self)) in.GotoValue(c, Arg(a, 0), false, 0);
  return Value::Undef();
}
Value ClipNextFrame(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().Goto(*c, c->currentFrame + 1, false);
  return Value::Undef();
}
Value ClipPrevFrame(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().Goto(*c, c->currentFrame - 1, false);
  return Value::Undef();
}

Value ClipGetUrl(Interpreter& in, const Value& self, Args& a) {
  if (!SelfClip(in, self) || a.empty()) return Value::Undef();
  in.GetUrl(in.Str(a[0]), a.size() > 1 && a[1].kind != Kind::Undefined ? in.Str(a[1]) : std::string());
  return Value::Undef();
}

Value ClipCreateEmpty(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.size() < 2) return Value::Undef();
  std::string name = in.Str(a[0]);
  double depth = in.Num(a[1]);
  Clip* k = in.GetStage().CreateClip(*c, nullptr, 0, name, avm1::ToInt32(depth), nullptr);
  return in.StartNewClip(k, Value::Undef());
}
Value ClipCreateTextField(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.size() < 6) return Value::Undef();
  std::string name = in.Str(a[0]);
  double depth = in.Num(a[1]);
  if (!std::isfinite(depth)) return Value::Undef();
  Clip* k = in.GetStage().CreateTextField(*c, name, avm1::ToInt32(depth), in.Num(a[2]) * 20, in.Num(a[3]) * 20,
                                          in.Num(a[4]) * 20, in.Num(a[5]) * 20);
  if (!k || in.GetStage().GetMovie().header.version < 8) return Value::Undef();
  return in.MakeClip(*k);
}
Value ClipAttachMovie(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.size() < 3) return Value::Undef();
  std::string id = in.Str(a[0]), name = in.Str(a[1]);
  double depth = in.Num(a[2]);
  Stage& s = in.GetStage();
  const Character* ch = s.GetMovie().FindExport(id);
  if (!ch || ch->kind != Character::Kind::Sprite) return Value::Undef();
  Clip* k = s.CreateClip(*c, ch, ch->sprite->id, name, avm1::ToInt32(depth), nullptr);
  return in.StartNewClip(k, Arg(a, 3));
}
Value ClipDuplicate(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.size() < 2) return Value::Undef();
  std::string name = in.Str(a[0]);
  double depth = in.Num(a[1]);
  return in.DuplicateClip(c, name, depth, Arg(a, 2));
}
Value ClipRemove(Interpreter& in, const Value& self, Args&) {
  if (Clip* c = SelfClip(in, self)) in.GetStage().RemoveClip(*c);
  return Value::Undef();
}
Value ClipGetDepth(Interpreter& in, const Value& self, Args&) {
  Clip* c = SelfClip(in, self);
  return c ? Value::Num(in.GetStage().DepthOf(*c)) : Value::Undef();
}
Value ClipNextHighestDepth(Interpreter& in, const Value& self, Args&) {
  Clip* c = SelfClip(in, self);
  if (!c) return Value::Undef();
  int next = 0;
  if (!c->displayList.empty())
    next = std::max(next, c->displayList.rbegin()->first - Stage::kDepthOffset + 1);
  return Value::Num(next);
}
Value ClipInstanceAtDepth(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || a.empty()) return Value::Undef();
  double d = in.Num(a[0]);
  if (!std::isfinite(d)) return Value::Undef();
  auto it = c->displayList.find(avm1::ToInt32(d) + Stage::kDepthOffset);
  if (it == c->displayList.end()) return Value::Undef();
  // Objects scripts cannot address (shapes) answer with their clip.
  return in.MakeClip(it->second.clip ? *it->second.clip : *c);
}
Value ClipSwapDepths(Interpreter& in, const Value& self, Args& a) {
  Clip* c = SelfClip(in, self);
  if (!c || !c->parent || a.empty()) return Value::Undef();
  const Value& t = a[0];
  if (t.kind == Kind::Undefined) return Value::Undef();
  Stage& s = in.GetStage();
  Clip* other = t.kind == Kind::Clip ? in.ClipOf(t)
                : t.kind == Kind::String ? s.ResolveTarget(c, t.str()) : nullptr;
  if (t.kind == Kind::Clip || other) {
    // Only a sibling trades places.
    if (other && other != c && other->parent == c->parent) s.MoveClip(*c, s.DepthOf(*other));
    return Value::Undef();
  }
  double d = in.Num(t);
  int depth = std::isfinite(d) ? avm1::ToInt32(d) : 0;
  s.MoveClip(*c, depth);
  return Value::Undef();
}

// Object.registerClass(name, ctor): clips of the symbol exported as name
// are made with ctor's prototype and constructor; null forgets the class.
Value RegisterClass(Interpreter& in, const Value&, Args& a) {
  if (a.size() < 2) return in.Boolean(false);
  std::string name = ToLower(in.Str(a[0]));
  auto& classes = in.GetStage().registeredClasses;
  if (a[1].kind == Kind::Object && a[1].obj->IsFunction()) {
    in.GetStage().Script().ChargeHeap(avm1::Runtime::kEntryCost + name.size());
    classes[name] = a[1];
    return in.Boolean(true);
  }
  if (a[1].kind == Kind::Null) {
    classes.erase(name);
    return in.Boolean(true);
  }
  return in.Boolean(false);
}

}  // namespace

void InstallMovieClip(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  avm1::Protos& p = in.GetStage().Script().protos;
  p.movieClip = in.NewObject(p.object);
  Method(in, p.movieClip, "play", ClipPlay);
  Method(in, p.movieClip, "stop", ClipStop);
  Method(in, p.movieClip, "gotoAndPlay", ClipGotoAndPlay);
  Method(in, p.movieClip, "gotoAndStop", ClipGotoAndStop);
  Method(in, p.movieClip, "nextFrame", ClipNextFrame);
  Method(in, p.movieClip, "prevFrame", ClipPrevFrame);
  Method(in, p.movieClip, "createEmptyMovieClip", ClipCreateEmpty);
  Method(in, p.movieClip, "attachMovie", ClipAttachMovie);
  Method(in, p.movieClip, "createTextField", ClipCreateTextField);
  Method(in, p.movieClip, "duplicateMovieClip", ClipDuplicate);
  Method(in, p.movieClip, "removeMovieClip", ClipRemove);
  Method(in, p.movieClip, "getDepth", ClipGetDepth);
  Method(in, p.movieClip, "getNextHighestDepth", ClipNextHighestDepth);
  Method(in, p.movieClip, "getInstanceAtDepth", ClipInstanceAtDepth);
  Method(in, p.movieClip, "swapDepths", ClipSwapDepths);
  InstallMovieClipDrawing(in, p.movieClip);
  InstallMovieClipGeometry(in, p.movieClip);
  Method(in, p.movieClip, "getURL", ClipGetUrl);
  DefineClass(in, g, "MovieClip", ObjectCtor, p.movieClip);
  if (Value object = in.GetMember(Value::Obj(g), "Object"); object.kind == Kind::Object)
    Method(in, object.obj, "registerClass", RegisterClass);
}

}  // namespace swf::globals
