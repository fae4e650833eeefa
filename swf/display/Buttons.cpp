// Buttons: the state shown, hit testing and the actions run on pointer
// and key transitions.
#include <algorithm>
#include <cmath>

#include "swf/display/HitTest.h"
#include "swf/display/Stage.h"

namespace swf {

namespace {

// Pointer states; what each shows.
enum : std::uint8_t { Idle = 0, OverUp = 1, OverDown = 2, OutDown = 3 };

std::uint8_t RecordFlag(std::uint8_t state) {
  switch (state) {
    case OverUp: return ButtonRecord::Over;
    case OverDown: return ButtonRecord::Down;
    case OutDown: return ButtonRecord::Over;
    default: return ButtonRecord::Up;
  }
}


}  // namespace

const Timeline& NoFrames() {
  static const Timeline t;
  return t;
}

void Stage::SetButtonState(Clip& b, std::uint8_t state, std::vector<std::uint64_t>* created) {
  if (!b.button) return;
  const std::uint8_t flag = RecordFlag(state);
  const bool first = b.displayList.empty() && b.buttonState == state;
  if (!first && b.buttonState == state) return;
  if (!first) ButtonSound(b, b.buttonState, state);
  b.buttonState = state;
  std::vector<std::uint64_t> made;
  // What the new state keeps stays where it is (a sprite in it plays on).
  std::map<int, const ButtonRecord*> want;
  for (const ButtonRecord& r : b.button->records)
    if (r.states & flag) want.emplace(r.depth, &r);
  for (auto it = b.displayList.begin(); it != b.displayList.end();) {
    auto w = want.find(it->first);
    if (w == want.end() || w->second->characterId != it->second.characterId) {
      it = b.displayList.erase(it);
      --objectCount_;
    } else {
      ++it;
    }
  }
  for (const auto& [depth, r] : want) {
    auto it = b.displayList.find(depth);
    if (it == b.displayList.end()) {
      if (objectCount_ >= kMaxObjects) {
        ReportLimit(Limit::DisplayObjects);
        break;
      }
      DisplayObject& obj = b.displayList[depth];
      ++objectCount_;
      Instantiate(b, obj, r->characterId, created ? *created : made);
      it = b.displayList.find(depth);
    }
    DisplayObject& obj = it->second;
    obj.matrix = r->matrix;
    obj.cxform = b.button->version == 1 ? b.button->cxform : r->cxform;
    obj.blendMode = r->blendMode;
    if (obj.filters != r->filters) {
      obj.filters = r->filters;
      obj.Touch();
    }
  }
  changed_ = true;
  if (!made.empty()) EnterNewClips(made);
}

void Stage::ButtonTransition(Clip& b, std::uint16_t condition, std::uint8_t state) {
  SetButtonState(b, state);
  // Actions run in the timeline that holds the button.
  Clip* owner = b.parent ? b.parent : &b;
  for (const ButtonAction& a : b.button->actions)
    if (a.conditions & condition) queue_.push_back({owner->serial, &a.actions});
}

void Stage::BeginInputEvent() {
  // An input event is a little tick of its own: its scripts get a fresh budget.
  work_ = 0;
  budgetExceeded_ = false;
}

namespace {

struct HitSearch {
  Stage& stage;
  HitTester& tester;
  double x, y;
  int calls = 0;

  bool Inside(const DisplayObject& o, const Matrix& m) {
    return tester.Contains(o, m, x, y);
  }

  // The topmost button in a clip whose hit area holds the point.
  Clip* Find(Clip& c, const Matrix& m, int level) {
    if (level > Stage::kMaxNesting || ++calls > 100000) return nullptr;
    // Masks of this list, for the objects they cover.
    std::vector<std::pair<int, const DisplayObject*>> masks;
    for (auto& [depth, obj] : c.displayList)
      if (obj.clipDepth && obj.character) masks.emplace_back(depth, &obj);
    for (auto it = c.displayList.rbegin(); it != c.displayList.rend(); ++it) {
      DisplayObject& obj = it->second;
      if (obj.clipDepth || !obj.visible || !obj.clip) continue;
      const Matrix om = m * obj.matrix;
      bool masked = false;
      for (const auto& [mdepth, mask] : masks)
        if (mdepth < it->first && mask->clipDepth >= it->first && !Inside(*mask, m * mask->matrix)) {
          masked = true;
          break;
        }
      if (masked) continue;
      Clip& k = *obj.clip;
      if (k.button) {
        if (tester.HitArea(*k.button, om, x, y)) return &k;
        continue;
      }
      if (Clip* found = Find(k, om, level + 1)) return found;
    }
    return nullptr;
  }
};

}  // namespace

Clip* Stage::ButtonAt(double x, double y) {
  HitSearch s{*this, hitTester_, x, y};
  return s.Find(*root_, rootHolder_.matrix, 0);
}

void Stage::PointerAt(double x, double y) {
  pointerX = x;
  pointerY = y;
  Clip* target = rootHolder_.visible ? ButtonAt(x, y) : nullptr;
  std::uint64_t t = target ? target->serial : 0;
  Clip* hover = FindClip(hover_);
  Clip* pressed = FindClip(pressed_);
  if (!pressed) pressed_ = 0;
  if (mouseDown_) {
    if (pressed) {
      const bool menu = pressed->button->trackAsMenu;
      if (t == pressed_ && pressed->buttonState == OutDown)
        ButtonTransition(*pressed, button_cond::OutDownToOverDown, OverDown);
      else if (t != pressed_ && pressed->buttonState == OverDown)
        menu ? ButtonTransition(*pressed, button_cond::OverDownToIdle, Idle)
             : ButtonTransition(*pressed, button_cond::OverDownToOutDown, OutDown);
      if (!menu || pressed->buttonState != Idle) return;
      // A menu gives the press up to whichever menu button the pointer drags onto.
      pressed_ = hover_ = 0;
    }
    // Nothing else rolls over until release, but menu buttons take the press.
    if (target && target->button->trackAsMenu) {
      ButtonTransition(*target, button_cond::IdleToOverDown, OverDown);
      pressed_ = hover_ = t;
    }
    return;
  }
  if (t == hover_) return;
  if (hover && hover->buttonState == OverUp) ButtonTransition(*hover, button_cond::OverUpToIdle, Idle);
  hover_ = t;
  if (target) ButtonTransition(*target, button_cond::IdleToOverUp, OverUp);
}

void Stage::MouseMove(double x, double y) {
  BeginInputEvent();
  PointerAt(x, y);
  BroadcastClipEvent(clipevent::MouseMove);
  RunQueue();
  BroadcastInput("Mouse", "onMouseMove");
}

void Stage::MouseDown(double x, double y) {
  BeginInputEvent();
  PointerAt(x, y);
  mouseDown_ = true;
  BroadcastClipEvent(clipevent::MouseDown);
  if (Clip* hover = FindClip(hover_)) {
    pressed_ = hover_;
    ButtonTransition(*hover, button_cond::OverUpToOverDown, OverDown);
  } else {
    // A click on an input field focuses it; elsewhere the focus goes.
    SetFocus(InputFieldAt(x, y));
  }
  RunQueue();
  BroadcastInput("Mouse", "onMouseDown");
}

void Stage::MouseUp(double x, double y) {
  BeginInputEvent();
  PointerAt(x, y);
  mouseDown_ = false;
  BroadcastClipEvent(clipevent::MouseUp);
  if (Clip* pressed = FindClip(pressed_)) {
    if (pressed->buttonState == OverDown) {
      ButtonTransition(*pressed, button_cond::OverDownToOverUp, OverUp);
      hover_ = pressed_;
    } else if (pressed->buttonState == OutDown) {
      ButtonTransition(*pressed, button_cond::OutDownToIdle, Idle);
    }
  }
  pressed_ = 0;
  RunQueue();
  BroadcastInput("Mouse", "onMouseUp");
  // The button now under the pointer, if another, rolls over.
  BeginInputEvent();
  PointerAt(x, y);
  RunQueue();
}

void Stage::KeyPress(int code) {
  if (code <= 0) return;
  BeginInputEvent();
  // The focused input field takes the keys first.
  if (TypeInto(code)) {
    RunQueue();
    return;
  }
  if (code > 127) return;
  // on(keyPress) of clips, then of buttons.
  std::vector<std::uint64_t> holders;
  for (auto& [serial, c] : clips_)
    if (c->holder && c->holder->clipActions) holders.push_back(serial);
  std::sort(holders.rbegin(), holders.rend());
  for (std::uint64_t s : holders)
    if (Clip* c = FindClip(s); c && c->holder && c->holder->clipActions)
      for (const ClipAction& a : *c->holder->clipActions)
        if ((a.events & clipevent::KeyPress) && a.keyCode == code) queue_.push_back({s, &a.actions});
  std::vector<std::uint64_t> order;
  for (auto& [serial, c] : clips_)
    if (c->button) order.push_back(serial);
  for (std::uint64_t s : order) {
    Clip* c = FindClip(s);
    if (!c) continue;
    for (const ButtonAction& a : c->button->actions)
      if (a.keyCode == code) {
        queue_.push_back({c->parent ? c->parent->serial : c->serial, &a.actions});
        break;
      }
  }
  RunQueue();
}

bool Stage::OverButton() const { return clips_.count(hover_) != 0; }

}  // namespace swf
