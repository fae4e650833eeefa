#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/Types.h"

namespace ui {

class Form;

struct Font {
  std::string name = "MS Sans Serif";
  int size = 8;  // points
  Color color = clBlack;
  bool bold = false;
  int height = 0;  // character height in pixels; when 0 the size in points counts
  bool underline = false;
  bool italic = false;
  bool operator==(const Font&) const = default;
};

// A visual control. Properties are plain state; with a peer attached every
// setter forwards the change.
class Control {
 public:
  enum class Kind { Form, Panel, Label, Memo, Movie, Custom, Button, TrackBar, Edit, Image, Gauge, ListBox, Notebook, Page };

  explicit Control(Control* parent, Kind kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind GetKind() const { return kind_; }
  Control* Parent() const { return parent_; }
  // In creation order, which is also the tab order unless SetTabOrder moved one.
  const std::vector<Control*>& Children() const { return children_; }
  Form* OwnerForm();

  // A control without a parent control may live in a foreign window.
  WindowHandle ParentWindow() const { return parentWindow_; }
  void SetParentWindow(WindowHandle w) { parentWindow_ = w; }

  std::string Name;
  // General-purpose value, free for the form's use.
  std::int32_t Tag = 0;

  const Rect& Bounds() const { return bounds_; }
  void SetBounds(int left, int top, int width, int height);
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  Color GetColor() const { return color_; }
  void SetColor(Color c);
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f);
  void SetFontColor(Color c);
  Alignment GetAlignment() const { return alignment_; }
  void SetAlignment(Alignment a);

  // Read by the backend whenever the pointer moves over the control.
  ui::Cursor MouseCursor = ui::Cursor::Default;

  void Invalidate() { Notify(Prop::Invalidate); }
  void BringToFront() { Notify(Prop::BringToFront); }

  // Keyboard focus. TabStop: Tab and Shift+Tab stop here. TabOrder: the
  // place among the siblings, 0 first.
  bool TabStop = false;
  int TabOrder() const;
  void SetTabOrder(int order);
  // Visible and enabled, and so are all its parents.
  bool CanFocus() const;
  bool Focused();
  void SetFocus();
  // Raised when the control receives the keyboard focus.
  std::function<void()> OnEnter;

  // Creates the peer (and the parent's first) when a backend is attached;
  // without one, 0.
  WindowHandle Handle();
  bool HandleAllocated() const { return peer_ != nullptr; }
  ControlPeer* Peer() const { return peer_.get(); }
  void DestroyHandle();

 protected:
  void Notify(Prop p) {
    if (peer_) peer_->Changed(p);
  }
  virtual void HandleCreated() {}
  virtual void BoundsChanged() {}

 private:
  Kind kind_;
  Control* parent_;
  std::vector<Control*> children_;
  Rect bounds_;
  bool visible_;
  bool enabled_ = true;
  std::string caption_;
  Color color_ = clBtnFace;
  Font font_;
  Alignment alignment_ = Alignment::Left;
  std::unique_ptr<ControlPeer> peer_;
  WindowHandle parentWindow_ = 0;
};

// A list of text lines that tells its owner when it changes.
class Strings {
 public:
  explicit Strings(std::function<void()> changed) : changed_(std::move(changed)) {}
  Strings& operator=(const std::vector<std::string>& lines);
  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::string& operator[](std::size_t i) const { return lines_[i]; }
  std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
  std::vector<std::string>::const_iterator end() const { return lines_.end(); }
  const std::vector<std::string>& Items() const { return lines_; }
  void Add(const std::string& line);
  void Clear();
  // The lines joined by CR LF; setting splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(const std::string& text);
  // Without telling the owner (the owner's own update).
  void Replace(std::vector<std::string> lines) { lines_ = std::move(lines); }
  static std::vector<std::string> Split(const std::string& text);

 private:
  std::vector<std::string> lines_;
  std::function<void()> changed_;
};

// The edge drawn inside a panel's bounds.
enum class Bevel { None, Lowered, Raised, Frame };

// A plain container, optionally with a caption drawn centred and an edge.
class Panel : public Control {
 public:
  explicit Panel(Control* parent) : Control(parent, Kind::Panel) { SetAlignment(Alignment::Center); }
  Bevel GetBevel() const { return bevel_; }
  void SetBevel(Bevel b) {
    bevel_ = b;
    Invalidate();
  }

 private:
  Bevel bevel_ = Bevel::None;
};

// Static text; may be clicked.
class Label : public Control {
 public:
  explicit Label(Control* parent) : Control(parent, Kind::Label) {}
  // Breaks the caption into lines at word ends to fit the width.
  bool WordWrap = false;
  std::function<void()> OnClick;
  void Click();
};

// Lines of text the user may edit (the forms also use it hidden, as a list).
class Memo : public Control {
 public:
  explicit Memo(Control* parent);
  Strings Lines;
  bool WordWrap = true;
  bool ReadOnly = false;
  bool VerticalScrollBar = false;
  // Raised when the text changes, by the user or the program.
  std::function<void()> OnChange;
  // The text as the control holds it; Lines are its lines.
  const std::string& Text() const { return text_; }
  // Also the peer's report of what the user typed.
  void SetText(const std::string& text);

 private:
  void LinesChanged();
  std::string text_;
};

// Fires OnTimer every Interval milliseconds while enabled.
class Timer {
 public:
  explicit Timer(Form* owner);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  std::string Name;
  std::int32_t Tag = 0;
  std::function<void()> OnTimer;

  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  Form* Owner() const { return owner_; }

  // Runs the handler as the message loop would.
  void fire();

  void AttachPeer();

 private:
  Form* owner_;
  unsigned interval_ = 1000;
  bool enabled_ = true;
  std::unique_ptr<TimerPeer> peer_;
};

}  // namespace ui
