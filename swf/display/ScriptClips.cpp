// Clips made, moved and removed by scripts.
#include <algorithm>
#include <optional>

#include "swf/display/Stage.h"

namespace swf {

namespace {
// What createEmptyMovieClip instantiates: a sprite with one empty frame.
const Character& EmptySprite() {
  static const Character c = [] {
    auto sp = std::make_shared<Sprite>();
    sp->declaredFrames = 1;
    sp->timeline.frames.emplace_back();
    Character ch;
    ch.kind = Character::Kind::Sprite;
    ch.tagCode = tag::DefineSprite;
    ch.sprite = std::move(sp);
    return ch;
  }();
  return c;
}
}  // namespace

Clip* Stage::CreateClip(Clip& parent, const Character* sprite, std::uint16_t id, const std::string& name,
                        int depth, const DisplayObject* like) {
  if (!sprite) {
    sprite = &EmptySprite();
    id = 0;
  }
  if (sprite->kind != Character::Kind::Sprite || !sprite->sprite) return nullptr;
  if (depth < kMinDepth || depth > kMaxDepth) return nullptr;
  if (parent.level >= kMaxNesting) {
    ReportLimit(Limit::Nesting);
    return nullptr;
  }
  if (!SpendWork(1)) return nullptr;
  // The model may be the very object this depth holds, erased below.
  std::optional<DisplayObject> model;
  if (like) {
    model.emplace();
    model->matrix = like->matrix;
    model->cxform = like->cxform;
    model->ratio = like->ratio;
    model->clipDepth = like->clipDepth;
    model->visible = like->visible;
    model->clipActions = like->clipActions;
    model->transformKnown = like->transformKnown;
    model->xscale = like->xscale, model->yscale = like->yscale, model->rotation = like->rotation;
  }
  DisplayObject* slot = ScriptSlot(parent, depth);
  if (!slot) return nullptr;
  DisplayObject& obj = *slot;
  if (model) {
    obj.matrix = model->matrix;
    obj.cxform = model->cxform;
    obj.ratio = model->ratio;
    obj.clipDepth = model->clipDepth;
    obj.visible = model->visible;
    obj.clipActions = model->clipActions;
    obj.transformKnown = model->transformKnown;
    obj.xscale = model->xscale, obj.yscale = model->yscale, obj.rotation = model->rotation;
  }
  obj.name = name;
  obj.placeFrame = parent.currentFrame;
  obj.characterId = id;
  obj.character = sprite;
  obj.clip = std::make_unique<Clip>(*this, sprite->sprite->timeline, &parent, parent.level + 1);
  obj.clip->holder = &obj;
  changed_ = true;
  return obj.clip.get();
}

DisplayObject* Stage::ScriptSlot(Clip& parent, int depth) {
  const int key = depth + kDepthOffset;
  auto it = parent.displayList.find(key);
  if (it != parent.displayList.end()) {
    parent.displayList.erase(it);
    --objectCount_;
  } else if (objectCount_ >= kMaxObjects) {
    ReportLimit(Limit::DisplayObjects);
    return nullptr;
  }
  DisplayObject& obj = parent.displayList[key];
  ++objectCount_;
  return &obj;
}

bool Stage::AttachSurface(Clip& parent, int depth, std::shared_ptr<const BitmapSurface> surface, bool smoothing) {
  // A bitmap has no timeline or members; only the renderer looks at it.
  static const Character kBitmapCharacter{};
  if (depth < kMinDepth || depth > kMaxDepth || !surface) return false;
  if (!SpendWork(1)) return false;
  DisplayObject* slot = ScriptSlot(parent, depth);
  if (!slot) return false;
  DisplayObject& obj = *slot;
  obj.placeFrame = parent.currentFrame;
  obj.character = &kBitmapCharacter;
  obj.surface = std::move(surface);
  obj.smoothing = smoothing;
  changed_ = true;
  return true;
}

void Stage::StartClip(Clip& c) {
  std::uint64_t self = c.serial;
  if (c.currentFrame == 0) {
    QueueClipEvents(c, clipevent::Load);
    RunFrame(c, 1);
  }
  if (Clip* k = FindClip(self)) QueueEvent(*k, "onLoad");
}

bool Stage::RemoveClip(Clip& c) {
  if (!c.parent) return false;
  int depth = DepthOf(c);
  if (depth < 0 || depth >= kMaxRemovableDepth) return false;
  // Destroys c and everything below it, or leaves it to its unload
  // handlers; running scripts find it gone by serial.
  RemoveObjectAt(*c.parent, depth + kDepthOffset);
  return true;
}

void Stage::MoveClip(Clip& c, int depth) {
  if (!c.parent || depth < kMinDepth || depth > kMaxDepth) return;
  auto& list = c.parent->displayList;
  int from = DepthOf(c) + kDepthOffset, to = depth + kDepthOffset;
  // Once a script placed it, the timeline no longer moves it.
  if (c.holder) c.holder->swapped = true;
  if (from == to) return;
  // Node handles keep the objects (and the clips' holder pointers) in place.
  auto mine = list.extract(from);
  auto other = list.extract(to);
  mine.key() = to;
  list.insert(std::move(mine));
  if (!other.empty()) {
    other.mapped().swapped = true;
    other.key() = from;
    list.insert(std::move(other));
  }
  changed_ = true;
}

int Stage::DepthOf(const Clip& c) {
  if (c.parent) SpendWork(c.parent->displayList.size() / 256);  // a scan, paid like name lookups
  if (c.parent)
    for (const auto& [d, o] : c.parent->displayList)
      if (o.clip.get() == &c) return d - kDepthOffset;
  return kMinDepth;
}

}  // namespace swf
