// Sound: attachSound, start, stop, volume, pan and transform of a clip's
// sounds (or the whole movie's, without a target), onSoundComplete.
// `duration` is set when a sound is attached; the stage keeps `position`
// of a playing sound current each frame.
#include <algorithm>
#include <cmath>

#include "swf/audio/Mixer.h"
#include "swf/avm1/globals/Globals.h"
#include "swf/display/Stage.h"

namespace swf::globals {

namespace {

// The object's own state, in properties scripts do not enumerate.
constexpr const char* kGroup = "$sound.group";  // clip serial whose sounds it controls, 0: all
constexpr const char* kId = "$sound.id";        // attached sound character
constexpr const char* kToken = "$sound.token";  // its playing voice

double Hidden(Interpreter& in, const Value& self, const char* name) {
  if (self.kind != Kind::Object) return 0;
  avm1::Property* p = self.obj->Find(in.Key(name));
  return p && p->value.kind == Kind::Number ? p->value.num : 0;
}

audio::Mixer* MixerOf(Interpreter& in) { return in.GetStage().GetMixer(); }

std::uint64_t Group(Interpreter& in, const Value& self) {
  return static_cast<std::uint64_t>(Hidden(in, self, kGroup));
}

const SoundDef* Attached(Interpreter& in, const Value& self) {
  double id = Hidden(in, self, kId);
  const Character* c = id > 0 ? in.GetStage().GetMovie().Find(static_cast<std::uint16_t>(id)) : nullptr;
  return c && c->kind == Character::Kind::Sound ? c->sound.get() : nullptr;
}

Value SoundCtor(Interpreter& in, const Value& self, Args& a) {
  if (!in.Constructing() || self.kind != Kind::Object) return Value::Undef();
  Clip* target = nullptr;
  Value t = Arg(a, 0);
  if (t.kind == Kind::Clip) target = in.ClipOf(t);
  else if (t.kind == Kind::String) target = in.GetStage().ResolveTarget(&in.GetStage().Root(), in.Str(t));
  Define(in, self.obj, kGroup, Value::Num(target ? static_cast<double>(target->serial) : 0));
  return self;
}

Value AttachSound(Interpreter& in, const Value& self, Args& a) {
  if (self.kind != Kind::Object) return Value::Undef();
  const Character* c = in.GetStage().GetMovie().FindExport(in.Str(Arg(a, 0)));
  if (!c || c->kind != Character::Kind::Sound) return Value::Undef();
  Define(in, self.obj, kId, Value::Num(c->sound->id));
  self.obj->Set(in.Key("duration"), "duration", Value::Num(std::floor(c->sound->DurationMs())));
  self.obj->Set(in.Key("position"), "position", Value::Num(0));
  return Value::Undef();
}

Value Start(Interpreter& in, const Value& self, Args& a) {
  audio::Mixer* m = MixerOf(in);
  const SoundDef* s = Attached(in, self);
  if (!m || !s) return Value::Undef();
  Stage& st = in.GetStage();
  const Character* c = st.GetMovie().Find(s->id);
  if (!c->sound->format.Playable()) {
    st.ReportSkippedCodec();
    return Value::Undef();
  }
  double offset = a.size() > 0 ? in.Num(a[0]) : 0;
  double loops = a.size() > 1 ? in.Num(a[1]) : 1;
  audio::EventStart e;
  e.sound = c->sound;
  e.info.loops = static_cast<std::uint16_t>(std::isfinite(loops) ? std::clamp(loops, 1.0, 65535.0) : 1);
  e.offsetMs = std::isfinite(offset) && offset > 0 ? offset * 1000 : 0;
  e.group = Group(in, self);
  e.token = st.nextSoundToken++;
  auto r = m->StartEvent(e);
  if (r == audio::Mixer::Start::Full) st.ReportLimit(Limit::Voices);
  if (r != audio::Mixer::Start::Playing) return Value::Undef();
  m->StopToken(static_cast<std::uint64_t>(Hidden(in, self, kToken)));  // one voice per object
  st.soundCallbacks.erase(static_cast<std::uint64_t>(Hidden(in, self, kToken)));
  Define(in, self.obj, kToken, Value::Num(static_cast<double>(e.token)));
  st.soundCallbacks[e.token] = self;
  return Value::Undef();
}

Value Stop(Interpreter& in, const Value& self, Args& a) {
  audio::Mixer* m = MixerOf(in);
  if (!m) return Value::Undef();
  if (!a.empty()) {
    const Character* c = in.GetStage().GetMovie().FindExport(in.Str(a[0]));
    if (c && c->kind == Character::Kind::Sound) m->StopSound(c->sound.get());
  } else if (!Group(in, self)) {
    in.GetStage().StopAllSounds();
  } else {
    m->StopToken(static_cast<std::uint64_t>(Hidden(in, self, kToken)));
  }
  return Value::Undef();
}

audio::Transform GetT(Interpreter& in, const Value& self) {
  audio::Mixer* m = MixerOf(in);
  return m ? m->GetTransform(Group(in, self)) : audio::Transform{};
}
void SetT(Interpreter& in, const Value& self, const audio::Transform& t) {
  if (audio::Mixer* m = MixerOf(in)) m->SetTransform(Group(in, self), t);
}
double NumArg(Interpreter& in, const Args& a, std::size_t i, double dflt) {
  double v = i < a.size() ? in.Num(a[i]) : dflt;
  return std::isfinite(v) ? v : dflt;
}

Value SetVolume(Interpreter& in, const Value& self, Args& a) {
  audio::Transform t = GetT(in, self);
  t.volume = NumArg(in, a, 0, t.volume);
  SetT(in, self, t);
  return Value::Undef();
}
Value GetVolume(Interpreter& in, const Value& self, Args&) { return Value::Num(GetT(in, self).volume); }

Value SetPan(Interpreter& in, const Value& self, Args& a) {
  double pan = std::clamp(NumArg(in, a, 0, 0), -100.0, 100.0);
  audio::Transform t = GetT(in, self);
  t.ll = pan > 0 ? 100 - pan : 100;
  t.rr = pan < 0 ? 100 + pan : 100;
  t.lr = t.rl = 0;
  SetT(in, self, t);
  return Value::Undef();
}
Value GetPan(Interpreter& in, const Value& self, Args&) {
  audio::Transform t = GetT(in, self);
  return Value::Num(t.ll < 100 ? 100 - t.ll : t.rr - 100);
}

Value SetTransform(Interpreter& in, const Value& self, Args& a) {
  Value o = Arg(a, 0);
  if (o.kind != Kind::Object) return Value::Undef();
  audio::Transform t = GetT(in, self);
  auto field = [&](const char* n, double& f) {
    Value v = in.GetMember(o, n);
    if (v.kind != Kind::Undefined) {
      double d = in.Num(v);
      if (std::isfinite(d)) f = d;
    }
  };
  field("ll", t.ll);
  field("lr", t.lr);
  field("rr", t.rr);
  field("rl", t.rl);
  SetT(in, self, t);
  return Value::Undef();
}
Value GetTransform(Interpreter& in, const Value& self, Args&) {
  audio::Transform t = GetT(in, self);
  Object* o = in.NewObject(in.GetStage().Script().protos.object);
  for (auto [n, v] : {std::pair{"ll", t.ll}, {"lr", t.lr}, {"rr", t.rr}, {"rl", t.rl}})
    o->Set(in.Key(n), n, Value::Num(v));
  return Value::Obj(o);
}

}  // namespace

void InstallSound(Interpreter& in) {
  Object* g = in.GetStage().Script().global;
  Object* proto = in.NewObject(in.GetStage().Script().protos.object);
  Method(in, proto, "attachSound", AttachSound);
  Method(in, proto, "start", Start);
  Method(in, proto, "stop", Stop);
  Method(in, proto, "setVolume", SetVolume);
  Method(in, proto, "getVolume", GetVolume);
  Method(in, proto, "setPan", SetPan);
  Method(in, proto, "getPan", GetPan);
  Method(in, proto, "setTransform", SetTransform);
  Method(in, proto, "getTransform", GetTransform);
  DefineClass(in, g, "Sound", SoundCtor, proto);
}

}  // namespace swf::globals
