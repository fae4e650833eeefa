#pragma once
#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace ui {

using platform::ShowCommand;
using platform::WindowHandle;

// Windows colour value: red in the low byte.
using Color = std::int32_t;
constexpr Color clBlack = 0x000000;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clSilver = 0xC0C0C0;
constexpr Color clNavy = 0x800000;
// System colours carry the high bit and the system colour index.
constexpr Color clBtnFace = static_cast<Color>(0xFF00000F);

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// A queued window message as the message filter sees it.
struct Message {
  WindowHandle hwnd = 0;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::uint32_t time = 0;
  int ptX = 0, ptY = 0;  // pointer position when the message was queued
};

// Message numbers the behaviour looks at (the system's values).
namespace msg {
constexpr std::uint32_t Close = 0x0010;
constexpr std::uint32_t QueryEndSession = 0x0011;
constexpr std::uint32_t KeyDown = 0x0100;
constexpr std::uint32_t KeyUp = 0x0101;
constexpr std::uint32_t Char = 0x0102;
constexpr std::uint32_t SysKeyDown = 0x0104;
constexpr std::uint32_t SysKeyUp = 0x0105;
constexpr std::uint32_t MouseMove = 0x0200;
constexpr std::uint32_t LButtonDown = 0x0201;
constexpr std::uint32_t LButtonUp = 0x0202;
constexpr std::uint32_t LButtonDblClk = 0x0203;
constexpr std::uint32_t RButtonDown = 0x0204;
constexpr std::uint32_t RButtonUp = 0x0205;
constexpr std::uint32_t RButtonDblClk = 0x0206;
constexpr std::uint32_t MButtonDown = 0x0207;
constexpr std::uint32_t MButtonUp = 0x0208;
constexpr std::uint32_t MButtonDblClk = 0x0209;
constexpr std::uint32_t MouseWheel = 0x020A;
}  // namespace msg

// Virtual key codes the behaviour looks at.
namespace vk {
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Escape = 0x1B;
constexpr int Prior = 0x21;
constexpr int Next = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int F12 = 0x7B;
}  // namespace vk

// What a modal form returns; a button's ModalResult closes the form with it.
using ModalResult = int;
constexpr ModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                      mrNo = 7;

enum class BorderStyle { None, Single, Sizeable, Dialog };
enum class FormStyle { Normal, StayOnTop };
enum class WindowState { Normal, Minimized, Maximized };
enum class Alignment { Left, Right, Center };
enum class CloseAction { None, Hide, Free, Minimize };
// The mouse pointer shown over a control.
enum class Cursor { Default, HandPoint };

// Shift-state bits passed with key events.
using ShiftState = unsigned;
constexpr ShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;

}  // namespace ui
