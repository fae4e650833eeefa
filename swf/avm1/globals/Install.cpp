// Creates _global and the built-in classes.
#include "swf/avm1/globals/Globals.h"

namespace swf {

namespace globals {

void Define(Interpreter& in, Object* o, const std::string& name, Value v) {
  o->Set(in.Key(name), name, std::move(v), avm1::kDontEnum);
}

void Method(Interpreter& in, Object* o, const std::string& name, avm1::NativeFn f) {
  Define(in, o, name, Value::Obj(in.NewFunction(f)));
}

Object* DefineClass(Interpreter& in, Object* global, const char* name, avm1::NativeFn ctor, Object* proto) {
  Object* f = in.NewFunction(ctor, proto);
  Define(in, global, name, Value::Obj(f));
  return f;
}

}  // namespace globals

void InstallBuiltins(Interpreter& in) {
  avm1::Runtime& rt = in.GetStage().Script();
  rt.protos.object = in.NewObject(nullptr);
  rt.protos.function = in.NewObject(rt.protos.object);
  rt.global = in.NewObject(nullptr);  // _global inherits nothing
  globals::InstallObject(in);
  globals::InstallFunction(in);
  globals::InstallArray(in);
  globals::InstallString(in);
  globals::InstallNumber(in);
  globals::InstallBoolean(in);
  globals::InstallMath(in);
  globals::InstallMovieClip(in);
  globals::InstallGlobal(in);
  globals::InstallSound(in);
  globals::InstallFilters(in);
  globals::InstallBitmapData(in);
  globals::InstallSelection(in);
  globals::InstallTextField(in);
  globals::InstallGeom(in);
  globals::InstallColor(in);
  globals::InstallDate(in);
  globals::InstallAsBroadcaster(in);
  globals::InstallKey(in);
  globals::InstallMouse(in);
  globals::InstallStage(in);
  globals::InstallSystem(in);
  globals::InstallSharedObject(in);
  globals::InstallXml(in);
  globals::InstallLoadVars(in);
}

}  // namespace swf
