// Key: the keyboard's state and key listeners (onKeyDown, onKeyUp).
#include "swf/avm1/globals/Globals.h"

namespace swf::globals {

namespace {

avm1::Runtime& Rt(Interpreter& in) { return in.GetStage().Script(); }

Value IsDown(Interpreter& in, const Value&, Args& a) {
  int code = avm1::ToInt32(in.Num(Arg(a, 0)));
  return Value::Bool(code >= 0 && code < 256 && Rt(in).keyDown[code]);
}
Value IsToggled(Interpreter& in, const Value&, Args& a) {
  int code = avm1::ToInt32(in.Num(Arg(a, 0)));
  avm1::Runtime& rt = Rt(in);
  return Value::Bool(code == 20 ? rt.capsLock : code == 144 ? rt.numLock : code == 145 ? rt.scrollLock : false);
}
Value GetCode(Interpreter& in, const Value&, Args&) { return Value::Num(Rt(in).lastKey); }
Value GetAscii(Interpreter& in, const Value&, Args&) { return Value::Num(Rt(in).lastAscii); }
// Whether other movies may read the last key: the saver plays one movie alone.
Value IsAccessible(Interpreter&, const Value&, Args&) { return Value::Bool(true); }

}  // namespace

void InstallKey(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* key = in.NewObject(in.GetStage().Script().protos.object);
  Define(in, g, "Key", Value::Obj(key));
  InitializeBroadcaster(in, key);
  Method(in, key, "isDown", IsDown);
  Method(in, key, "isToggled", IsToggled);
  Method(in, key, "getCode", GetCode);
  Method(in, key, "getAscii", GetAscii);
  Method(in, key, "isAccessible", IsAccessible);
  const std::pair<const char*, int> codes[] = {
      {"BACKSPACE", 8}, {"TAB", 9},     {"ENTER", 13},  {"SHIFT", 16},     {"CONTROL", 17}, {"ALT", 18},
      {"CAPSLOCK", 20}, {"ESCAPE", 27}, {"SPACE", 32},  {"PGUP", 33},      {"PGDN", 34},    {"END", 35},
      {"HOME", 36},     {"LEFT", 37},   {"UP", 38},     {"RIGHT", 39},     {"DOWN", 40},    {"INSERT", 45},
      {"DELETEKEY", 46}};
  for (auto [n, c] : codes) Define(in, key, n, Value::Num(c));
}

}  // namespace swf::globals
