// Mouse: pointer listeners (onMouseDown, onMouseUp, onMouseMove,
// onMouseWheel), hide and show.
#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

// Both answer whether the pointer was shown before: 1 or 0. The saver's
// host decides whether the pointer shows at all; the movie's wish is kept.
Value Show(Interpreter& in, const Value& self, Args&) {
  if (self.kind != Kind::Object) return Value::Undef();
  Value before = in.GetMember(self, "_hidden");
  Define(in, self.obj, "_hidden", Value::Bool(false));
  return Value::Num(in.Bool(before) ? 0 : 1);
}
Value Hide(Interpreter& in, const Value& self, Args&) {
  if (self.kind != Kind::Object) return Value::Undef();
  Value before = in.GetMember(self, "_hidden");
  Define(in, self.obj, "_hidden", Value::Bool(true));
  return Value::Num(in.Bool(before) ? 0 : 1);
}

}  // namespace

void InstallMouse(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* mouse = in.NewObject(in.GetStage().Script().protos.object);
  Define(in, g, "Mouse", Value::Obj(mouse));
  InitializeBroadcaster(in, mouse);
  Method(in, mouse, "show", Show);
  Method(in, mouse, "hide", Hide);
}

}  // namespace swf::globals
