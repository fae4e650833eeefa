/*
 * Implements the window backend on the Win32 API, where each model control gets a peer that owns
 * its window and keeps it in step with the model. Win32ControlPeer draws forms, panels, labels,
 * pages, images and the default gauge in window classes of its own, and NativePeer wraps system
 * controls whose notifications come back through the parent's ControlProc. Model changes reach a
 * peer through Changed, and user actions go back into the model through Command, Scroll and the
 * ControlProc cases. Win32Backend owns a hidden application window that owns the forms, hosts
 * every timer and runs the message loop that feeds the dialog keys and the application's message
 * filter.
 */
#include "ui/win32/Win32Backend.h"

#include "platform/win32/WinApi.h"

#include <commctrl.h>

#include <cstring>
#include <map>
#include <set>

#include "common/Errors.h"
#include "platform/win32/Utf.h"
#include "platform/win32/Win32Handles.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/MovieControl.h"
#include "ui/StdCtrls.h"
#include "ui/win32/Win32Gdi.h"
#include "ui/win32/Win32MoviePeer.h"
#include "ui/win32/Win32Peer.h"

namespace ui::win32 {

using platform::win32::FromHwnd;
using platform::win32::Narrow;
using platform::win32::ToHwnd;
using platform::win32::Widen;

namespace {

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

COLORREF Resolve(Color c) {
  // A negative colour names a system colour by its low byte: 0x80000005 read as a signed int is
  // negative, so it becomes GetSysColor(5). Any other value keeps its low 24 bits as an RGB
  // triple.
  if (c < 0) return ::GetSysColor(c & 0xFF);
  return static_cast<COLORREF>(c & 0xFFFFFF);
}

ShiftState KeyShift() {
  ShiftState s = 0;
  // GetKeyState sets the sign bit while a key is held down, so a negative result means the key is
  // down.
  if (::GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (::GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  return s;
}

// Mouse messages carry Shift and Ctrl in wParam but not Alt, so ssAlt is never set here.
ShiftState MouseShift(WPARAM w) {
  ShiftState s = 0;
  if (w & MK_SHIFT) s |= ssShift;
  if (w & MK_CONTROL) s |= ssCtrl;
  return s;
}

std::wstring WindowText(HWND h) {
  int n = ::GetWindowTextLengthW(h);
  // The buffer has room for the terminator, and the string is then cut to the count actually
  // copied. A window with no text gives an empty string.
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
  int got = ::GetWindowTextW(h, w.data(), n + 1);
  w.resize(static_cast<size_t>(got > 0 ? got : 0));
  return w;
}

// These kinds hold child controls: they get WS_CLIPCHILDREN and WS_EX_CONTROLPARENT, so the dialog
// keys can move into them.
bool IsContainer(Control::Kind k) {
  return k == Control::Kind::Form || k == Control::Kind::Panel || k == Control::Kind::Notebook ||
         k == Control::Kind::Page || k == Control::Kind::Custom;
}

LRESULT CALLBACK ControlProc(HWND h, UINT m, WPARAM w, LPARAM l);

// Each class name is registered once per process, and all of these classes share ControlProc.
// Later calls with the same name ignore the style they pass.
void RegisterClassOnce(const std::wstring& name, UINT style) {
  static std::set<std::wstring> done;
  if (done.count(name)) return;
  WNDCLASSW wc{};
  wc.style = style;
  wc.lpfnWndProc = ControlProc;
  wc.hInstance = Instance();
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wc.lpszClassName = name.c_str();
  ::RegisterClassW(&wc);
  done.insert(name);
}

// The window a control's window lives in: its parent control's, a foreign
// window it was given, or (forms) the application window that owns them.
HWND ParentHwnd(Control& c, HWND appWindow) {
  // A control's own parent wins over a foreign parent window. Only a form with neither falls back
  // to the application window; any other control with neither throws.
  if (c.Parent()) return ToHwnd(c.Parent()->Handle());
  if (c.ParentWindow()) return ToHwnd(c.ParentWindow());
  if (c.GetKind() == Control::Kind::Form) return appWindow;
  throw common::Error("Control '" + c.Name + "' has no parent window");
}

// A picture drawn by the program, as a top-down 32-bit section.
HBITMAP PixelBitmap(const Picture& p) {
  // A zero or negative size, or fewer pixel entries than width times height, gives no bitmap, so
  // the image shows only its background.
  if (p.width <= 0 || p.height <= 0 || p.pixels->size() < static_cast<std::size_t>(p.width) * p.height) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = p.width;
  // A negative height makes the section top-down, so row 0 of the pixels is the top row.
  bi.bmiHeader.biHeight = -p.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP b = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Copies width*height*4 bytes, one 32-bit BI_RGB pixel each.
  if (b && bits) std::memcpy(bits, p.pixels->data(), static_cast<std::size_t>(p.width) * p.height * 4);
  return b;
}

// Shared by both peer classes: each child window takes the next number as its control id. Forms
// take none.
int nextControlId = 100;  // clear of IDOK and IDCANCEL, which the dialog keys send

// Forms, panels, labels, pages and pictures: windows of our own classes.
class Win32ControlPeer : public Win32Peer {
 public:
  Win32ControlPeer(Control& c, HWND appWindow) : Win32Peer(c) {
    bool isForm = c.GetKind() == Control::Kind::Form;
    // A form is registered under its own class name. The other kinds share a fixed class per kind,
    // and that class also repaints on any resize.
    std::wstring cls = isForm ? Widen(static_cast<Form&>(c).ClassName()) : ClassFor(c.GetKind());
    RegisterClassOnce(cls, isForm ? CS_DBLCLKS : CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
    HWND parent = ParentHwnd(c, appWindow);
    const RECT b = OuterRect();
    Attach(::CreateWindowExW(ExStyle(), cls.c_str(), Widen(c.Caption()).c_str(), Style(), b.left, b.top,
                             b.right - b.left, b.bottom - b.top, parent, isForm ? nullptr : reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId++)),
                             Instance(), nullptr));
    font_.Set(c.GetFont());
    // Stay-on-top is also set through WS_EX_TOPMOST in ExStyle; SetWindowPos places the new window
    // at the top of the topmost band without activating it.
    if (isForm && static_cast<Form&>(c).GetFormStyle() == FormStyle::StayOnTop)
      ::SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!c.Enabled()) ::EnableWindow(hwnd_, FALSE);
    // The picture is loaded once the window exists, and PaintControl later draws the bitmap it
    // leaves behind.
    if (c.GetKind() == Control::Kind::Image) LoadPicture();
  }
  ~Win32ControlPeer() override {
    // The window is detached before the GDI objects are freed, so it cannot paint with them after
    // they are gone.
    Detach();
    if (bitmap_) ::DeleteObject(bitmap_);
    if (brush_) ::DeleteObject(brush_);
  }

  void Changed(Prop p) override {
    switch (p) {
      case Prop::Bounds:
        // A client-sized form's bounds are its client area, so the outer rectangle is worked out
        // again here instead of using the base class's placement.
        if (IsForm() && static_cast<Form&>(control_).ClientSized()) {
          const RECT b = OuterRect();
          ::SetWindowPos(hwnd_, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
          Win32Peer::Changed(p);
        }
        break;
      case Prop::Visible:
        if (control_.Visible())
          ::ShowWindow(hwnd_, IsForm() ? ShowCmdForState() : SW_SHOWNA);
        else
          ::ShowWindow(hwnd_, SW_HIDE);
        break;
      case Prop::Caption:
        ::SetWindowTextW(hwnd_, Widen(control_.Caption()).c_str());
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      case Prop::Font:
        font_.Set(control_.GetFont());
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      case Prop::Color:
        // Only the brush is dropped; Brush() builds a new one in the new colour the next time a
        // child asks.
        if (brush_) ::DeleteObject(brush_);
        brush_ = nullptr;
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      case Prop::Alignment:
      case Prop::Invalidate:
      case Prop::Range:
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      case Prop::Picture:
        LoadPicture();
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      case Prop::BorderStyle:
        ::SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(Style() | (::IsWindowVisible(hwnd_) ? WS_VISIBLE : 0)));
        ::SetWindowLongW(hwnd_, GWL_EXSTYLE, static_cast<LONG>(ExStyle()));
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
        // A hidden form keeps its state until Prop::Visible shows it with ShowCmdForState.
        if (::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, ShowCmdForState());
        break;
      case Prop::BringToFront:
        // Only a top-level form can take the foreground; every window is also raised among its
        // siblings.
        if (IsForm()) ::SetForegroundWindow(hwnd_);
        ::BringWindowToTop(hwnd_);
        break;
      default:
        Win32Peer::Changed(p);
        break;
    }
  }

  const GdiFont& Font() const { return font_; }
  HBITMAP Bitmap() const { return bitmap_; }
  // The brush children of this container paint their background with.
  HBRUSH Brush() {
    // Created on first use and kept until the colour changes or the peer goes. WM_CTLCOLOR*
    // replies return it without handing it over.
    if (!brush_) brush_ = ::CreateSolidBrush(Resolve(control_.GetColor()));
    return brush_;
  }

 private:
  static std::wstring ClassFor(Control::Kind k) {
    switch (k) {
      case Control::Kind::Label: return L"TLabel";
      case Control::Kind::Image: return L"TImage";
      case Control::Kind::Notebook: return L"TNotebook";
      case Control::Kind::Page: return L"TPage";
      case Control::Kind::Gauge: return L"TGauge";
      // Panels and any other kind without a class of their own share TPanel.
      default: return L"TPanel";
    }
  }

  bool IsForm() const { return control_.GetKind() == Control::Kind::Form; }

  // The window rectangle for the bounds; a client-sized form adds its frame.
  RECT OuterRect() const {
    const Rect& b = control_.Bounds();
    RECT r{b.left, b.top, b.left + b.width, b.top + b.height};
    if (IsForm() && static_cast<const Form&>(control_).ClientSized()) {
      // AdjustWindowRectEx grows the client rectangle by the frame for the current styles. The
      // result keeps the bounds' left and top and takes only the grown width and height.
      RECT frame{0, 0, b.width, b.height};
      ::AdjustWindowRectEx(&frame, Style(), FALSE, ExStyle());
      r = RECT{b.left, b.top, b.left + (frame.right - frame.left), b.top + (frame.bottom - frame.top)};
    }
    return r;
  }

  void LoadPicture() {
    // Any earlier bitmap is freed first, so an empty picture leaves the image with no bitmap.
    if (bitmap_) ::DeleteObject(bitmap_);
    bitmap_ = nullptr;
    const Picture& p = static_cast<Image&>(control_).GetPicture();
    if (p.Empty()) return;
    // Pixels drawn by the program win over a file name.
    if (p.pixels) {
      bitmap_ = PixelBitmap(p);
      return;
    }
    // A file that fails to load leaves bitmap_ null, and the image then paints only its
    // background.
    bitmap_ = static_cast<HBITMAP>(::LoadImageW(nullptr, Widen(p.file).c_str(), IMAGE_BITMAP, 0, 0,
                                                LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  }

  int ShowCmdForState() const {
    switch (static_cast<Form&>(control_).GetWindowState()) {
      case WindowState::Maximized: return SW_SHOWMAXIMIZED;
      case WindowState::Minimized: return SW_SHOWMINIMIZED;
      default: return SW_SHOWNORMAL;
    }
  }

  DWORD Style() const {
    if (!IsForm()) {
      // Child windows include WS_VISIBLE here because they are created visible or hidden in one
      // step.
      DWORD s = WS_CHILD | WS_CLIPSIBLINGS | (control_.Visible() ? WS_VISIBLE : 0);
      if (IsContainer(control_.GetKind())) s |= WS_CLIPCHILDREN;
      return s;
    }
    switch (static_cast<Form&>(control_).GetBorderStyle()) {
      // Borderless and dialog forms are popups. Single and the default overlapped style give a
      // caption; Single has no sizing frame and no maximize box.
      case BorderStyle::None: return WS_POPUP | WS_CLIPCHILDREN;
      case BorderStyle::Single: return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
      case BorderStyle::Dialog: return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
      default: return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    }
  }

  DWORD ExStyle() const {
    // The dialog keys walk into containers that say they hold controls.
    if (!IsForm()) return IsContainer(control_.GetKind()) ? WS_EX_CONTROLPARENT : 0;
    auto& f = static_cast<Form&>(control_);
    // Every form is a control parent, so Tab can reach the controls on it.
    DWORD ex = WS_EX_CONTROLPARENT;
    if (f.GetBorderStyle() == BorderStyle::Dialog) ex |= WS_EX_DLGMODALFRAME;
    if (f.GetFormStyle() == FormStyle::StayOnTop) ex |= WS_EX_TOPMOST;
    return ex;
  }

  GdiFont font_;
  HBITMAP bitmap_ = nullptr;
  HBRUSH brush_ = nullptr;
};

// The system's own controls; what the user does comes back through
// Command and Scroll, sent by the parent window.
class NativePeer : public Win32Peer {
 public:
  NativePeer(Control& c, HWND parent) : Win32Peer(c) {
    const Rect& b = c.Bounds();
    // Only system controls get WS_TABSTOP, from the model's TabStop flag.
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (c.Visible() ? WS_VISIBLE : 0) | (c.TabStop ? WS_TABSTOP : 0);
    DWORD ex = 0;
    // Buttons and any kind without a case here use the BUTTON class.
    const wchar_t* cls = L"BUTTON";
    std::wstring text;
    switch (c.GetKind()) {
      case Control::Kind::Button:
        style |= static_cast<Button&>(c).Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        text = Widen(c.Caption());
        break;
      case Control::Kind::TrackBar:
        cls = TRACKBAR_CLASSW;
        style |= TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | TBS_FIXEDLENGTH;
        break;
      case Control::Kind::Edit:
        cls = L"EDIT";
        ex = WS_EX_CLIENTEDGE;
        style |= ES_AUTOHSCROLL | (static_cast<Edit&>(c).ReadOnly ? ES_READONLY : 0);
        text = Widen(static_cast<Edit&>(c).Text());
        break;
      case Control::Kind::Memo: {
        auto& memo = static_cast<Memo&>(c);
        cls = L"EDIT";
        ex = WS_EX_CLIENTEDGE;
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | (memo.ReadOnly ? ES_READONLY : 0) |
                 (memo.WordWrap ? 0 : ES_AUTOHSCROLL | WS_HSCROLL) | (memo.VerticalScrollBar ? WS_VSCROLL : 0);
        text = Widen(memo.Text());
        break;
      }
      case Control::Kind::Gauge:
        cls = PROGRESS_CLASSW;
        style |= PBS_SMOOTH;
        break;
      case Control::Kind::ListBox:
        cls = L"LISTBOX";
        ex = WS_EX_CLIENTEDGE;
        style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
        break;
      default:
        break;
    }
    Attach(::CreateWindowExW(ex, cls, text.c_str(), style, b.left, b.top, b.width, b.height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId++)), Instance(), nullptr));
    font_.Set(c.GetFont());
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    if (!c.Enabled()) ::EnableWindow(hwnd_, FALSE);
    // These push the starting range, position and list items into the new window; for the other
    // kinds both cases do nothing.
    Changed(Prop::Range);
    Changed(Prop::Items);
  }
  ~NativePeer() override { Detach(); }

  void Changed(Prop p) override {
    switch (p) {
      case Prop::Caption:
        if (control_.GetKind() == Control::Kind::Button) ::SetWindowTextW(hwnd_, Widen(control_.Caption()).c_str());
        break;
      case Prop::Font:
        font_.Set(control_.GetFont());
        ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
        break;
      case Prop::Default:
        ::SendMessageW(hwnd_, BM_SETSTYLE,
                       static_cast<Button&>(control_).Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        break;
      case Prop::Text: {
        // What the user just typed is already there: setting it again would move the caret.
        if (reporting_) break;
        std::wstring want = Widen(control_.GetKind() == Control::Kind::Edit ? static_cast<Edit&>(control_).Text()
                                                                           : static_cast<Memo&>(control_).Text());
        // Compared first so that a model set to the text already shown leaves the caret where it
        // is.
        if (WindowText(hwnd_) != want) ::SetWindowTextW(hwnd_, want.c_str());
        break;
      }
      case Prop::Range:
        if (control_.GetKind() == Control::Kind::TrackBar) {
          auto& t = static_cast<TrackBar&>(control_);
          ::SendMessageW(hwnd_, TBM_SETRANGEMIN, FALSE, t.Min());
          ::SendMessageW(hwnd_, TBM_SETRANGEMAX, FALSE, t.Max());
          ::SendMessageW(hwnd_, TBM_SETTICFREQ, static_cast<WPARAM>(t.Frequency()), 0);
          ::SendMessageW(hwnd_, TBM_SETTHUMBLENGTH, static_cast<WPARAM>(t.ThumbLength()), 0);
          ::SendMessageW(hwnd_, TBM_SETLINESIZE, 0, t.LineSize);
          ::SendMessageW(hwnd_, TBM_SETPAGESIZE, 0, t.PageSize);
          // Moved only when the model differs, so a position the user just dragged to is not set
          // again.
          if (::SendMessageW(hwnd_, TBM_GETPOS, 0, 0) != t.Position())
            ::SendMessageW(hwnd_, TBM_SETPOS, TRUE, t.Position());
          ::InvalidateRect(hwnd_, nullptr, TRUE);
        } else if (control_.GetKind() == Control::Kind::Gauge) {
          auto& g = static_cast<Gauge&>(control_);
          ::SendMessageW(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(g.Min()), g.Max());
          ::SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(g.Progress()), 0);
        }
        break;
      case Prop::Items:
        if (control_.GetKind() == Control::Kind::ListBox) {
          auto& l = static_cast<FileList&>(control_);
          // The list is rebuilt only on changes from the model. A selection the user made reports
          // back through Command, and rebuilding then would reset the list's scroll and selection.
          if (!reporting_) {
            ::SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
            for (const auto& item : l.Items())
              ::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
            ::SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(l.ItemIndex()), 0);
          }
        }
        break;
      case Prop::Color:
      case Prop::Invalidate:
        ::InvalidateRect(hwnd_, nullptr, TRUE);
        break;
      default:
        Win32Peer::Changed(p);
        break;
    }
  }

  void Command(int code) override {
    // Any Changed call that the model's setter makes while reporting sees reporting_ set; the
    // earlier value comes back when the scope ends, so nested reports leave it right.
    Reporting scope(reporting_);
    switch (control_.GetKind()) {
      case Control::Kind::Button:
        if (code == BN_CLICKED) static_cast<Button&>(control_).Click();
        break;
      case Control::Kind::Edit:
        // EN_CHANGE comes after every edit, so the model gets the full text each time.
        if (code == EN_CHANGE) static_cast<Edit&>(control_).SetText(Narrow(WindowText(hwnd_)));
        break;
      case Control::Kind::Memo:
        if (code == EN_CHANGE) static_cast<Memo&>(control_).SetText(Narrow(WindowText(hwnd_)));
        break;
      case Control::Kind::ListBox:
        if (code == LBN_SELCHANGE)
          static_cast<FileList&>(control_).SetItemIndex(static_cast<int>(::SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)));
        break;
      default:
        break;
    }
  }

  void Scroll() override {
    // Scroll messages reach every child that sends them, but only track bars read a position.
    if (control_.GetKind() != Control::Kind::TrackBar) return;
    static_cast<TrackBar&>(control_).SetPosition(static_cast<int>(::SendMessageW(hwnd_, TBM_GETPOS, 0, 0)));
  }

 private:
  struct Reporting {
    explicit Reporting(bool& b) : b_(b), old_(b) { b_ = true; }
    ~Reporting() { b_ = old_; }
    bool& b_;
    bool old_;
  };

  GdiFont font_;
  bool reporting_ = false;
};

// Timers live on one hidden window of the backend.
class Win32TimerPeer : public TimerPeer {
 public:
  Win32TimerPeer(Timer& t, HWND host, std::map<UINT_PTR, Timer*>& table) : timer_(t), host_(host), table_(table) {
    // The Timer's address is the timer id, so each live timer has its own id on the shared host
    // window.
    id_ = reinterpret_cast<UINT_PTR>(&t);
    // The table lets AppProc map the id from WM_TIMER back to this Timer.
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

// Set while a backend exists so AppProc, a plain callback, can reach its timer table.
std::map<UINT_PTR, Timer*>* timerTable = nullptr;

LRESULT CALLBACK AppProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TIMER && timerTable) {
    auto it = timerTable->find(w);
    // An id with no entry, such as one for a peer already destroyed, is dropped.
    if (it != timerTable->end()) it->second->fire();
    return 0;
  }
  if (m == WM_CLOSE) {
    // Closing the application window closes the main form instead of destroying the window.
    if (Form* f = App().MainForm()) f->Close();
    return 0;
  }
  return ::DefWindowProcW(h, m, w, l);
}

// The share done in the fore colour, the per cent figure centred on it in
// the colour that stands out on each side of the edge.
void PaintGauge(HDC dc, RECT r, Gauge& g, Win32ControlPeer* peer) {
  ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  RECT done = r;
  // Done in 64 bits so width times percent cannot overflow: a 200-pixel inner width at 37% gives
  // 200*37/100 = 74 pixels of fore colour.
  done.right = r.left + static_cast<int>(static_cast<long long>(r.right - r.left) * g.PercentDone() / 100);
  RECT rest = r;
  rest.left = done.right;
  const COLORREF fore = Resolve(g.ForeColor), back = RGB(255, 255, 255);
  const std::wstring text = std::to_wstring(g.PercentDone()) + L"%";
  HGDIOBJ old = peer ? ::SelectObject(dc, peer->Font().Get()) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  // Each part is filled, then the whole centred figure is drawn clipped to that part in the other
  // colour, so the text changes colour where it crosses the edge.
  for (int part = 0; part < 2; ++part) {
    const RECT& area = part == 0 ? done : rest;
    // A part with no width, at 0% or 100%, is skipped.
    if (area.right <= area.left) continue;
    HBRUSH brush = ::CreateSolidBrush(part == 0 ? fore : back);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
    if (!g.ShowText) continue;
    ::SaveDC(dc);
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    ::SetTextColor(dc, part == 0 ? back : fore);
    RECT t = r;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ::RestoreDC(dc, -1);
  }
  if (old) ::SelectObject(dc, old);
}

void PaintControl(HWND h, Control& c, Win32ControlPeer* peer) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(h, &ps);
  RECT r;
  ::GetClientRect(h, &r);
  // The whole background is painted here; WM_ERASEBKGND returns 1 without erasing, so there is
  // only one fill.
  HBRUSH brush = ::CreateSolidBrush(Resolve(c.GetColor()));
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  if (c.GetKind() == Control::Kind::Gauge) {
    PaintGauge(dc, r, static_cast<Gauge&>(c), peer);
    ::EndPaint(h, &ps);
    return;
  }
  if (c.GetKind() == Control::Kind::Panel) {
    // Indexed by the bevel value; the first entry is zero, so that bevel draws no edge.
    static const UINT edges[] = {0, BDR_SUNKENOUTER, BDR_RAISEDINNER, EDGE_ETCHED};
    if (UINT edge = edges[static_cast<int>(static_cast<Panel&>(c).GetBevel())]) ::DrawEdge(dc, &r, edge, BF_RECT);
  }
  if (c.GetKind() == Control::Kind::Image && peer && peer->Bitmap()) {
    auto& img = static_cast<Image&>(c);
    BITMAP bm{};
    ::GetObjectW(peer->Bitmap(), sizeof bm, &bm);
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, peer->Bitmap());
    if (img.Stretch()) {
      ::SetStretchBltMode(dc, HALFTONE);
      ::SetBrushOrgEx(dc, 0, 0, nullptr);
      ::StretchBlt(dc, 0, 0, r.right, r.bottom, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    } else {
      // Centring can go negative: a 300-pixel bitmap in a 200-pixel client starts at x = -50 and
      // is cut on both sides.
      int x = img.Center() ? (r.right - bm.bmWidth) / 2 : 0;
      int y = img.Center() ? (r.bottom - bm.bmHeight) / 2 : 0;
      ::BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  } else if (c.GetKind() != Control::Kind::Form && !c.Caption().empty()) {
    HGDIOBJ old = peer ? ::SelectObject(dc, peer->Font().Get()) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Resolve(c.GetFont().color));
    const bool wrap = c.GetKind() == Control::Kind::Label && static_cast<Label&>(c).WordWrap;
    UINT fmt = (wrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_NOPREFIX;
    if (c.GetAlignment() == Alignment::Center) fmt |= DT_CENTER;
    if (c.GetAlignment() == Alignment::Right) fmt |= DT_RIGHT;
    // DT_VCENTER applies only to single-line text, which panels always are.
    if (c.GetKind() == Control::Kind::Panel) fmt |= DT_VCENTER;
    std::wstring text = Widen(c.Caption());
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt);
    if (old) ::SelectObject(dc, old);
  }
  ::EndPaint(h, &ps);
}

// Gives the focus to the control the form had focused, or its first tab stop.
void FocusFirst(Form& form) {
  Control* c = form.ActiveControl();
  // Gives focus directly to the remembered control only if it can take it and its window exists.
  if (c && c->CanFocus() && c->HandleAllocated()) {
    ::SetFocus(ToHwnd(c->Handle()));
    return;
  }
  auto stops = form.TabStops();
  // The first tab stop goes through the control's own SetFocus, not the raw window call.
  if (!stops.empty()) stops.front()->SetFocus();
}

LRESULT CALLBACK ControlProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto* peer = static_cast<Win32ControlPeer*>(Win32Peer::From(h));
  // Messages that arrive before the peer is attached, during CreateWindowExW, get only the default
  // handling.
  if (!peer) return ::DefWindowProcW(h, m, w, l);
  Control* c = &peer->GetControl();
  Form* form = c->OwnerForm();
  switch (m) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintControl(h, *c, peer);
      return 0;
    case WM_COMMAND:
      // From one of our child controls, or a dialog key (IDOK for Enter, IDCANCEL for Esc).
      if (Win32Peer* child = l ? Win32Peer::From(reinterpret_cast<HWND>(l)) : nullptr) {
        child->Command(HIWORD(w));
        return 0;
      }
      if (form && c == form && LOWORD(w) == IDOK) {
        if (Button* b = form->EnterButton()) b->Click();
        return 0;
      }
      if (form && c == form && LOWORD(w) == IDCANCEL) {
        if (Button* b = form->CancelButton()) b->Click();
        return 0;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (Win32Peer* child = l ? Win32Peer::From(reinterpret_cast<HWND>(l)) : nullptr) {
        child->Scroll();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // Track bars and buttons take our background colour.
      ::SetBkColor(reinterpret_cast<HDC>(w), Resolve(c->GetColor()));
      // The brush belongs to the peer, so the system does not free it after this reply.
      return reinterpret_cast<LRESULT>(peer->Brush());
    case WM_SETFOCUS:
      // When a form gets the focus it passes it on to a control, but not while it is being
      // destroyed.
      if (form && c == form && !form->Destroying()) FocusFirst(*form);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Keys reach the form's handlers when the form itself has focus, or from its child windows
      // when KeyPreview is on.
      if (form && (c == form || form->KeyPreview)) {
        int key = static_cast<int>(w);
        form->KeyDown(key, KeyShift());
        // A key that comes back as zero is swallowed without default handling.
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
      // Only character codes below 0x80 are passed on, as a single char.
      if (form && (c == form || form->KeyPreview) && w < 0x80) {
        char ch = static_cast<char>(w);
        form->KeyPress(ch);
        if (ch == 0) return 0;
      }
      break;
    case WM_MOUSEMOVE:
      // Only the form's own window reports mouse moves. The short casts keep negative coordinates
      // negative.
      if (c == form) form->MouseMove(MouseShift(w), static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
      break;
    case WM_SETCURSOR:
      // Only the client area gets the hand cursor; the frame and borders keep theirs.
      if (c->MouseCursor == Cursor::HandPoint && LOWORD(l) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        return TRUE;
      }
      break;
    case WM_LBUTTONUP:
      // Labels have no notification of their own, so a left button release on one counts as a
      // click.
      if (c->GetKind() == Control::Kind::Label) static_cast<Label*>(c)->Click();
      break;
    case WM_ACTIVATE:
      if (c == form) {
        if (LOWORD(w) != WA_INACTIVE)
          form->DoActivate();
        else
          form->DoDeactivate();
      }
      break;
    case WM_CLOSE:
      if (c == form) {
        form->Close();
        return 0;
      }
      break;
    case WM_QUERYENDSESSION:
      // The form's CloseQuery decides whether the session may end.
      if (c == form) return form->CloseQuery() ? TRUE : FALSE;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(h, m, w, l);
}

class Win32Backend : public Backend {
 public:
  Win32Backend() {
    // Registers the common control classes that the track bar and progress peers create.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);
    WNDCLASSW wc{};
    wc.lpfnWndProc = AppProc;
    wc.hInstance = Instance();
    wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.lpszClassName = L"TApplication";
    ::RegisterClassW(&wc);
    // A zero-size popup that stays hidden until ShowAppWindow; it owns the forms and hosts every
    // timer.
    app_ = ::CreateWindowExW(0, L"TApplication", Widen(App().Title()).c_str(),
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                             nullptr, nullptr, Instance(), nullptr);
    // From here on AppProc can find the timers. The destructor clears this before the window goes.
    timerTable = &timers_;
  }
  ~Win32Backend() override {
    timerTable = nullptr;
    if (icon_) ::DestroyIcon(icon_);
    ::DestroyWindow(app_);
  }

  std::unique_ptr<ControlPeer> CreatePeer(Control& c) override {
    switch (c.GetKind()) {
      case Control::Kind::Movie:
        // Movie and native peers are given their parent window here; Win32ControlPeer works its
        // own out from the application window.
        return CreateMoviePeer(static_cast<MovieControl&>(c), ParentHwnd(c, app_));
      case Control::Kind::Button:
      case Control::Kind::TrackBar:
      case Control::Kind::Edit:
      case Control::Kind::Memo:
      case Control::Kind::ListBox:
        return std::make_unique<NativePeer>(c, ParentHwnd(c, app_));
      default:
        return std::make_unique<Win32ControlPeer>(c, app_);
    }
  }
  std::unique_ptr<TimerPeer> CreateTimerPeer(Timer& t) override {
    return std::make_unique<Win32TimerPeer>(t, app_, timers_);
  }

  WindowHandle AppHandle() override { return FromHwnd(app_); }
  void AppTitleChanged() override { ::SetWindowTextW(app_, Widen(App().Title()).c_str()); }
  void AppIconChanged() override {
    HICON icon = static_cast<HICON>(
        ::LoadImageW(nullptr, Widen(App().Icon()).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    // A file that fails to load keeps the current icon.
    if (!icon) return;
    if (icon_) ::DestroyIcon(icon_);
    icon_ = icon;
    ::SendMessageW(app_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  }
  void ShowAppWindow(ShowCommand cmd) override { ::ShowWindow(app_, static_cast<int>(cmd)); }

  void Run() override {
    while (!App().Terminated()) {
      // WaitMessage blocks only when the queue is empty, and the loop checks Terminated after
      // every message.
      if (!ProcessOne()) ::WaitMessage();
    }
  }
  void ProcessMessages() override {
    while (ProcessOne()) {
    }
  }
  bool HandleMessage() override {
    // Handles at most one message and always reports true.
    if (!ProcessOne()) ::WaitMessage();
    return true;
  }
  // WM_NULL does nothing, but posting it makes a blocked WaitMessage return.
  void Wake() override { ::PostMessageW(app_, WM_NULL, 0, 0); }

  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    // The message box is owned by the active window, or by the application window when none is
    // active.
    HWND owner = ::GetActiveWindow();
    if (!owner) owner = app_;
    return ::MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags);
  }

  int PixelsPerInch() override {
    // The system's scale (Windows 10 1607 and later), else the screen's.
    using GetDpiForSystemFn = UINT(WINAPI*)();
    // Looked up at run time so that systems without GetDpiForSystem still load and use the
    // screen's figure instead.
    if (HMODULE user = ::GetModuleHandleW(L"user32.dll")) {
      if (auto fn = reinterpret_cast<GetDpiForSystemFn>(
              reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForSystem"))))
        if (UINT dpi = fn()) return static_cast<int>(dpi);
    }
    HDC screen = ::GetDC(nullptr);
    // 96 is the fallback when no screen device context can be had.
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi;
  }

 private:
  // The form a message's window belongs to, when it is one of ours with
  // controls the dialog keys can reach.
  static HWND DialogOf(HWND h) {
    if (!h) return nullptr;
    // Messages for a child control are traced to its top-level window.
    HWND root = ::GetAncestor(h, GA_ROOT);
    Win32Peer* peer = Win32Peer::From(root);
    if (!peer || peer->GetControl().GetKind() != Control::Kind::Form) return nullptr;
    auto& form = static_cast<Form&>(peer->GetControl());
    // A form with no tab stops gets no dialog key handling.
    return form.TabStops().empty() ? nullptr : root;
  }

  bool ProcessOne() {
    MSG m;
    if (!::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return false;
    if (m.message == WM_QUIT) {
      // WM_QUIT only marks the application as terminated; Run then ends its loop.
      App().Terminate();
      return true;
    }
    Message um{FromHwnd(m.hwnd), m.message, m.wParam, m.lParam, m.time, m.pt.x, m.pt.y};
    // The filter may take the message, or change it before it is dispatched.
    if (App().FilterMessage(um)) return true;
    // Window, message, wParam and lParam are copied back from the filter; the time and point it
    // cannot change.
    m.hwnd = ToHwnd(um.hwnd);
    m.message = um.message;
    m.wParam = um.wParam;
    m.lParam = um.lParam;
    // Tab, Enter, Esc and mnemonics, as the system's dialogs have them.
    if (HWND dlg = DialogOf(m.hwnd); dlg && ::IsDialogMessageW(dlg, &m)) return true;
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
    return true;
  }

  HWND app_ = nullptr;
  HICON icon_ = nullptr;
  std::map<UINT_PTR, Timer*> timers_;
};

}  // namespace

std::unique_ptr<Backend> CreateBackend() { return std::make_unique<Win32Backend>(); }

}  // namespace ui::win32
