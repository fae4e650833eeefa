// Keyboard and pointer events for the scripts' Key and Mouse listeners.
#include "swf/avm1/Interpreter.h"
#include "swf/avm1/globals/Globals.h"
#include "swf/display/Stage.h"

namespace swf {

namespace {

// The character a key types without the layout's help: letters by Shift and
// Caps Lock, digits, and the keys with control characters.
int AsciiOf(int vk, bool shift, bool caps) {
  if (vk >= 'A' && vk <= 'Z') return shift != caps ? vk : vk + 32;
  if (vk >= '0' && vk <= '9' && !shift) return vk;
  if (vk >= 96 && vk <= 105) return '0' + vk - 96;  // number pad
  switch (vk) {
    case 8: case 9: case 13: case 27: case 32: return vk;
    case 46: return 127;
    default: return 0;
  }
}

}  // namespace

void Stage::BroadcastInput(const char* source, const char* method, std::vector<avm1::Value> args) {
  if (!runtime_.global || !root_) return;
  Interpreter(*this, root_->serial).Broadcast(source, method, std::move(args));
}

void Stage::ViewResized(int w, int h) {
  if (w == viewportW && h == viewportH) return;
  viewportW = w;
  viewportH = h;
  if (ScaleMode() == 3) BroadcastInput("Stage", "onResize");
}

void Stage::ScriptKey(int keyCode, bool down, int character) {
  BeginInputEvent();
  int vk = keyCode & 0xFF;
  if (down) {
    if (!runtime_.keyDown[vk]) {
      if (vk == 20) runtime_.capsLock = !runtime_.capsLock;
      if (vk == 144) runtime_.numLock = !runtime_.numLock;
      if (vk == 145) runtime_.scrollLock = !runtime_.scrollLock;
    }
    runtime_.keyDown[vk] = true;
    runtime_.lastKey = vk;
    // The typed character when the host knows it (layouts, punctuation);
    // otherwise what the key gives on a US layout.
    runtime_.lastAscii = character > 0 && character < 0x10000 ? character
                                                               : AsciiOf(vk, runtime_.keyDown[16], runtime_.capsLock);
    BroadcastClipEvent(clipevent::KeyDown);
    RunQueue();
    BroadcastInput("Key", "onKeyDown");
  } else {
    runtime_.keyDown[vk] = false;
    runtime_.lastKey = vk;
    BroadcastClipEvent(clipevent::KeyUp);
    RunQueue();
    BroadcastInput("Key", "onKeyUp");
  }
}

void Stage::ScriptChar(int character) {
  if (character > 0 && character < 0x10000) runtime_.lastAscii = character;
}

void Stage::SaveSharedObjects() {
  if (!runtime_.global || !root_ || !cb_.writeShared) return;
  Interpreter in(*this, root_->serial);
  globals::SaveSharedObjects(in);
}

void Stage::MouseWheel(int delta) {
  BeginInputEvent();
  BroadcastInput("Mouse", "onMouseWheel", {avm1::Value::Num(delta)});
}

}  // namespace swf
