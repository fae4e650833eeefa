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
  bool operator==(const Font&) const = default;
};

// A visual control. Properties are plain state; with a peer attached every
// setter forwards the change.
class Control {
 public:
  enum class Kind { Form, Panel, Label, Memo, Movie, Custom };

  explicit Control(Control* parent, Kind kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind GetKind() const { return kind_; }
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  Form* OwnerForm();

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

  void Invalidate() { Notify(Prop::Invalidate); }
  void BringToFront() { Notify(Prop::BringToFront); }

  // Creates the peer (and the parent's first) when a backend is attached;
  // headless, hands out a stable made-up handle.
  WindowHandle Handle();
  bool HandleAllocated() const { return peer_ != nullptr || fakeHandle_ != 0; }
  ControlPeer* Peer() const { return peer_.get(); }
  void DestroyHandle();

 protected:
  void Notify(Prop p) {
    if (peer_) peer_->Changed(p);
  }
  virtual void HandleCreated() {}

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
  WindowHandle fakeHandle_ = 0;
};

// A plain container, optionally with a caption drawn centred.
class Panel : public Control {
 public:
  explicit Panel(Control* parent) : Control(parent, Kind::Panel) { SetAlignment(Alignment::Center); }
};

// Static text; may be clicked.
class Label : public Control {
 public:
  explicit Label(Control* parent) : Control(parent, Kind::Label) {}
  std::function<void()> OnClick;
  void Click();
};

// Lines of text; the forms use it hidden, as a list.
class Memo : public Control {
 public:
  explicit Memo(Control* parent) : Control(parent, Kind::Memo) {}
  std::vector<std::string> Lines;
  bool WordWrap = true;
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
