#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class Button;

// A top-level window. Derived forms wire their handlers in the constructor
// (OnCreate = [this] { FormCreate(); }) and keep the logic in them.
class Form : public Control {
 public:
  // className names the window class, as the system sees it.
  explicit Form(std::string className);
  ~Form() override;

  const std::string& ClassName() const { return className_; }

  std::function<void()> OnCreate, OnShow, OnActivate, OnDeactivate, OnDestroy;
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void(CloseAction& action)> OnClose;
  std::function<void(int& key, ShiftState shift)> OnKeyDown, OnKeyUp;
  std::function<void(char& key)> OnKeyPress;
  std::function<void(ShiftState shift, int x, int y)> OnMouseMove;

  BorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(BorderStyle b);
  FormStyle GetFormStyle() const { return formStyle_; }
  void SetFormStyle(FormStyle s);
  WindowState GetWindowState() const { return windowState_; }
  void SetWindowState(WindowState s);
  bool KeyPreview = false;

  // Scaled forms grow with the screen's pixels per inch when created (before
  // OnCreate); what code sizes later from the screen itself stays as set.
  bool Scaled = true;
  // Multiplies the bounds of the form and every control on it, and pixel
  // font heights, by m / d (rounded).
  void ScaleBy(int m, int d);
  // A designed length in this form's scale, for sizes set by code.
  int Scale(int designed) const;

  // From now on the bounds' width and height are the client area's; the
  // frame and caption come on top of them.
  void SetClientSize(int width, int height);
  bool ClientSized() const { return clientSized_; }

  void Show();
  void Hide() { SetVisible(false); }
  // Asks OnCloseQuery, then OnClose; closing the main form ends the program.
  void Close();
  bool Active() const { return active_; }

  // Shows the form and handles messages until a button's ModalResult or
  // SetModalResult ends it (Close gives mrCancel); the other forms are
  // disabled meanwhile. Returns the result; mrNone when the messages ran out.
  ui::ModalResult ShowModal();
  ui::ModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(ui::ModalResult r) { modalResult_ = r; }
  bool Modal() const { return modal_; }

  // The control with the keyboard focus (null: the form itself).
  Control* ActiveControl() const { return activeControl_; }
  // The tab stops in Tab order: depth first, each container's children by TabOrder.
  std::vector<Control*> TabStops();
  // Moves the focus to the next (or previous) tab stop, round the end.
  void SelectNext(bool forward);
  // What Enter clicks: the focused button, else the default button.
  Button* EnterButton();
  // What Esc clicks: the cancel button.
  Button* CancelButton();
  // The button whose caption marks this letter with '&'.
  Button* MnemonicButton(char letter);

  // Entry points for the backend (and for tests, headless).
  void DoCreate();
  void DoActivate();
  void DoDeactivate();
  void DoDestroy();
  bool CloseQuery();
  void KeyDown(int& key, ShiftState shift);
  void KeyUp(int& key, ShiftState shift);
  void KeyPress(char& key);
  void MouseMove(ShiftState shift, int x, int y);
  bool Destroying() const { return destroying_; }
  // The peer reports which control took the focus (null: the form itself).
  void FocusChanged(Control* c);

 private:
  std::string className_;
  BorderStyle borderStyle_ = BorderStyle::Sizeable;
  FormStyle formStyle_ = FormStyle::Normal;
  WindowState windowState_ = WindowState::Normal;
  void CloseModal();

  bool active_ = false;
  bool destroying_ = false;
  bool modal_ = false;
  ui::ModalResult modalResult_ = mrNone;
  Control* activeControl_ = nullptr;
  int scaleM_ = 1, scaleD_ = 1;
  bool clientSized_ = false;
};

}  // namespace ui
