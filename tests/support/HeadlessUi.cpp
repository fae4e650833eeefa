/*
 * Runs the UI library without a windowing system. Each control gets a HeadlessPeer whose handle
 * comes from the backend, and visibility, bring-to-front and focus changes on the peer update the
 * active form and the focused control. Tests simulate input by queueing posted messages or
 * deferred actions; nothing happens until HandleMessage or ProcessMessages drains the queue in
 * FIFO order. Each message is passed to App().FilterMessage before Dispatch, which finds the
 * target by handle, lets dialog keys act first, and then routes keys, characters and clicks to the
 * form and control. Message boxes are recorded and answered by answerBox or by a default.
 */
#include "tests/support/HeadlessUi.h"

#include <algorithm>

#include "ui/Application.h"

namespace testing_support {

namespace {

using ui::Control;
using ui::Prop;
namespace msg = ui::msg;
namespace vk = ui::vk;

class HeadlessPeer : public ui::ControlPeer {
 public:
  // The handle is taken from the backend once, when the peer is created.
  HeadlessPeer(Control& c, HeadlessBackend& b) : control_(c), backend_(b), handle_(b.NewHandle()) {}
  ~HeadlessPeer() override {
    // A form losing its peer tells the backend to forget it.
    if (control_.GetKind() == Control::Kind::Form) backend_.Forget(static_cast<ui::Form*>(&control_));
  }
  ui::WindowHandle Handle() const override { return handle_; }

  void Changed(Prop p) override {
    // The test hook runs before any activation or focus effect of the change.
    if (backend_.onChange) backend_.onChange(control_, p);
    bool isForm = control_.GetKind() == Control::Kind::Form;
    auto* form = isForm ? static_cast<ui::Form*>(&control_) : nullptr;
    switch (p) {
      case Prop::Visible:
        // Hiding a form deactivates it only if it is the active one.
        if (form && !control_.Visible()) backend_.Deactivate(form);
        break;
      case Prop::BringToFront:
        // The system activates a form brought to the front.
        if (form && form->Visible() && form->Enabled()) backend_.Activate(form);
        break;
      case Prop::Focus:
        // Only focusable controls that are not forms report focus changes to their owner form.
        if (!isForm && control_.CanFocus())
          if (ui::Form* f = control_.OwnerForm()) f->FocusChanged(&control_);
        break;
      default:
        break;
    }
  }

 private:
  Control& control_;
  HeadlessBackend& backend_;
  ui::WindowHandle handle_;
};

// Tests run a timer's handler with fire(), as the loop would.
class HeadlessTimerPeer : public ui::TimerPeer {
 public:
  // Changes are ignored; a timer never fires on its own.
  void Changed() override {}
};

// Encodes a code point as one to four UTF-8 bytes; for example, 0xE9 becomes C3 A9.
void AppendUtf8(std::string& s, std::uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | cp >> 18);
    s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes UTF-8 by the lead byte's length: 0xC3 0xA9 gives n=2, mask 0xFF>>3=0x1F, and
// 0x03<<6|0x29=0xE9. A sequence cut short at the end uses only the bytes that remain.
std::vector<std::uint32_t> CodePoints(const std::string& s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The text less its last character (a whole UTF-8 sequence).
std::string DropLast(std::string s) {
  // Pops continuation bytes (10xxxxxx) and then the lead byte; for C3 A9, it pops A9 and then C3.
  // Empty text stays empty.
  while (!s.empty()) {
    bool lead = (static_cast<unsigned char>(s.back()) & 0xC0) != 0x80;
    s.pop_back();
    if (lead) break;
  }
  return s;
}

bool Usable(Control& c) { return c.CanFocus(); }

}  // namespace

std::unique_ptr<ui::ControlPeer> HeadlessBackend::CreatePeer(Control& c) {
  return std::make_unique<HeadlessPeer>(c, *this);
}

std::unique_ptr<ui::TimerPeer> HeadlessBackend::CreateTimerPeer(ui::Timer&) {
  return std::make_unique<HeadlessTimerPeer>();
}

// Does nothing if f is already active; otherwise the old form is deactivated before the new one is
// activated.
void HeadlessBackend::Activate(ui::Form* f) {
  if (f == active_) return;
  if (active_) active_->DoDeactivate();
  active_ = f;
  f->DoActivate();
}

void HeadlessBackend::Deactivate(ui::Form* f) {
  if (f != active_) return;
  active_ = nullptr;
  f->DoDeactivate();
}

void HeadlessBackend::Post(const ui::Message& m, ui::ShiftState shift) { queue_.push_back(Posted{m, shift}); }

void HeadlessBackend::PostAction(std::function<void()> action) { queue_.push_back(std::move(action)); }

// Queues a press (left-button flag 0x0001) and a release on the same handle. Dispatch clicks only
// when both messages reach the same control.
void HeadlessBackend::Click(Control& c) {
  ui::WindowHandle h = c.Handle();
  Post({h, msg::LButtonDown, 0x0001});
  Post({h, msg::LButtonUp});
}

ui::WindowHandle HeadlessBackend::FocusTarget() {
  // With no active form the handle is 0, which Find never matches, so the key is dropped.
  if (!active_) return 0;
  if (Control* c = active_->ActiveControl()) return c->Handle();
  return active_->Handle();
}

void HeadlessBackend::Key(int key, ui::ShiftState shift) {
  // Resolved when the key is taken from the queue: earlier keys may move the focus.
  PostAction([this, key, shift] {
    bool alt = (shift & ui::ssAlt) != 0;
    ui::WindowHandle h = FocusTarget();
    ui::Message down{h, alt ? msg::SysKeyDown : msg::KeyDown, static_cast<std::uintptr_t>(key)};
    if (!ui::App().FilterMessage(down)) Dispatch(down, shift);
    // The target is looked up again because handling the key-down, for example Tab, may have moved
    // the focus.
    ui::Message up{FocusTarget(), alt ? msg::SysKeyUp : msg::KeyUp, static_cast<std::uintptr_t>(key)};
    if (!ui::App().FilterMessage(up)) Dispatch(up, shift);
  });
}

void HeadlessBackend::Type(const std::string& utf8) {
  for (std::uint32_t cp : CodePoints(utf8))
    PostAction([this, cp] {
      ui::Message m{FocusTarget(), msg::Char, cp};
      if (!ui::App().FilterMessage(m)) Dispatch(m, 0);
    });
}

void HeadlessBackend::Drag(ui::TrackBar& t, int position) {
  // The trackbar is captured by reference and must live until the queue is drained.
  PostAction([&t, position] {
    if (t.CanFocus()) t.SetPosition(position);
  });
}

void HeadlessBackend::Select(ui::FileList& l, int index) {
  PostAction([&l, index] {
    if (!l.CanFocus()) return;
    l.SetFocus();
    l.SetItemIndex(index);
  });
}

// Handles exactly one item and returns false only when the queue is empty. The item is removed
// before it runs, so actions that queue more items append safely.
bool HeadlessBackend::HandleMessage() {
  if (queue_.empty()) return false;
  Item item = std::move(queue_.front());
  queue_.pop_front();
  if (auto* action = std::get_if<std::function<void()>>(&item)) {
    (*action)();
    return true;
  }
  Posted& p = std::get<Posted>(item);
  if (!ui::App().FilterMessage(p.m)) Dispatch(p.m, p.shift);
  return true;
}

void HeadlessBackend::ProcessMessages() {
  // Also runs items queued while processing, until the queue is empty.
  while (HandleMessage()) {
  }
}

int HeadlessBackend::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  boxes.push_back({text, caption, flags});
  if (answerBox) return answerBox(boxes.back());
  // The low four bits give the button set; by default YesNo answers Yes and anything else answers
  // OK.
  return (flags & 0xF) == ui::mb::YesNo ? ui::mb::IdYes : ui::mb::IdOk;
}

Control* HeadlessBackend::Find(ui::WindowHandle h) {
  if (!h) return nullptr;
  // A depth-first search over every form and its children, matching only controls whose handles
  // are allocated.
  std::function<Control*(Control&)> walk = [&](Control& c) -> Control* {
    if (c.HandleAllocated() && c.Handle() == h) return &c;
    for (Control* child : c.Children())
      if (Control* hit = walk(*child)) return hit;
    return nullptr;
  };
  for (auto& f : ui::App().Forms())
    if (Control* hit = walk(*f)) return hit;
  return nullptr;
}

void HeadlessBackend::Dispatch(const ui::Message& m, ui::ShiftState shift) {
  // Every message is recorded, even one with no target.
  dispatched.push_back(m);
  Control* target = Find(m.hwnd);
  if (!target) return;
  ui::Form* form = target->OwnerForm();
  if (!form) return;
  // A form with tab stops is a dialog: the dialog manager sees its keys first.
  if (!form->TabStops().empty() && DialogKey(*form, *target, m, shift)) return;
  bool self = target == form;
  switch (m.message) {
    case msg::KeyDown:
    case msg::SysKeyDown: {
      int key = static_cast<int>(m.wParam);
      // The form sees the key when it is the target or has KeyPreview; the control gets nothing if
      // the key is 0 afterwards or the form itself was the target.
      if (self || form->KeyPreview) {
        form->KeyDown(key, shift);
        if (key == 0 || self) return;
      }
      // Alt keys stop at the form, and only a plain KeyDown reaches ControlKey.
      if (m.message == msg::KeyDown) ControlKey(*target, key);
      return;
    }
    case msg::KeyUp:
    case msg::SysKeyUp: {
      int key = static_cast<int>(m.wParam);
      if (self || form->KeyPreview) form->KeyUp(key, shift);
      return;
    }
    case msg::Char: {
      auto cp = static_cast<std::uint32_t>(m.wParam);
      // Only ASCII goes through KeyPress. The handler's character replaces the code point, and 0
      // swallows it.
      if ((self || form->KeyPreview) && cp < 0x80) {
        char ch = static_cast<char>(cp);
        form->KeyPress(ch);
        if (ch == 0 || self) return;
        cp = static_cast<unsigned char>(ch);
      }
      ControlChar(*target, cp);
      return;
    }
    case msg::MouseMove:
      if (self) form->MouseMove(shift, m.ptX, m.ptY);
      return;
    case msg::LButtonDown:
      pressed_ = target;
      // Pressing the mouse focuses a usable tab-stop control and remembers it for the release.
      if (target->TabStop && Usable(*target)) target->SetFocus();
      return;
    case msg::LButtonUp: {
      bool same = pressed_ == target;
      pressed_ = nullptr;
      if (!same || !Usable(*target)) return;
      if (target->GetKind() == Control::Kind::Button) static_cast<ui::Button*>(target)->Click();
      if (target->GetKind() == Control::Kind::Label) static_cast<ui::Label*>(target)->Click();
      return;
    }
    case msg::Close:
      if (self) form->Close();
      return;
    default:
      return;
  }
}

// Returns true when the key is consumed. Alt with a key code from '0' to 'Z' clicks the form's
// mnemonic button, if there is one.
bool HeadlessBackend::DialogKey(ui::Form& form, Control& target, const ui::Message& m, ui::ShiftState shift) {
  if (m.message == msg::SysKeyDown) {
    auto key = static_cast<int>(m.wParam);
    if (key < '0' || key > 'Z') return false;
    if (ui::Button* b = form.MnemonicButton(static_cast<char>(key))) {
      b->Click();
      return true;
    }
    return false;
  }
  // Keys with Ctrl or Alt held are not dialog keys.
  if (m.message != msg::KeyDown || (shift & (ui::ssCtrl | ui::ssAlt))) return false;
  switch (static_cast<int>(m.wParam)) {
    case vk::Tab:
      // Shift+Tab moves the focus backwards.
      form.SelectNext((shift & ui::ssShift) == 0);
      return true;
    case vk::Return:
      // A multi-line edit keeps Enter for a new line.
      if (target.GetKind() == Control::Kind::Memo && !static_cast<ui::Memo&>(target).ReadOnly) return false;
      // Enter and Escape are consumed even when the form has no matching button.
      if (ui::Button* b = form.EnterButton()) b->Click();
      return true;
    case vk::Escape:
      if (ui::Button* b = form.CancelButton()) b->Click();
      return true;
    default:
      return false;
  }
}

// Only trackbars respond: arrow keys move by LineSize, Prior and Next move by PageSize, and Home
// and End jump to the ends.
void HeadlessBackend::ControlKey(Control& target, int key) {
  if (target.GetKind() != Control::Kind::TrackBar) return;
  auto& t = static_cast<ui::TrackBar&>(target);
  switch (key) {
    case vk::Left:
    case vk::Up: t.SetPosition(t.Position() - t.LineSize); break;
    case vk::Right:
    case vk::Down: t.SetPosition(t.Position() + t.LineSize); break;
    case vk::Prior: t.SetPosition(t.Position() - t.PageSize); break;
    case vk::Next: t.SetPosition(t.Position() + t.PageSize); break;
    case vk::Home: t.SetPosition(t.Min()); break;
    case vk::End: t.SetPosition(t.Max()); break;
    default: break;
  }
}

// Read-only edits ignore characters. Backspace removes the last character, other control
// characters are ignored, and a memo turns Enter into CRLF.
void HeadlessBackend::ControlChar(Control& target, std::uint32_t cp) {
  if (target.GetKind() == Control::Kind::Edit) {
    auto& e = static_cast<ui::Edit&>(target);
    if (e.ReadOnly) return;
    if (cp == vk::Back) {
      e.SetText(DropLast(e.Text()));
    } else if (cp >= 0x20) {
      std::string t = e.Text();
      AppendUtf8(t, cp);
      e.SetText(t);
    }
  } else if (target.GetKind() == Control::Kind::Memo) {
    auto& memo = static_cast<ui::Memo&>(target);
    if (memo.ReadOnly) return;
    std::string t = memo.Text();
    if (cp == vk::Back)
      t = DropLast(t);
    else if (cp == '\r')
      t += "\r\n";
    else if (cp >= 0x20)
      AppendUtf8(t, cp);
    memo.SetText(t);
  }
}

HeadlessBackend& InstallHeadlessUi() {
  // Resets the application first, so no form from an earlier test remains. The application then
  // owns the new backend, and the returned reference points into it.
  ui::App().Reset();
  auto b = std::make_unique<HeadlessBackend>();
  HeadlessBackend& ref = *b;
  ui::App().SetBackend(std::move(b));
  return ref;
}

}  // namespace testing_support
