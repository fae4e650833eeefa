#pragma once
// The headless ui backend: peers without windows, a scripted message queue,
// and the parts of the system the forms rely on, done the way the system
// does them: activation when a form shows, the keyboard focus, the dialog
// keys (Tab, Shift+Tab, Enter, Esc, Alt+mnemonic) for a form with tab stops,
// a button's click on release, typing into an edit, keys on a track bar,
// and message boxes answered by the test.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "ui/Backend.h"
#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/StdCtrls.h"

namespace testing_support {

class HeadlessBackend : public ui::Backend {
 public:
  struct Box {
    std::string text, caption;
    unsigned flags;
  };
  // Every message box shown, in order.
  std::vector<Box> boxes;
  // Answers a box; unset, the first button (OK or Yes) is pressed.
  std::function<int(const Box&)> answerBox;
  // Every message that was dispatched, after the application's filter.
  std::vector<ui::Message> dispatched;
  // Told of every property change a control passes to its peer.
  std::function<void(ui::Control&, ui::Prop)> onChange;

  // What the user does, queued for the message loop (ProcessMessages, Run,
  // or a modal form's loop).
  void Post(const ui::Message& m, ui::ShiftState shift = 0);
  void PostAction(std::function<void()> action);
  // Left press and release over the control.
  void Click(ui::Control& c);
  // A key pressed and released; it goes to the focused control of the
  // active form (or to the form). Alt makes it a system key.
  void Key(int vk, ui::ShiftState shift = 0);
  // Characters typed into the focused control.
  void Type(const std::string& utf8);
  // The slider's thumb dragged to a position.
  void Drag(ui::TrackBar& t, int position);
  // A list line clicked.
  void Select(ui::FileList& l, int index);

  ui::Form* ActiveForm() const { return active_; }

  // ui::Backend
  std::unique_ptr<ui::ControlPeer> CreatePeer(ui::Control& c) override;
  std::unique_ptr<ui::TimerPeer> CreateTimerPeer(ui::Timer& t) override;
  ui::WindowHandle AppHandle() override { return appHandle_; }
  void AppTitleChanged() override {}
  void AppIconChanged() override {}
  void ShowAppWindow(ui::ShowCommand) override {}
  void Run() override { ProcessMessages(); }
  void ProcessMessages() override;
  bool HandleMessage() override;
  void Wake() override {}
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
  int PixelsPerInch() override { return pixelsPerInch; }
  // The screen's scale the forms see (96 at 100 %).
  int pixelsPerInch = 96;

  // For the peers.
  ui::WindowHandle NewHandle() { return nextHandle_ += 4; }
  void Activate(ui::Form* f);
  void Deactivate(ui::Form* f);
  // A form's peer is gone: no more messages reach it.
  void Forget(ui::Form* f) {
    if (active_ == f) active_ = nullptr;
  }

 private:
  struct Posted {
    ui::Message m;
    ui::ShiftState shift;
  };
  using Item = std::variant<Posted, std::function<void()>>;

  ui::Control* Find(ui::WindowHandle h);
  ui::WindowHandle FocusTarget();
  void Dispatch(const ui::Message& m, ui::ShiftState shift);
  bool DialogKey(ui::Form& form, ui::Control& target, const ui::Message& m, ui::ShiftState shift);
  void ControlKey(ui::Control& target, int key);
  void ControlChar(ui::Control& target, std::uint32_t codePoint);

  std::deque<Item> queue_;
  ui::Form* active_ = nullptr;
  ui::Control* pressed_ = nullptr;
  ui::WindowHandle nextHandle_ = 0x10000;
  ui::WindowHandle appHandle_ = 0x0FFF0;
};

// Resets the application and gives it a fresh headless backend.
HeadlessBackend& InstallHeadlessUi();

}  // namespace testing_support
