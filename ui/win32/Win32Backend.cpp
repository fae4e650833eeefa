#include "ui/win32/Win32Backend.h"

#include "platform/win32/WinApi.h"

#include <map>
#include <set>

#include "platform/win32/Win32Handles.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/MovieControl.h"
#include "ui/win32/Win32Gdi.h"
#include "ui/win32/Win32MoviePeer.h"

namespace ui::win32 {

using platform::win32::FromHwnd;
using platform::win32::ToHwnd;

namespace {

HINSTANCE Instance() { return ::GetModuleHandleA(nullptr); }

COLORREF Resolve(Color c) {
  if (c < 0) return ::GetSysColor(c & 0xFF);
  return static_cast<COLORREF>(c & 0xFFFFFF);
}

ShiftState KeyShift() {
  ShiftState s = 0;
  if (::GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (::GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  return s;
}

ShiftState MouseShift(WPARAM w) {
  ShiftState s = 0;
  if (w & MK_SHIFT) s |= ssShift;
  if (w & MK_CONTROL) s |= ssCtrl;
  return s;
}

LRESULT CALLBACK ControlProc(HWND h, UINT m, WPARAM w, LPARAM l);

void RegisterClassOnce(const std::string& name, UINT style) {
  static std::set<std::string> done;
  if (done.count(name)) return;
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = ControlProc;
  wc.hInstance = Instance();
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
  wc.lpszClassName = name.c_str();
  ::RegisterClassA(&wc);
  done.insert(name);
}

class Win32ControlPeer : public ControlPeer {
 public:
  Win32ControlPeer(Control& c, HWND owner) : control_(c) {
    bool isForm = c.GetKind() == Control::Kind::Form;
    std::string cls = isForm ? static_cast<Form&>(c).ClassName()
                             : (c.GetKind() == Control::Kind::Label ? "TLabel" : "TPanel");
    RegisterClassOnce(cls, isForm ? CS_DBLCLKS : CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    HWND parent = c.Parent() ? ToHwnd(c.Parent()->Handle()) : owner;
    const Rect& b = c.Bounds();
    hwnd_ = ::CreateWindowExA(ExStyle(), cls.c_str(), c.Caption().c_str(), Style(), b.left, b.top, b.width,
                              b.height, parent, nullptr, Instance(), nullptr);
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control_));
    font_.Set(c.GetFont());
    if (isForm && static_cast<Form&>(c).GetFormStyle() == FormStyle::StayOnTop)
      ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  ~Win32ControlPeer() override {
    if (hwnd_) {
      ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
      ::DestroyWindow(hwnd_);
    }
  }

  WindowHandle Handle() const override { return FromHwnd(hwnd_); }

  void Changed(Prop p) override {
    switch (p) {
      case Prop::Bounds: {
        const Rect& b = control_.Bounds();
        ::SetWindowPos(hwnd_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case Prop::Visible:
        if (control_.Visible())
          ::ShowWindow(hwnd_, IsForm() ? ShowCmdForState() : SW_SHOWNA);
        else
          ::ShowWindow(hwnd_, SW_HIDE);
        break;
      case Prop::Enabled:
        ::EnableWindow(hwnd_, control_.Enabled());
        break;
      case Prop::Caption:
        ::SetWindowTextA(hwnd_, control_.Caption().c_str());
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      case Prop::Font:
        font_.Set(control_.GetFont());
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      case Prop::Color:
      case Prop::Alignment:
      case Prop::Invalidate:
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      case Prop::BorderStyle:
        ::SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>(Style() | (::IsWindowVisible(hwnd_) ? WS_VISIBLE : 0)));
        ::SetWindowLongA(hwnd_, GWL_EXSTYLE, static_cast<LONG>(ExStyle()));
        ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        break;
      case Prop::FormStyle:
        ::SetWindowPos(hwnd_,
                       static_cast<Form&>(control_).GetFormStyle() == FormStyle::StayOnTop ? HWND_TOPMOST
                                                                                           : HWND_NOTOPMOST,
                       0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
      case Prop::WindowState:
        if (::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, ShowCmdForState());
        break;
      case Prop::BringToFront:
        if (IsForm()) ::SetForegroundWindow(hwnd_);
        ::BringWindowToTop(hwnd_);
        break;
      case Prop::Focus:
        ::SetFocus(hwnd_);
        break;
    }
  }

  const GdiFont& Font() const { return font_; }

 private:
  bool IsForm() const { return control_.GetKind() == Control::Kind::Form; }

  int ShowCmdForState() const {
    switch (static_cast<Form&>(control_).GetWindowState()) {
      case WindowState::Maximized: return SW_SHOWMAXIMIZED;
      case WindowState::Minimized: return SW_SHOWMINIMIZED;
      default: return SW_SHOWNORMAL;
    }
  }

  DWORD Style() const {
    if (!IsForm()) return WS_CHILD | WS_CLIPSIBLINGS | (control_.Visible() ? WS_VISIBLE : 0);
    switch (static_cast<Form&>(control_).GetBorderStyle()) {
      case BorderStyle::None: return WS_POPUP | WS_CLIPCHILDREN;
      case BorderStyle::Single: return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
      case BorderStyle::Dialog: return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
      default: return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    }
  }

  DWORD ExStyle() const {
    if (!IsForm()) return 0;
    auto& f = static_cast<Form&>(control_);
    DWORD ex = f.GetBorderStyle() == BorderStyle::Dialog ? WS_EX_DLGMODALFRAME : 0;
    if (f.GetFormStyle() == FormStyle::StayOnTop) ex |= WS_EX_TOPMOST;
    return ex;
  }

  Control& control_;
  HWND hwnd_ = nullptr;
  GdiFont font_;
};

// Timers live on one hidden window of the backend.
class Win32TimerPeer : public TimerPeer {
 public:
  Win32TimerPeer(Timer& t, HWND host, std::map<UINT_PTR, Timer*>& table) : timer_(t), host_(host), table_(table) {
    id_ = reinterpret_cast<UINT_PTR>(&t);
    table_[id_] = &t;
    Changed();
  }
  ~Win32TimerPeer() override {
    ::KillTimer(host_, id_);
    table_.erase(id_);
  }
  void Changed() override {
    ::KillTimer(host_, id_);
    if (timer_.Enabled() && timer_.Interval() > 0 && timer_.OnTimer) ::SetTimer(host_, id_, timer_.Interval(), nullptr);
  }

 private:
  Timer& timer_;
  HWND host_;
  std::map<UINT_PTR, Timer*>& table_;
  UINT_PTR id_;
};

std::map<UINT_PTR, Timer*>* timerTable = nullptr;

LRESULT CALLBACK AppProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER && timerTable) {
    auto it = timerTable->find(w);
    if (it != timerTable->end()) it->second->fire();
    return 0;
  }
  if (m == WM_CLOSE) {
    if (Form* f = App().MainForm()) f->Close();
    return 0;
  }
  return ::DefWindowProcA(h, m, w, l);
}

void PaintControl(HWND h, Control& c) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  RECT r;
  ::GetClientRect(h, &r);
  HBRUSH brush = ::CreateSolidBrush(Resolve(c.GetColor()));
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  if (c.GetKind() != Control::Kind::Form && !c.Caption().empty()) {
    auto* peer = static_cast<Win32ControlPeer*>(c.Peer());
    HGDIOBJ old = peer ? ::SelectObject(dc, peer->Font().Get()) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Resolve(c.GetFont().color));
    UINT fmt = DT_SINGLELINE | DT_NOPREFIX;
    if (c.GetAlignment() == Alignment::Center) fmt |= DT_CENTER;
    if (c.GetAlignment() == Alignment::Right) fmt |= DT_RIGHT;
    if (c.GetKind() == Control::Kind::Panel) fmt |= DT_VCENTER;
    ::DrawTextA(dc, c.Caption().c_str(), -1, &r, fmt);
    if (old) ::SelectObject(dc, old);
  }
  ::EndPaint(h, &ps);
}

LRESULT CALLBACK ControlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto* c = reinterpret_cast<Control*>(::GetWindowLongPtrA(h, GWLP_USERDATA));
  if (!c) return ::DefWindowProcA(h, m, w, l);
  Form* form = c->OwnerForm();
  switch (m) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintControl(h, *c);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (form && (c == form || form->KeyPreview)) {
        int key = static_cast<int>(w);
        form->KeyDown(key, KeyShift());
        if (key == 0) return 0;
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (form && (c == form || form->KeyPreview)) {
        int key = static_cast<int>(w);
        form->KeyUp(key, KeyShift());
        if (key == 0) return 0;
      }
      break;
    case WM_CHAR:
      if (form && (c == form || form->KeyPreview)) {
        char ch = static_cast<char>(w);
        form->KeyPress(ch);
        if (ch == 0) return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (c == form) form->MouseMove(MouseShift(w), static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
      break;
    case WM_LBUTTONUP:
      if (c->GetKind() == Control::Kind::Label) static_cast<Label*>(c)->Click();
      break;
    case WM_ACTIVATE:
      if (c == form) {
        if (LOWORD(w) != WA_INACTIVE) form->DoActivate();
        else form->DoDeactivate();
      }
      break;
    case WM_CLOSE:
      if (c == form) {
        form->Close();
        return 0;
      }
      break;
    case WM_QUERYENDSESSION:
      if (c == form) return form->CloseQuery() ? TRUE : FALSE;
      break;
    default:
      break;
  }
  return ::DefWindowProcA(h, m, w, l);
}

class Win32Backend : public Backend {
 public:
  Win32Backend() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = AppProc;
    wc.hInstance = Instance();
    wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = "TApplication";
    ::RegisterClassA(&wc);
    app_ = ::CreateWindowExA(0, "TApplication", App().Title().c_str(),
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                             nullptr, nullptr, Instance(), nullptr);
    timerTable = &timers_;
  }
  ~Win32Backend() override {
    timerTable = nullptr;
    if (icon_) ::DestroyIcon(icon_);
    ::DestroyWindow(app_);
  }

  std::unique_ptr<ControlPeer> CreatePeer(Control& c) override {
    if (c.GetKind() == Control::Kind::Movie)
      return CreateMoviePeer(static_cast<MovieControl&>(c), ToHwnd(c.Parent()->Handle()));
    return std::make_unique<Win32ControlPeer>(c, app_);
  }
  std::unique_ptr<TimerPeer> CreateTimerPeer(Timer& t) override {
    return std::make_unique<Win32TimerPeer>(t, app_, timers_);
  }

  WindowHandle AppHandle() override { return FromHwnd(app_); }
  void AppTitleChanged() override { ::SetWindowTextA(app_, App().Title().c_str()); }
  void AppIconChanged() override {
    HICON icon = static_cast<HICON>(::LoadImageA(nullptr, App().Icon().c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    if (!icon) return;
    if (icon_) ::DestroyIcon(icon_);
    icon_ = icon;
    ::SendMessageA(app_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  }
  void ShowAppWindow(ShowCommand cmd) override { ::ShowWindow(app_, static_cast<int>(cmd)); }

  void Run() override {
    while (!App().Terminated()) {
      if (!ProcessOne()) ::WaitMessage();
    }
  }
  void ProcessMessages() override {
    while (ProcessOne()) {
    }
  }
  void Wake() override { ::PostMessageA(app_, WM_NULL, 0, 0); }

  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    HWND owner = ::GetActiveWindow();
    if (!owner) owner = app_;
    return ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
  }

 private:
  bool ProcessOne() {
    MSG m;
    if (!::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
    if (m.message == WM_QUIT) {
      App().Terminate();
      return true;
    }
    Message um{FromHwnd(m.hwnd), m.message, m.wParam, m.lParam, m.time, m.pt.x, m.pt.y};
    if (App().FilterMessage(um)) return true;
    m.hwnd = ToHwnd(um.hwnd);
    m.message = um.message;
    m.wParam = um.wParam;
    m.lParam = um.lParam;
    ::TranslateMessage(&m);
    ::DispatchMessageA(&m);
    return true;
  }

  HWND app_ = nullptr;
  HICON icon_ = nullptr;
  std::map<UINT_PTR, Timer*> timers_;
};

}  // namespace

std::unique_ptr<Backend> CreateBackend() { return std::make_unique<Win32Backend>(); }

}  // namespace ui::win32
