#include "swf/display/Stage.h"

#include <algorithm>

#include <new>
#include <stdexcept>
#include <string_view>

#include "swf/Error.h"
#include "swf/avm1/Interpreter.h"
#include "swf/display/Drawing.h"
#include "swf/display/Guarded.h"

namespace swf {

namespace {
// Steps of the construct phase of a placed clip whose symbol has a class:
// it takes the class's prototype before its construct handlers run and
// runs the constructor after them.
const char* const kBindClass = "bind class";
const char* const kCallClass = "call class";
}  // namespace

avm1::Value Stage::ClassOf(const DisplayObject& o) const {
  if (registeredClasses.empty() || !o.characterId) return avm1::Value::Undef();
  for (const auto& [name, id] : movie_->exports)
    if (id == o.characterId)
      if (auto it = registeredClasses.find(name); it != registeredClasses.end()) return it->second;
  return avm1::Value::Undef();
}

Clip::Clip(Stage& s, const Timeline& t, Clip* p, int lvl)
    : stage(s), timeline(t), parent(p), level(lvl), serial(s.Register(this)) {}

Clip::~Clip() {
  stage.objectCount_ -= displayList.size();
  stage.Unregister(this);
}

std::uint64_t Stage::Register(Clip* c) {
  std::uint64_t s = nextSerial_++;
  clips_[s] = c;
  return s;
}

void Stage::Unregister(Clip* c) {
  StreamStopped(*c);
  clips_.erase(c->serial);
}

Clip* Stage::FindClip(std::uint64_t serial) {
  auto it = clips_.find(serial);
  return it == clips_.end() ? nullptr : it->second;
}

Stage::Stage(std::shared_ptr<const Movie> movie, StageCallbacks callbacks)
    : limits_(callbacks.trace), runtime_(movie->header.version >= 7, limits_), hitTester_(*movie), movie_(std::move(movie)),
      cb_(std::move(callbacks)) {
  root_ = std::make_unique<Clip>(*this, movie_->timeline, nullptr, 0);
  root_->holder = &rootHolder_;
}

Stage::~Stage() {
  // Clips unregister themselves while the map is still alive.
  root_.reset();
}

void Stage::CollectGarbage() {
  if (inQueue_) return;
  runtime_.Collect(
      [this](const avm1::Runtime::Visitor& mark) {
        for (auto& [serial, c] : clips_) {
          for (auto& [k, v] : c->vars) mark(v);
          for (auto& [k, gs] : c->accessors) mark(gs.first), mark(gs.second);
          for (auto& [k, w] : c->watches) mark(w.callback), mark(w.data);
          mark(c->proto);
        }
        for (auto& [name, ctor] : registeredClasses) mark(ctor);
        for (auto& [token, v] : soundCallbacks) mark(v);  // Sound objects awaiting their end
        for (auto& [v, ok] : soundLoads) mark(v);         // and their onLoad
        for (auto& [v, text] : dataLoads) mark(v);        // and their onData
      },
      MeasureClips());
}

std::size_t Stage::MeasureClips() const {
  std::size_t n = 0;
  for (const auto& [serial, c] : clips_) {
    for (const auto& [k, v] : c->vars) n += avm1::Runtime::kEntryCost + k.size();
    for (const auto& [k, gs] : c->accessors) n += avm1::Runtime::kEntryCost + k.size();
    for (const auto& [k, w] : c->watches) n += avm1::Runtime::kEntryCost + 2 * w.name.size();
    for (const auto& [d, o] : c->displayList) n += o.name.size();
    if (c->drawing) n += c->drawing->Bytes();
  }
  return n;
}

bool Stage::SpendWork(std::size_t n) {
  work_ += n;
  if (work_ > actionBudget_) {
    if (!budgetExceeded_) ReportLimit(Limit::ActionBudget);
    budgetExceeded_ = true;
    return false;
  }
  return true;
}

void Stage::Tick(double elapsedMs) {
  // A late frame does not hold the scripts' clock back.
  if (elapsedMs >= 0 && elapsedMs > runtime_.clockMs) runtime_.clockMs = std::min(elapsedMs, 1e15);
  work_ = 0;
  budgetExceeded_ = false;
  ++ticks_;
  if (runtime_.WantsCollect()) CollectGarbage();
  if (root_->currentFrame == 0) {
    RunFrame(*root_, 1);
  } else {
    // Newest clips first, the order the player keeps its clips in.
    std::vector<std::uint64_t> order;
    order.reserve(clips_.size());
    for (auto& [serial, c] : clips_) order.push_back(serial);
    std::sort(order.rbegin(), order.rend());
    for (std::uint64_t s : order) {
      if (budgetExceeded_) break;
      Clip* c = FindClip(s);
      if (!c || c->unloading) continue;
      if (c->currentFrame) {
        QueueClipEvents(*c, clipevent::EnterFrame);
        QueueEvent(*c, "onEnterFrame");
      }
      AdvanceClip(*c);
    }
  }
  RunQueue();
  FinishUnloads();
  DeliverSoundEvents();
  DeliverDataLoads();
  UpdateTextFields();
  runtime_.clockMs += 1000.0 / (movie_->header.frameRate > 0 ? movie_->header.frameRate : 12);
  RunIntervals();
}

void Stage::DeliverDataLoads() {
  if (dataLoads.empty()) return;
  std::vector<std::pair<avm1::Value, avm1::Value>> loads;
  loads.swap(dataLoads);
  // The objects are held only here now: no collection while they run.
  inQueue_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inQueue_};
  for (auto& load : loads) {
    if (budgetExceeded_ || !root_) return;
    Interpreter in(*this, root_->serial);
    RunGuarded(*this, [&] { in.CallMethod(load.first, "onData", {load.second}); });
  }
}

void Stage::AdvanceClip(Clip& c) {
  if (!c.playing) {
    StreamStopped(c);
    return;
  }
  int total = c.TotalFrames();
  if (c.currentFrame == 0) {
    RunFrame(c, 1);
  } else if (c.currentFrame < total) {
    // Frames the stream sound has passed already play now, undrawn.
    std::uint64_t self = c.serial;
    for (int lead = StreamLead(c); lead > 0 && c.currentFrame + 1 < total && !budgetExceeded_; --lead) {
      RunFrame(c, c.currentFrame + 1);
      if (!FindClip(self)) return;
    }
    RunFrame(c, c.currentFrame + 1);
  } else if (total > 1 && c.timeline.loops) {
    Goto(c, 1, true);
  }
}

void Stage::RunFrame(Clip& c, int frame) {
  if (frame < 1 || frame > c.TotalFrames()) return;
  std::vector<std::uint64_t> created;
  std::uint64_t self = c.serial;
  // Everything is queued in the order of the frame's tags: its scripts,
  // the first frames of the clips it places (each entered at once, so
  // unnamed clips are numbered in placement order, depth first) and the
  // unload handlers of the clips it removes. They run once the tags are done.
  QueueInitActions(c, frame);
  for (const ControlTag& t : c.timeline.frames[frame - 1].tags) {
    if (!SpendWork(1)) break;
    if (t.kind == ControlTag::Kind::Place) {
      ApplyPlace(c, t.place, frame, created);
      EnterNewClips(created);
      created.clear();
    } else if (t.kind == ControlTag::Kind::Remove) {
      ApplyRemove(c, t.remove);
    } else if (t.kind == ControlTag::Kind::Action) {
      queue_.push_back({c.serial, &t.actions});
    }
    if (!FindClip(self)) return;
  }
  c.currentFrame = frame;
  StartFrameSounds(c, frame);
}

void Stage::QueueInitActions(Clip& c, int frame) {
  // Before the clips the frame places are constructed: they may register
  // the classes of those clips.
  for (const ControlTag& t : c.timeline.frames[frame - 1].tags)
    if (t.kind == ControlTag::Kind::InitAction && !initRun_[t.spriteId]) {
      initRun_[t.spriteId] = true;
      initQueue_.push_back({root_->serial, &t.actions});
    }
}

void Stage::BindClass(Clip& c) {
  if (!c.holder) return;
  avm1::Value ctor = ClassOf(*c.holder);
  if (!ctor.IsObject() || !ctor.obj->IsFunction()) return;
  Interpreter in(*this, c.serial);
  avm1::Value proto = in.GetMember(ctor, "prototype");
  if (proto.IsObject()) c.proto = proto;
}

void RunGuarded(Stage& stage, const std::function<void()>& work) {
  try {
    work();
  } catch (const ScriptHalt&) {
  } catch (const ScriptThrow&) {
  } catch (const Error&) {
  } catch (const std::bad_alloc&) {
    stage.ReportLimit(Limit::Memory);
  } catch (const std::length_error&) {
    stage.ReportLimit(Limit::Memory);
  }
}

void Stage::CallClass(Clip& c) {
  if (!c.holder) return;
  avm1::Value ctor = ClassOf(*c.holder);
  if (!ctor.IsObject() || !ctor.obj->IsFunction()) return;
  Interpreter in(*this, c.serial);
  RunGuarded(*this, [&] {
    in.Call(ctor, in.MakeClip(c), {});
  });
}

void Stage::QueueFrameActions(Clip& c, int frame) {
  QueueInitActions(c, frame);
  for (const ControlTag& t : c.timeline.frames[frame - 1].tags)
    if (t.kind == ControlTag::Kind::Action) queue_.push_back({c.serial, &t.actions});
}

void Stage::EnterNewClips(const std::vector<std::uint64_t>& created) {
  for (std::uint64_t s : created) {
    Clip* k = FindClip(s);
    if (!k || k->currentFrame != 0) continue;
    QueueClipEvents(*k, clipevent::Load);
    const std::uint16_t id = k->holder ? k->holder->characterId : 0;
    RunFrame(*k, 1);
    // A clip whose class is bound later (construct runs first) may have
    // an onLoad method by then.
    if (Clip* again = FindClip(s)) {
      if (id && std::any_of(movie_->exports.begin(), movie_->exports.end(), [id](const auto& e) { return e.second == id; }))
        queue_.push_back({s, nullptr, "onLoad"});
      else
        QueueEvent(*again, "onLoad");
    }
  }
}

void Stage::Instantiate(Clip& c, DisplayObject& obj, std::uint16_t id,
                        std::vector<std::uint64_t>& created) {
  obj.characterId = id;
  obj.character = movie_->Find(id);
  obj.clip.reset();
  // Edit text takes an instance number too.
  if (obj.character && obj.character->tagCode == tag::DefineEditText && obj.name.empty())
    obj.name = "instance" + std::to_string(++instanceCount_);
  if (obj.character && obj.character->kind == Character::Kind::EditText && c.level < kMaxNesting) {
    obj.clip = std::make_unique<Clip>(*this, NoFrames(), &c, c.level + 1);
    obj.clip->holder = &obj;
    StartTextField(*obj.clip);
    return;
  }
  if (obj.character && obj.character->kind == Character::Kind::Button && c.level < kMaxNesting) {
    obj.clip = std::make_unique<Clip>(*this, NoFrames(), &c, c.level + 1);
    obj.clip->holder = &obj;
    obj.clip->button = obj.character->button.get();
    if (obj.name.empty()) obj.name = "instance" + std::to_string(++instanceCount_);
    SetButtonState(*obj.clip, 0, &created);
    return;
  }
  const bool sprite = obj.character && obj.character->kind == Character::Kind::Sprite;
  if (sprite && c.level >= kMaxNesting) ReportLimit(Limit::Nesting);  // shown as nothing
  if (sprite && c.level < kMaxNesting) {
    obj.clip = std::make_unique<Clip>(*this, obj.character->sprite->timeline, &c, c.level + 1);
    obj.clip->holder = &obj;
    if (obj.name.empty()) obj.name = "instance" + std::to_string(++instanceCount_);
    created.push_back(obj.clip->serial);
    const std::uint64_t serial = obj.clip->serial;
    const bool exported = std::any_of(movie_->exports.begin(), movie_->exports.end(),
                                      [id](const auto& e) { return e.second == id; });
    if (exported) constructQueue_.push_back({serial, nullptr, kBindClass});
    if (obj.clipActions)
      for (const ClipAction& a : *obj.clipActions) {
        if (a.events & clipevent::Initialize) initQueue_.push_back({serial, &a.actions});
        if (a.events & clipevent::Construct) constructQueue_.push_back({serial, &a.actions});
      }
    if (exported) constructQueue_.push_back({serial, nullptr, kCallClass});
  }
}

static void ApplyFields(DisplayObject& obj, const PlaceObject& p) {
  if (p.matrix) {
    obj.matrix = *p.matrix;
    obj.MatrixChanged();
  }
  if (p.cxform) obj.cxform = *p.cxform;
  if (p.ratio) obj.ratio = *p.ratio;
  if (p.name) obj.name = *p.name;
  if (p.clipDepth) obj.clipDepth = *p.clipDepth;
  if (p.blendMode) obj.blendMode = *p.blendMode;
  if (p.visible) obj.visible = *p.visible != 0;
  // A new look the fields above do not show redraws the object.
  if (p.hasFilters && p.filters != obj.filters) {
    obj.filters = p.filters;
    obj.Touch();
  }
  if (p.cacheAsBitmap && (*p.cacheAsBitmap != 0) != obj.cacheAsBitmap) {
    obj.cacheAsBitmap = *p.cacheAsBitmap != 0;
    obj.Touch();
  }
  if (p.backgroundColor && obj.opaqueBackground != p.backgroundColor) {
    obj.opaqueBackground = p.backgroundColor;
    obj.Touch();
  }
  if (!p.clipActions.empty()) obj.clipActions = &p.clipActions;
}

void Stage::ApplyPlace(Clip& c, const PlaceObject& p, int frame, std::vector<std::uint64_t>& created) {
  auto it = c.displayList.find(p.depth);
  bool hasChar = p.characterId.has_value();
  if (p.version == 1 || !p.move || it == c.displayList.end()) {
    if (!hasChar) return;
    if (it != c.displayList.end()) {
      c.displayList.erase(it);
      --objectCount_;
    } else if (objectCount_ >= kMaxObjects) {
      ReportLimit(Limit::DisplayObjects);
      return;
    }
    DisplayObject& obj = c.displayList[p.depth];
    ++objectCount_;
    obj.placeFrame = frame;
    ApplyFields(obj, p);
    Instantiate(c, obj, *p.characterId, created);
  } else {
    DisplayObject& obj = it->second;
    // A clip a script moved between depths is no longer the timeline's to move.
    if (obj.swapped && (!hasChar || *p.characterId == obj.characterId)) return;
    if (hasChar && *p.characterId != obj.characterId) Instantiate(c, obj, *p.characterId, created);
    ApplyFields(obj, p);
  }
  changed_ = true;
}

void Stage::ApplyRemove(Clip& c, const RemoveObject& r) {
  auto it = c.displayList.find(r.depth);
  if (it == c.displayList.end()) return;
  if (r.characterId && *r.characterId != it->second.characterId) return;
  RemoveObjectAt(c, r.depth);
}

bool Stage::WantsUnload(const Clip& c) const {
  if (c.holder && c.holder->clipActions)
    for (const ClipAction& a : *c.holder->clipActions)
      if (a.events & clipevent::Unload) return true;
  std::string key = movie_->header.version >= 7 ? std::string("onUnload") : std::string("onunload");
  auto it = c.vars.find(key);
  if (it != c.vars.end() && it->second.IsObject() && it->second.obj->IsFunction()) return true;
  for (const auto& [d, o] : c.displayList)
    if (o.clip && WantsUnload(*o.clip)) return true;
  return false;
}

void Stage::QueueUnload(Clip& c) {
  c.unloading = true;
  for (auto& [d, o] : c.displayList)
    if (o.clip && !o.clip->unloading) QueueUnload(*o.clip);
  if (c.holder && c.holder->clipActions)
    for (const ClipAction& a : *c.holder->clipActions)
      if (a.events & clipevent::Unload) queue_.push_back({c.serial, &a.actions});
  std::string key = movie_->header.version >= 7 ? std::string("onUnload") : std::string("onunload");
  auto it = c.vars.find(key);
  if (it != c.vars.end() && it->second.IsObject() && it->second.obj->IsFunction())
    queue_.push_back({c.serial, nullptr, "onUnload"});
}

void Stage::RemoveObjectAt(Clip& c, int depth) {
  auto it = c.displayList.find(depth);
  if (it == c.displayList.end()) return;
  if (Clip* k = it->second.clip.get()) {
    if (k->unloading) return;
    if (WantsUnload(*k)) {
      // Scripts still find it by name until the frame ends, at a depth
      // below anything a timeline or script uses.
      QueueUnload(*k);
      int to = -depth - 1;
      while (c.displayList.count(to)) --to;
      auto node = c.displayList.extract(it);
      node.key() = to;
      c.displayList.insert(std::move(node));
      unloading_.push_back(k->serial);
      changed_ = true;
      return;
    }
  }
  c.displayList.erase(it);
  --objectCount_;
  changed_ = true;
}

void Stage::FinishUnloads() {
  std::vector<std::uint64_t> gone;
  gone.swap(unloading_);
  for (std::uint64_t s : gone) {
    Clip* k = FindClip(s);
    if (!k || !k->parent) continue;
    auto& list = k->parent->displayList;
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->second.clip.get() == k) {
        list.erase(it);
        --objectCount_;
        changed_ = true;
        break;
      }
  }
}

struct Stage::Placement {
  std::uint16_t id = 0;
  Matrix matrix;
  CxForm cxform;
  std::uint16_t ratio = 0;
  std::string name;
  std::uint16_t clipDepth = 0;
  const std::vector<ClipAction>* clipActions = nullptr;
  bool fresh = false;    // needs a new instance
  bool touched = false;  // changed by the replayed frames
  int frame = 0;         // frame of the tag that created it
  std::size_t order = 0; // when the replay created it: new clips start in tag order
};

void Stage::Goto(Clip& c, int frame, bool play) {
  int total = c.TotalFrames();
  // Past the end: the last frame, without its scripts.
  const bool pastEnd = frame > total;
  frame = std::clamp(frame, 1, std::max(total, 1));
  if (frame == c.currentFrame || total == 0) {
    SetPlaying(c, play);
    return;
  }
  std::uint64_t self = c.serial;
  bool rewind = frame < c.currentFrame;
  std::map<int, Placement> v;
  std::size_t sequence = 0;
  int from = 1;
  if (!rewind) {
    from = c.currentFrame + 1;
    for (auto& [depth, o] : c.displayList)
      if (depth >= 0) v[depth] = {o.characterId, o.matrix, o.cxform, o.ratio, o.name, o.clipDepth, o.clipActions, false, false, o.placeFrame};
  }
  // Replay the display-list tags without running intermediate actions or
  // creating objects that would only live in skipped frames.
  for (int f = from; f <= frame; ++f) {
    const Frame& fr = c.timeline.frames[f - 1];
    if (!SpendWork(fr.tags.size() + 1)) break;
    for (const ControlTag& t : fr.tags) {
      if (t.kind == ControlTag::Kind::Remove) {
        auto it = v.find(t.remove.depth);
        if (it != v.end() && (!t.remove.characterId || *t.remove.characterId == it->second.id))
          v.erase(it);
        continue;
      }
      if (t.kind != ControlTag::Kind::Place) continue;
      const PlaceObject& p = t.place;
      auto it = v.find(p.depth);
      if (p.version == 1 || !p.move || it == v.end()) {
        if (!p.characterId) continue;
        Placement n;
        n.id = *p.characterId;
        n.fresh = !rewind;
        n.frame = f;
        n.order = ++sequence;
        it = v.insert_or_assign(p.depth, n).first;
      } else if (p.characterId && *p.characterId != it->second.id) {
        it->second.id = *p.characterId;
        it->second.fresh = true;
        it->second.frame = f;
        it->second.order = ++sequence;
      }
      Placement& pl = it->second;
      pl.touched = true;
      if (p.matrix) pl.matrix = *p.matrix;
      if (p.cxform) pl.cxform = *p.cxform;
      if (p.ratio) pl.ratio = *p.ratio;
      if (p.name) pl.name = *p.name;
      if (p.clipDepth) pl.clipDepth = *p.clipDepth;
      if (!p.clipActions.empty()) pl.clipActions = &p.clipActions;
    }
  }
  // Reconcile: keep instances that survive, drop the others, create the new.
  // A rewind leaves what scripts put at their own depths.
  std::vector<int> dropped;
  for (auto& [depth, o] : c.displayList)
    if (depth >= 0 && !v.count(depth) && (!rewind || depth < kDepthOffset)) dropped.push_back(depth);
  for (int depth : dropped) {
    RemoveObjectAt(c, depth);
    if (!FindClip(self)) return;
  }
  // Clips from skipped frames start before the target frame's script is
  // queued, clips placed by the target frame itself after it; both in the
  // order their tags came.
  std::vector<std::pair<std::size_t, int>> placing;
  for (auto& [depth, pl] : v) placing.push_back({pl.order, depth});
  std::sort(placing.begin(), placing.end());
  // Each new clip enters its first frame as soon as it is made, so unnamed
  // clips are numbered depth first, as when the frames play.
  auto place = [&](bool targetFrame) {
    for (auto& [order, depth] : placing) {
      Placement& pl = v[depth];
      auto it = c.displayList.find(depth);
      // On a rewind an object placed after the target frame is a different
      // instance even when the same character returns at its depth.
      bool keep = it != c.displayList.end() && it->second.characterId == pl.id && !pl.fresh &&
                  (!rewind || it->second.placeFrame <= frame);
      if (keep ? targetFrame : (pl.frame < frame) == targetFrame) continue;
      if (keep && (!pl.touched || it->second.swapped)) continue;
      if (!keep && it == c.displayList.end() && objectCount_ >= kMaxObjects) {
        ReportLimit(Limit::DisplayObjects);
        continue;
      }
      if (it == c.displayList.end()) ++objectCount_;
      DisplayObject& obj = c.displayList[depth];
      std::vector<std::uint64_t> made;
      if (!keep) {
        obj = DisplayObject{};
        obj.placeFrame = pl.frame;
        obj.name = pl.name;
        obj.clipActions = pl.clipActions;
        Instantiate(c, obj, pl.id, made);
      }
      if (!(obj.matrix == pl.matrix)) obj.MatrixChanged();
      obj.matrix = pl.matrix;
      obj.cxform = pl.cxform;
      obj.ratio = pl.ratio;
      if (!pl.name.empty()) obj.name = pl.name;  // unnamed clips keep their instanceN
      obj.clipDepth = pl.clipDepth;
      changed_ = true;
      EnterNewClips(made);
      if (!FindClip(self)) return false;
    }
    return true;
  };
  c.currentFrame = frame;
  c.playing = play;
  if (!place(false)) return;
  StartFrameSounds(c, frame);
  if (pastEnd) QueueInitActions(c, frame);
  else QueueFrameActions(c, frame);
  place(true);
}

void Stage::SetPlaying(Clip& c, bool play) {
  c.playing = play;
  if (!play) StreamStopped(c);
}

std::string Stage::TargetPath(const Clip& c) const {
  if (!c.parent) return "_level0";
  return TargetPath(*c.parent) + "." + c.Name();
}

static bool NameEquals(const std::string& a, const std::string& b, bool caseSensitive) {
  return caseSensitive ? a == b : ToLower(a) == ToLower(b);
}

Clip* Stage::ResolveTarget(Clip* base, const std::string& path) {
  if (!base) return nullptr;
  if (path.empty()) return base;
  bool caseSensitive = movie_->header.version >= 7;
  Clip* c = base;
  std::size_t i = 0;
  if (path[0] == '/') {
    c = root_.get();
    i = 1;
  }
  while (i <= path.size() && c) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string piece = path.substr(i, j - i);
    i = j + 1;
    if (piece.empty()) continue;
    if (piece == "..") {
      c = c->parent;
      continue;
    }
    std::size_t k = 0;
    while (k <= piece.size() && c) {
      std::size_t e = piece.find('.', k);
      if (e == std::string::npos) e = piece.size();
      std::string seg = piece.substr(k, e - k);
      k = e + 1;
      if (seg.empty()) continue;
      std::string low = ToLower(seg);
      if (low == "_parent") {
        c = c->parent;
      } else if (low == "_root" || low == "_level0") {
        c = root_.get();
      } else if (low == "this") {
        // stays
      } else {
        Clip* found = nullptr;
        SpendWork(c->displayList.size() / 256);  // long lists cost the tick's budget
        for (auto& [d, o] : c->displayList)
          if (o.clip && NameEquals(o.name, seg, caseSensitive)) {
            found = o.clip.get();
            break;
          }
        c = found;
      }
    }
  }
  return c;
}

void Stage::QueueEvent(Clip& c, const char* method) {
  std::string key = movie_->header.version >= 7 ? std::string(method) : ToLower(method);
  const avm1::Value* found = nullptr;
  if (auto it = c.vars.find(key); it != c.vars.end()) {
    found = &it->second;
  } else {
    // A method of the clip's class, or one given to every clip.
    avm1::Object* o = c.proto.IsObject() ? c.proto.obj
                      : c.field && runtime_.protos.textField ? runtime_.protos.textField
                                                             : runtime_.protos.movieClip;
    for (int i = 0; o && !found && i < limits::kMaxProtoChain; ++i, o = o->proto)
      if (avm1::Property* p = o->Find(key)) found = &p->value;
  }
  if (!found || !found->IsObject() || !found->obj->IsFunction()) return;
  queue_.push_back({c.serial, nullptr, method});
}

void Stage::QueueClipEvents(Clip& c, std::uint32_t events) {
  if (!c.holder || !c.holder->clipActions) return;
  for (const ClipAction& a : *c.holder->clipActions)
    if (a.events & events) queue_.push_back({c.serial, &a.actions});
}

void Stage::BroadcastClipEvent(std::uint32_t events) {
  // Newest clips first, as for enterFrame.
  std::vector<std::uint64_t> order;
  for (auto& [serial, c] : clips_)
    if (c->holder && c->holder->clipActions && !c->unloading) order.push_back(serial);
  std::sort(order.rbegin(), order.rend());
  for (std::uint64_t s : order)
    if (Clip* c = FindClip(s)) QueueClipEvents(*c, events);
}

namespace {
// Whether queued code (or a handler method) is one of the clip's unload handlers.
bool IsUnloadHandler(const Clip& c, const std::vector<std::uint8_t>* code, const char* event) {
  if (event) return std::string_view(event) == "onUnload";
  if (c.holder && c.holder->clipActions)
    for (const ClipAction& h : *c.holder->clipActions)
      if (&h.actions == code) return (h.events & clipevent::Unload) != 0;
  return false;
}
}  // namespace

void Stage::RunQueue() {
  if (inQueue_) return;
  inQueue_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inQueue_};
  for (;;) {
    std::deque<QueuedAction>& q = !initQueue_.empty() ? initQueue_ : !constructQueue_.empty() ? constructQueue_ : queue_;
    if (q.empty()) break;
    QueuedAction a = q.front();
    q.pop_front();
    if (budgetExceeded_) continue;
    Clip* c = FindClip(a.clip);
    if (!c) continue;
    // A clip on its way out runs nothing but its unload handlers.
    if (c->unloading && !IsUnloadHandler(*c, a.code, a.event)) continue;
    if (a.code) Interpreter(*this, a.clip).Run(*a.code);
    else if (a.event == kBindClass) BindClass(*c);
    else if (a.event == kCallClass) CallClass(*c);
    else Interpreter(*this, a.clip).RunHandler(a.event);
  }
  // Values the scripts left are not carried to the next event or frame.
  if (runtime_.running == 0) runtime_.stack.clear();
}

void Stage::RunIntervals() {
  if (runtime_.intervals.empty() || !root_) return;
  std::vector<int> due;
  for (const avm1::Interval& i : runtime_.intervals)
    if (i.dueMs <= runtime_.clockMs) due.push_back(i.id);
  inQueue_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inQueue_};
  for (int id : due) {
    auto it = std::find_if(runtime_.intervals.begin(), runtime_.intervals.end(), [&](const avm1::Interval& i) { return i.id == id; });
    if (it == runtime_.intervals.end() || budgetExceeded_) continue;
    // One call per tick at most: a short period cannot flood the frame.
    it->dueMs = std::max(it->dueMs + it->periodMs, runtime_.clockMs);
    avm1::Interval copy = *it;
    Interpreter in(*this, root_->serial);
    RunGuarded(*this, [&] {
      if (copy.method.empty()) in.Call(copy.target, avm1::Value::Undef(), copy.args);
      else in.CallMethod(copy.target, copy.method, copy.args);
    });
  }
}

}  // namespace swf
