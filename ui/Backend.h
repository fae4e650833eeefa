#pragma once
// What a windowing backend provides: a peer per control that shows it and
// reports what the user did back to the model (Button::Click,
// TrackBar::SetPosition, Edit::SetText, ...), timers, the message loop and
// message boxes. ui/win32 is the real one; tests/support has a headless one.
// Without any backend the components keep plain state.
#include <memory>
#include <string>

#include "ui/Types.h"

namespace ui {

class Application;
class Control;
class Timer;

// Which property of a control changed; the peer reads the new value back.
enum class Prop {
  Bounds, Visible, Enabled, Caption, Color, Font, Alignment,
  BorderStyle, FormStyle, WindowState, Invalidate, BringToFront, Focus,
  Text,      // edit and memo text
  Range,     // track bar and gauge: limits, position, ticks
  Items,     // list contents and selection
  Picture,   // image picture, stretch and centring
  Default,   // button's default flag
  TabOrder   // place among its siblings
};

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual WindowHandle Handle() const = 0;
  virtual void Changed(Prop p) = 0;
};

class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  virtual void Changed() = 0;  // interval or enabled state changed
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::unique_ptr<ControlPeer> CreatePeer(Control& c) = 0;
  virtual std::unique_ptr<TimerPeer> CreateTimerPeer(Timer& t) = 0;

  // The hidden application window that owns the taskbar presence.
  virtual WindowHandle AppHandle() = 0;
  virtual void AppTitleChanged() = 0;
  virtual void AppIconChanged() = 0;
  virtual void ShowAppWindow(ShowCommand cmd) = 0;

  // Runs the message loop until the application terminates.
  virtual void Run() = 0;
  // Handles the messages waiting in the queue, then returns.
  virtual void ProcessMessages() = 0;
  // Handles one message, waiting for it if none is queued (a modal form's
  // loop). False when no message can come any more (a scripted queue ran dry).
  virtual bool HandleMessage() = 0;
  // Wakes a loop blocked waiting for messages so it sees Terminated.
  virtual void Wake() = 0;

  // Message box; returns the id of the button pressed (1 = OK).
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;

  // Logical pixels per inch of the screen (96 at 100 %).
  virtual int PixelsPerInch() { return 96; }
};

}  // namespace ui
