#include "ui/Control.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {

namespace {
WindowHandle nextFakeHandle = 0x10000;
}

Control::Control(Control* parent, Kind kind) : kind_(kind), parent_(parent), visible_(kind != Kind::Form) {
  if (parent_) parent_->children_.push_back(this);
}

Control::~Control() {
  peer_.reset();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
}

Form* Control::OwnerForm() {
  Control* c = this;
  while (c->parent_) c = c->parent_;
  return c->kind_ == Kind::Form ? static_cast<Form*>(c) : nullptr;
}

void Control::SetBounds(int left, int top, int width, int height) {
  Rect r{left, top, width, height};
  if (r == bounds_) return;
  bounds_ = r;
  Notify(Prop::Bounds);
}

void Control::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (v && !peer_ && App().GetBackend() && (!parent_ || parent_->HandleAllocated())) Handle();
  Notify(Prop::Visible);
}

void Control::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  Notify(Prop::Enabled);
}

void Control::SetCaption(const std::string& c) {
  if (c == caption_) return;
  caption_ = c;
  Notify(Prop::Caption);
}

void Control::SetColor(Color c) {
  if (c == color_) return;
  color_ = c;
  Notify(Prop::Color);
}

void Control::SetFont(const Font& f) {
  if (f == font_) return;
  font_ = f;
  Notify(Prop::Font);
}

void Control::SetFontColor(Color c) {
  Font f = font_;
  f.color = c;
  SetFont(f);
}

void Control::SetAlignment(Alignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  Notify(Prop::Alignment);
}

WindowHandle Control::Handle() {
  if (peer_) return peer_->Handle();
  if (Backend* b = App().GetBackend()) {
    if (parent_) parent_->Handle();
    peer_ = b->CreatePeer(*this);
    // Children that exist already get their windows with the parent.
    for (Control* c : children_) c->Handle();
    HandleCreated();
    return peer_->Handle();
  }
  if (!fakeHandle_) fakeHandle_ = nextFakeHandle += 4;
  return fakeHandle_;
}

void Control::DestroyHandle() {
  for (Control* c : children_) c->DestroyHandle();
  peer_.reset();
  fakeHandle_ = 0;
}

void Label::Click() {
  if (OnClick) App().Guard(OnClick);
}

Timer::Timer(Form* owner) : owner_(owner) {}

Timer::~Timer() = default;

void Timer::SetInterval(unsigned ms) {
  if (ms == interval_) return;
  interval_ = ms;
  if (peer_) peer_->Changed();
}

void Timer::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (enabled_ && !peer_) AttachPeer();
  if (peer_) peer_->Changed();
}

void Timer::AttachPeer() {
  if (peer_) return;
  if (Backend* b = App().GetBackend()) peer_ = b->CreateTimerPeer(*this);
}

void Timer::fire() {
  if (OnTimer) App().Guard(OnTimer);
}

}  // namespace ui
