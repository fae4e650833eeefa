#pragma once
// What every window of a control shares: the link from the window back to
// its peer, the keyboard focus reported to the form, the place among the
// siblings (which is the Tab order the system's dialog keys follow), and the
// plain properties every window has.
#include "platform/win32/WinApi.h"

#include <commctrl.h>

#include "platform/win32/Win32Handles.h"
#include "ui/Backend.h"
#include "ui/Control.h"
#include "ui/Form.h"

namespace ui::win32 {

class Win32Peer : public ControlPeer {
 public:
  explicit Win32Peer(Control& c) : control_(c) {}
  ~Win32Peer() override = default;
  Win32Peer(const Win32Peer&) = delete;
  Win32Peer& operator=(const Win32Peer&) = delete;

  WindowHandle Handle() const override { return platform::win32::FromHwnd(hwnd_); }
  Control& GetControl() const { return control_; }

  // The peer of one of our windows, or null.
  static Win32Peer* From(HWND h) { return h ? static_cast<Win32Peer*>(::GetPropW(h, kProp)) : nullptr; }

  // A notification code the control sent to its parent (WM_COMMAND).
  virtual void Command(int /*code*/) {}
  // The control's scroll message to its parent (track bars).
  virtual void Scroll() {}

  void Changed(Prop p) override {
    switch (p) {
      case Prop::Bounds: {
        const Rect& b = control_.Bounds();
        ::SetWindowPos(hwnd_, nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case Prop::Visible:
        ::ShowWindow(hwnd_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
        break;
      case Prop::Enabled:
        ::EnableWindow(hwnd_, control_.Enabled());
        break;
      case Prop::Focus:
        ::SetFocus(hwnd_);
        break;
      case Prop::BringToFront:
        ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
      case Prop::TabOrder:
        if (control_.Parent())
          for (Control* c : control_.Parent()->Children())
            if (auto* p = static_cast<Win32Peer*>(c->Peer())) p->PlaceAmongSiblings();
        break;
      default:
        break;
    }
  }

 protected:
  void Attach(HWND h) {
    hwnd_ = h;
    if (!h) return;
    ::SetPropW(h, kProp, this);
    ::SetWindowSubclass(h, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
    PlaceAmongSiblings();
  }
  void Detach() {
    if (!hwnd_) return;
    ::RemoveWindowSubclass(hwnd_, SubclassProc, 1);
    ::RemovePropW(hwnd_, kProp);
    ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }

  // Siblings lie in the order of the parent's list, first on top: the
  // order Tab follows.
  void PlaceAmongSiblings() {
    if (!control_.Parent() || !hwnd_) return;
    HWND after = HWND_TOP;
    for (Control* c : control_.Parent()->Children()) {
      if (c == &control_) break;
      if (auto* p = static_cast<Win32Peer*>(c->Peer()); p && p->hwnd_) after = p->hwnd_;
    }
    ::SetWindowPos(hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  Control& control_;
  HWND hwnd_ = nullptr;

 private:
  static constexpr const wchar_t* kProp = L"GlintrexPeer";

  static LRESULT CALLBACK SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32Peer*>(data);
    Control& c = self->control_;
    Form* form = c.OwnerForm();
    if (m == WM_SETFOCUS && form && form != &c && !form->Destroying()) {
      LRESULT r = ::DefSubclassProc(h, m, w, l);
      form->FocusChanged(&c);
      return r;
    }
    if (m == WM_GETDLGCODE && c.GetKind() == Control::Kind::Memo && l) {
      // A memo keeps Enter for new lines, but Tab and Esc stay dialog keys,
      // as on the class library's forms (no tab characters, Esc cancels).
      LRESULT r = ::DefSubclassProc(h, m, w, l);
      auto* msg = reinterpret_cast<const MSG*>(l);
      if (msg->message == WM_KEYDOWN && (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE))
        r &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
      return r;
    }
    return ::DefSubclassProc(h, m, w, l);
  }
};

}  // namespace ui::win32
