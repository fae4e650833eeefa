#include "ui/Application.h"

#include <algorithm>

namespace ui {

Application& App() {
  static Application app;
  return app;
}

Application::Application() = default;

Application::~Application() { DestroyForms(); }

void Application::SetBackend(std::unique_ptr<Backend> b) { backend_ = std::move(b); }

void Application::SetTitle(const std::string& t) {
  title_ = t;
  if (backend_) backend_->AppTitleChanged();
}

void Application::SetIcon(const std::string& iconFile) {
  icon_ = iconFile;
  if (backend_) backend_->AppIconChanged();
}

WindowHandle Application::Handle() { return backend_ ? backend_->AppHandle() : 0; }

void Application::ShowAppWindow(ShowCommand cmd) {
  appShow_ = cmd;
  if (backend_) backend_->ShowAppWindow(cmd);
}

int Application::PixelsPerInch() const {
  const int ppi = backend_ ? backend_->PixelsPerInch() : kDesignPixelsPerInch;
  return ppi > 0 ? ppi : kDesignPixelsPerInch;
}

void Application::Adopt(std::unique_ptr<Form> f) {
  Form* form = f.get();
  forms_.push_back(std::move(f));
  // Designed layouts grow with a scaled screen before the form's own code runs.
  if (form->Scaled) form->ScaleBy(PixelsPerInch(), kDesignPixelsPerInch);
  if (!mainForm_) mainForm_ = form;
  form->DoCreate();
}

void Application::Run() {
  if (mainForm_ && mainForm_->Visible() == false && !terminated_) {
    // The main form shows when the loop starts, as the class library does.
    mainForm_->Show();
  }
  if (backend_ && !terminated_) backend_->Run();
}

void Application::ProcessMessages() {
  if (backend_) backend_->ProcessMessages();
}

void Application::Terminate() {
  terminated_ = true;
  if (backend_) backend_->Wake();
}

bool Application::FilterMessage(Message& m) {
  bool handled = false;
  if (OnMessage) Guard([&] { OnMessage(m, handled); });
  return handled;
}

void Application::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
}

void Application::ShowException(const std::string& text) {
  std::string t = text;
  // The error box ends its text with a full stop.
  if (!t.empty() && t.back() != '.') t += '.';
  MessageBox(t, title_, mb::Ok | mb::IconError);
}

int Application::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (backend_) return backend_->MessageBox(text, caption, flags);
  // Nobody to ask: the first button.
  return (flags & 0xF) == mb::YesNo ? mb::IdYes : mb::IdOk;
}

void ShowMessage(const std::string& text) { App().MessageBox(text, App().Title(), mb::Ok); }

int MessageDlg(const std::string& text, MsgDlgType type, unsigned buttons) {
  switch (type) {
    case MsgDlgType::Warning: return App().MessageBox(text, "Warning", buttons | mb::IconWarning);
    case MsgDlgType::Error: return App().MessageBox(text, "Error", buttons | mb::IconError);
    case MsgDlgType::Information: return App().MessageBox(text, "Information", buttons | mb::IconInformation);
    case MsgDlgType::Confirmation: break;
  }
  return App().MessageBox(text, "Confirm", buttons | mb::IconQuestion);
}

void Application::DestroyForms() {
  // Secondary forms first, the main form last.
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if (it->get() != mainForm_) (*it)->DoDestroy();
  if (mainForm_) mainForm_->DoDestroy();
  std::vector<std::unique_ptr<Form>> dying;
  dying.swap(forms_);
  mainForm_ = nullptr;
  dying.clear();
}

void Application::Reset() {
  DestroyForms();
  backend_.reset();
  title_.clear();
  icon_.clear();
  appShow_ = ShowCommand::Normal;
  OnMessage = nullptr;
  terminated_ = false;
}

}  // namespace ui
