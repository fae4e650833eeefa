#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/Form.h"
#include "ui/Types.h"

namespace ui {

// Message box flags (the system's values).
namespace mb {
constexpr unsigned Ok = 0x0, OkCancel = 0x1, YesNo = 0x4;
constexpr unsigned IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40;
constexpr int IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7;
}  // namespace mb

// The application object: hidden window with the taskbar presence, the
// forms, the message loop and its filter, and the error box.
// Pixels per inch at which forms are laid out.
constexpr int kDesignPixelsPerInch = 96;

class Application {
 public:
  Application();
  ~Application();

  void SetBackend(std::unique_ptr<Backend> b);
  Backend* GetBackend() const { return backend_.get(); }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& t);
  const std::string& Icon() const { return icon_; }
  void SetIcon(const std::string& iconFile);
  WindowHandle Handle();
  void ShowAppWindow(ShowCommand cmd);
  ShowCommand AppWindowShow() const { return appShow_; }

  // Sees each message taken from the queue before it is dispatched; may
  // rewrite it or set handled to drop it.
  std::function<void(Message& msg, bool& handled)> OnMessage;

  // Creates a form; the first one becomes the main form. Its OnCreate runs
  // inside the handler boundary.
  template <class T, class... Args>
  T& CreateForm(Args&&... args) {
    auto f = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *f;
    Adopt(std::move(f));
    return ref;
  }
  Form* MainForm() const { return mainForm_; }
  // The screen's pixels per inch; forms are designed at 96.
  int PixelsPerInch() const;
  const std::vector<std::unique_ptr<Form>>& Forms() const { return forms_; }

  void Run();
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Runs an event handler; an exception it throws is shown in the error box.
  void Guard(const std::function<void()>& handler);
  void ShowException(const std::string& text);
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

  // Called by the backend for each queued message; true when it was handled.
  bool FilterMessage(Message& m);
  // Destroys the forms (OnDestroy first), main form last.
  void DestroyForms();

  // Back to a fresh state, without a backend (tests).
  void Reset();

 private:
  void Adopt(std::unique_ptr<Form> f);

  std::unique_ptr<Backend> backend_;
  std::string title_, icon_;
  ShowCommand appShow_ = ShowCommand::Normal;
  Form* mainForm_ = nullptr;
  std::vector<std::unique_ptr<Form>> forms_;
  bool terminated_ = false;
};

// The program's one application object.
Application& App();

// The plain message box: the application title as its caption, OK only.
void ShowMessage(const std::string& text);

// The message dialog: its caption names its kind ("Confirm", ...). Returns
// the id of the button pressed.
enum class MsgDlgType { Warning, Error, Information, Confirmation };
int MessageDlg(const std::string& text, MsgDlgType type, unsigned buttons);

}  // namespace ui
