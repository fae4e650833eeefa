#include "ui/Form.h"

#include "ui/Application.h"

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

void Form::Show() {
  bool wasVisible = Visible();
  if (App().GetBackend()) Handle();
  // OnShow runs before the window appears, and so before it is activated.
  if (!wasVisible && OnShow) App().Guard(OnShow);
  SetVisible(true);
  BringToFront();
  // Headless, showing is activating; a backend reports activation itself.
  if (!App().GetBackend() && !active_) DoActivate();
}

bool Form::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) App().Guard([&] { OnCloseQuery(canClose); });
  return canClose;
}

void Form::Close() {
  if (destroying_ || !CloseQuery()) return;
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
