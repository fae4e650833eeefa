// System: the player's capabilities and the few settings movies touch.
#include <cmath>

#include "swf/avm1/globals/Globals.h"
#include "swf/format/Movie.h"

namespace swf::globals {

namespace {

// Every System method installed below that has no effect uses this, so scripts can call it and get
// undefined back.
Value Nothing(Interpreter&, const Value&, Args&) { return Value::Undef(); }

}  // namespace

void InstallSystem(Interpreter& in) {
  // The System, System.security and System.capabilities objects all inherit from the Object
  // prototype.
  Object* g = in.GetStage().Script().global;
  Object* obj = in.GetStage().Script().protos.object;
  Object* system = in.NewObject(obj);
  Define(in, g, "System", Value::Obj(system));
  Define(in, system, "useCodepage", Value::Bool(false));
  Method(in, system, "showSettings", Nothing);
  Method(in, system, "setClipboard", Nothing);
  Object* security = in.NewObject(obj);
  Define(in, system, "security", Value::Obj(security));
  Method(in, security, "allowDomain", Nothing);
  Method(in, security, "allowInsecureDomain", Nothing);
  Method(in, security, "loadPolicyFile", Nothing);

  Object* caps = in.NewObject(obj);
  Define(in, system, "capabilities", Value::Obj(caps));
  // The frame size is in twips (20 to a pixel), so a stage with xMin 0 and xMax 11000 reports
  // screenResolutionX as 550.
  const Rect& r = in.GetStage().GetMovie().header.frameSize;
  const std::pair<const char*, Value> values[] = {
      {"os", in.MakeStr("Windows")},
      {"playerType", in.MakeStr("StandAlone")},
      {"version", in.MakeStr(in.GetStage().Script().playerVersion)},
      {"language", in.MakeStr("en")},
      {"manufacturer", in.MakeStr("Glintrex Saver")},
      {"hasAudio", Value::Bool(true)},
      {"hasMP3", Value::Bool(true)},
      {"hasAudioEncoder", Value::Bool(false)},
      {"hasVideoEncoder", Value::Bool(false)},
      {"hasEmbeddedVideo", Value::Bool(false)},
      {"hasStreamingAudio", Value::Bool(true)},
      {"hasStreamingVideo", Value::Bool(false)},
      {"hasPrinting", Value::Bool(false)},
      {"hasScreenBroadcast", Value::Bool(false)},
      {"hasScreenPlayback", Value::Bool(false)},
      {"hasAccessibility", Value::Bool(false)},
      {"isDebugger", Value::Bool(false)},
      {"localFileReadDisable", Value::Bool(true)},
      {"avHardwareDisable", Value::Bool(true)},
      {"screenColor", in.MakeStr("color")},
      {"screenDPI", Value::Num(72)},
      {"pixelAspectRatio", Value::Num(1)},
      {"screenResolutionX", Value::Num(std::round((r.xMax - r.xMin) / 20.0))},
      {"screenResolutionY", Value::Num(std::round((r.yMax - r.yMin) / 20.0))}};
  // Each pair becomes a member of capabilities, in table order.
  for (const auto& [n, v] : values) Define(in, caps, n, v);
}

}  // namespace swf::globals
