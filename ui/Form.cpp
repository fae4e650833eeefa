#include "ui/Form.h"

#include <algorithm>
#include <cctype>

#include "common/Errors.h"
#include "ui/Application.h"
#include "ui/StdCtrls.h"

namespace ui {

Form::Form(std::string className) : Control(nullptr, Kind::Form), className_(std::move(className)) {}

Form::~Form() = default;

void Form::SetBorderStyle(BorderStyle b) {
  if (b == borderStyle_) return;
  borderStyle_ = b;
  Notify(Prop::BorderStyle);
}

void Form::SetFormStyle(FormStyle s) {
  if (s == formStyle_) return;
  formStyle_ = s;
  Notify(Prop::FormStyle);
}

void Form::SetWindowState(WindowState s) {
  if (s == windowState_) return;
  windowState_ = s;
  Notify(Prop::WindowState);
}

void Form::SetClientSize(int width, int height) {
  clientSized_ = true;
  SetBounds(Left(), Top(), width, height);
}

void Form::Show() {
  bool wasVisible = Visible();
  if (App().GetBackend()) Handle();
  // OnShow runs before the window appears, and so before it is activated.
  if (!wasVisible && OnShow) App().Guard(OnShow);
  SetVisible(true);
  BringToFront();
  // Without a backend nothing reports activation: showing is activating.
  if (!App().GetBackend() && !active_) DoActivate();
}

ModalResult Form::ShowModal() {
  if (modal_ || Visible() || !Enabled()) throw common::Error("Cannot make a visible window modal");
  // The forms open now are the owners: disabled while this one is open.
  std::vector<Form*> disabled;
  for (auto& f : App().Forms())
    if (f.get() != this && f->Visible() && f->Enabled()) {
      f->SetEnabled(false);
      disabled.push_back(f.get());
    }
  modal_ = true;
  modalResult_ = mrNone;
  Show();
  Backend* b = App().GetBackend();
  while (b) {
    if (App().Terminated()) {
      modalResult_ = mrCancel;
      break;
    }
    if (!b->HandleMessage()) break;
    if (modalResult_ != mrNone) CloseModal();
    if (modalResult_ != mrNone) break;
  }
  for (Form* f : disabled) f->SetEnabled(true);
  modal_ = false;
  Hide();
  if (active_) DoDeactivate();
  // The owner takes the activation back.
  if (!disabled.empty()) disabled.front()->BringToFront();
  return modalResult_;
}

void Form::CloseModal() {
  if (!CloseQuery()) {
    modalResult_ = mrNone;
    return;
  }
  CloseAction action = CloseAction::Hide;
  if (OnClose) App().Guard([&] { OnClose(action); });
  if (action == CloseAction::None) modalResult_ = mrNone;
}

void Form::FocusChanged(Control* c) {
  if (c == activeControl_) return;
  activeControl_ = c;
  if (c && c->OnEnter) App().Guard(c->OnEnter);
}

namespace {

void CollectTabStops(Control& c, std::vector<Control*>& out) {
  for (Control* child : c.Children()) {
    if (!child->CanFocus()) continue;
    if (child->TabStop) out.push_back(child);
    CollectTabStops(*child, out);
  }
}

Button* AsUsableButton(Control* c) {
  if (!c || c->GetKind() != Control::Kind::Button || !c->CanFocus()) return nullptr;
  return static_cast<Button*>(c);
}

template <class Pred>
Button* FindButton(Control& c, Pred pred) {
  for (Control* child : c.Children()) {
    if (Button* b = AsUsableButton(child); b && pred(*b)) return b;
    if (Button* b = FindButton(*child, pred)) return b;
  }
  return nullptr;
}

}  // namespace

std::vector<Control*> Form::TabStops() {
  std::vector<Control*> stops;
  CollectTabStops(*this, stops);
  return stops;
}

void Form::SelectNext(bool forward) {
  auto stops = TabStops();
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), activeControl_);
  std::size_t n = stops.size();
  std::size_t next;
  if (it == stops.end())
    next = forward ? 0 : n - 1;
  else {
    std::size_t i = static_cast<std::size_t>(it - stops.begin());
    next = forward ? (i + 1) % n : (i + n - 1) % n;
  }
  stops[next]->SetFocus();
}

Button* Form::EnterButton() {
  if (Button* focused = AsUsableButton(activeControl_)) return focused;
  return FindButton(*this, [](Button& b) { return b.Default(); });
}

Button* Form::CancelButton() {
  return FindButton(*this, [](Button& b) { return b.Cancel; });
}

Button* Form::MnemonicButton(char letter) {
  auto lower = [](char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); };
  return FindButton(*this, [&](Button& b) {
    const std::string& t = b.Caption();
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] != '&') continue;
      if (t[i + 1] == '&') {
        ++i;
        continue;
      }
      return lower(t[i + 1]) == lower(letter);
    }
    return false;
  });
}

bool Form::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) App().Guard([&] { OnCloseQuery(canClose); });
  return canClose;
}

void Form::Close() {
  if (destroying_) return;
  // A modal form's loop does the closing.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  CloseAction action = CloseAction::Hide;
  if (OnClose) App().Guard([&] { OnClose(action); });
  if (action == CloseAction::None) return;
  // Closing the main form ends the loop; the window goes with the forms.
  if (App().MainForm() == this) {
    App().Terminate();
    return;
  }
  switch (action) {
    case CloseAction::Minimize:
      SetWindowState(WindowState::Minimized);
      break;
    case CloseAction::Hide:
    case CloseAction::Free:
    case CloseAction::None:
      Hide();
      break;
  }
}

namespace {

int ScaleLength(int v, int m, int d) {
  const long long p = static_cast<long long>(v) * m;
  return static_cast<int>((p >= 0 ? p + d / 2 : p - d / 2) / d);
}

void ScaleTree(Control& c, int m, int d) {
  const Rect& b = c.Bounds();
  c.SetBounds(ScaleLength(b.left, m, d), ScaleLength(b.top, m, d), ScaleLength(b.width, m, d),
              ScaleLength(b.height, m, d));
  // Point sizes follow the screen by themselves; pixel heights do not.
  if (c.GetFont().height > 0) {
    Font f = c.GetFont();
    f.height = ScaleLength(f.height, m, d);
    c.SetFont(f);
  }
  for (Control* child : c.Children()) ScaleTree(*child, m, d);
}

}  // namespace

void Form::ScaleBy(int m, int d) {
  if (m <= 0 || d <= 0 || m == d) return;
  ScaleTree(*this, m, d);
  scaleM_ *= m;
  scaleD_ *= d;
}

int Form::Scale(int designed) const { return ScaleLength(designed, scaleM_, scaleD_); }

void Form::DoCreate() {
  if (OnCreate) App().Guard(OnCreate);
}

void Form::DoActivate() {
  active_ = true;
  if (OnActivate) App().Guard(OnActivate);
}

void Form::DoDeactivate() {
  active_ = false;
  if (OnDeactivate) App().Guard(OnDeactivate);
}

void Form::DoDestroy() {
  if (destroying_) return;
  destroying_ = true;
  if (OnDestroy) App().Guard(OnDestroy);
  DestroyHandle();
}

void Form::KeyDown(int& key, ShiftState shift) {
  if (OnKeyDown) App().Guard([&] { OnKeyDown(key, shift); });
}

void Form::KeyUp(int& key, ShiftState shift) {
  if (OnKeyUp) App().Guard([&] { OnKeyUp(key, shift); });
}

void Form::KeyPress(char& key) {
  if (OnKeyPress) App().Guard([&] { OnKeyPress(key); });
}

void Form::MouseMove(ShiftState shift, int x, int y) {
  if (OnMouseMove) App().Guard([&] { OnMouseMove(shift, x, y); });
}

}  // namespace ui
