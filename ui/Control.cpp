#include "ui/Control.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {

Control::Control(Control* parent, Kind kind) : kind_(kind), parent_(parent), visible_(kind != Kind::Form) {
  if (parent_) parent_->children_.push_back(this);
}

Control::~Control() {
  peer_.reset();
  // A form is no longer a Form here: only its controls tell it of the focus.
  if (kind_ != Kind::Form)
    if (Form* f = OwnerForm(); f && f->ActiveControl() == this) f->FocusChanged(nullptr);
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
  BoundsChanged();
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
  return 0;
}

void Control::DestroyHandle() {
  for (Control* c : children_) c->DestroyHandle();
  peer_.reset();
}

int Control::TabOrder() const {
  if (!parent_) return -1;
  const auto& c = parent_->children_;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void Control::SetTabOrder(int order) {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
  order = std::clamp(order, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + order, this);
  Notify(Prop::TabOrder);
}

bool Control::CanFocus() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_ || !c->enabled_) return false;
  return true;
}

bool Control::Focused() {
  Form* f = OwnerForm();
  return f && f != this && f->ActiveControl() == this;
}

void Control::SetFocus() {
  Form* f = OwnerForm();
  if (!f || f == this) return;
  // The backend's peer takes the focus and reports it; without one, the model does.
  if (!peer_ && App().GetBackend() && parent_ && parent_->HandleAllocated()) Handle();
  if (peer_)
    peer_->Changed(Prop::Focus);
  else if (!App().GetBackend())
    f->FocusChanged(this);
}

Strings& Strings::operator=(const std::vector<std::string>& lines) {
  lines_ = lines;
  if (changed_) changed_();
  return *this;
}

void Strings::Add(const std::string& line) {
  lines_.push_back(line);
  if (changed_) changed_();
}

void Strings::Clear() {
  lines_.clear();
  if (changed_) changed_();
}

std::string Strings::Text() const {
  std::string t;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) t += "\r\n";
    t += lines_[i];
  }
  return t;
}

void Strings::SetText(const std::string& text) {
  std::vector<std::string> lines = Split(text);
  if (lines == lines_) return;
  *this = lines;
}

std::vector<std::string> Strings::Split(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      any = false;
    } else {
      cur += ch;
      any = true;
    }
  }
  if (any) lines.push_back(cur);
  return lines;
}

Memo::Memo(Control* parent) : Control(parent, Kind::Memo), Lines([this] { LinesChanged(); }) { TabStop = true; }

void Memo::LinesChanged() {
  text_ = Lines.Text();
  Notify(Prop::Text);
  if (OnChange) App().Guard(OnChange);
}

void Memo::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Lines.Replace(Strings::Split(text));
  Notify(Prop::Text);
  if (OnChange) App().Guard(OnChange);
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
