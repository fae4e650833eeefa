// The stage's side of sound: StartSound tags, the timelines' stream sounds
// kept in step with the audio, and the script objects waiting for a sound's end.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "swf/audio/Mixer.h"
#include "swf/avm1/Interpreter.h"
#include "swf/display/Guarded.h"
#include "swf/display/Stage.h"

namespace swf {

namespace {
double Fps(const Movie& m) { return m.header.frameRate > 0 ? m.header.frameRate : 12; }
}  // namespace

void Stage::ReportSkippedCodec() {
  if (codecReported_) return;
  codecReported_ = true;
  if (cb_.trace) cb_.trace("[player] a sound in a format this player does not play (Nellymoser, Speex) stays silent");
}

std::vector<std::uint64_t> Stage::SoundAncestors(std::uint64_t serial) {
  std::vector<std::uint64_t> out;
  Clip* c = serial ? FindClip(serial) : nullptr;
  for (c = c ? c->parent : nullptr; c && out.size() < static_cast<std::size_t>(kMaxNesting) + 1; c = c->parent)
    out.push_back(c->serial);
  return out;
}

void Stage::StopAllSounds() {
  soundCallbacks.clear();
  if (mixer_) mixer_->StopAll();
}

void Stage::ButtonSound(Clip& b, std::uint8_t from, std::uint8_t to) {
  if (!mixer_ || !b.button) return;
  // Pointer states: 0 idle, 1 over, 2 down over, 3 down outside (shown as over).
  // Dragging out and back in while held changes no sound.
  int slot;
  if (to == 0) slot = 0;
  else if (from == 0 && to == 1) slot = 1;
  else if (to == 2 && from != 3) slot = 2;
  else if (from == 2 && to == 1) slot = 3;
  else return;
  const std::uint16_t id = b.button->sounds[static_cast<std::size_t>(slot)];
  const Character* ch = id ? movie_->Find(id) : nullptr;
  if (!ch || ch->kind != Character::Kind::Sound) return;
  const SoundInfo& info = b.button->soundInfo[static_cast<std::size_t>(slot)];
  if (info.stop) {
    mixer_->StopSound(ch->sound.get());
    return;
  }
  if (!ch->sound->format.Playable()) {
    ReportSkippedCodec();
    return;
  }
  audio::EventStart e;
  e.sound = ch->sound;
  e.info = info;
  e.group = b.serial;
  e.ancestors = SoundAncestors(b.serial);
  if (mixer_->StartEvent(e) == audio::Mixer::Start::Full) ReportLimit(Limit::Voices);
}

void Stage::StartFrameSounds(Clip& c, int frame) {
  if (!mixer_) return;
  for (const ControlTag& t : c.timeline.frames[frame - 1].tags) {
    if (t.kind != ControlTag::Kind::StartSound || !t.sound) continue;
    const StartSound& s = *t.sound;
    const Character* ch = s.className.empty() ? movie_->Find(s.id) : movie_->FindExport(s.className);
    if (!ch || ch->kind != Character::Kind::Sound) continue;
    if (s.info.stop) {
      mixer_->StopSound(ch->sound.get());
      continue;
    }
    if (!ch->sound->format.Playable()) {
      ReportSkippedCodec();
      continue;
    }
    audio::EventStart e;
    e.sound = ch->sound;
    e.info = s.info;
    e.group = c.serial;
    e.ancestors = SoundAncestors(c.serial);
    if (mixer_->StartEvent(e) == audio::Mixer::Start::Full) ReportLimit(Limit::Voices);
  }
  // The stream starts with the first block, and again after a jump that
  // leaves it more than half a second away from the timeline.
  if (!c.timeline.stream || !c.playing) return;
  const SoundStream& st = *c.timeline.stream;
  const int f0 = frame - 1;
  auto at = mixer_->StreamFrame(c.serial);
  const int tolerance = std::max(2, static_cast<int>(Fps(*movie_) / 2));
  if (at && std::abs(*at - f0) <= tolerance) return;
  std::size_t b = st.BlockAt(f0);
  if (b >= st.blocks.size() || st.blocks[b].frame != f0) return;
  if (!st.format.Playable()) {
    ReportSkippedCodec();
    return;
  }
  if (mixer_->StartStream(c.serial, c.timeline.stream, f0, Fps(*movie_), SoundAncestors(c.serial)) ==
      audio::Mixer::Start::Full)
    ReportLimit(Limit::Voices);
}

int Stage::StreamLead(Clip& c) {
  if (!mixer_ || !c.timeline.stream) return 0;
  auto at = mixer_->StreamFrame(c.serial);
  // currentFrame is 1-based: it is also the 0-based index of the next frame.
  return at ? std::max(0, *at - c.currentFrame) : 0;
}

void Stage::StreamStopped(Clip& c) {
  if (mixer_ && c.timeline.stream) mixer_->StopStream(c.serial);
}

void Stage::DeliverSoundEvents() {
  if (!mixer_) return;
  // Sound objects show where their sound is, as of this frame.
  for (auto& [token, target] : soundCallbacks)
    if (auto ms = mixer_->PositionMs(token); ms && target.IsObject())
      target.obj->Set("position", "position", avm1::Value::Num(std::floor(*ms)));
  // Sound files loaded since the last tick get onLoad(success), then the
  // sounds that ended onSoundComplete.
  std::vector<std::pair<avm1::Value, bool>> loads;
  loads.swap(soundLoads);
  std::vector<std::uint64_t> ended = mixer_->TakeFinished();
  if (ended.empty() && loads.empty()) return;
  inQueue_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inQueue_};
  auto call = [&](const avm1::Value& target, const char* method, std::vector<avm1::Value> args) {
    if (budgetExceeded_ || !root_) return;
    Interpreter in(*this, root_->serial);
    RunGuarded(*this, [&] {
      in.CallMethod(target, method, std::move(args));
    });
  };
  for (auto& [target, ok] : loads) call(target, "onLoad", {avm1::Value::Bool(ok)});
  for (std::uint64_t token : ended) {
    auto it = soundCallbacks.find(token);
    if (it == soundCallbacks.end()) continue;
    avm1::Value target = it->second;
    soundCallbacks.erase(it);
    call(target, "onSoundComplete", {});
  }
}

}  // namespace swf
