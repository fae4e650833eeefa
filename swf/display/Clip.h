#pragma once
// What the display list holds: placed characters, and the clips (sprite
// instances) with their own display lists, timelines and variables.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/avm1/Value.h"
#include "swf/avm1/Watch.h"
#include "swf/format/Movie.h"

namespace swf {

class Stage;
struct Clip;
struct TextFieldState;
struct BitmapSurface;
class Drawing;

// Ids tell display objects apart for as long as the process runs.
inline std::uint64_t NewDisplayObjectId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

struct DisplayObject {
  std::uint16_t characterId = 0;
  const Character* character = nullptr;
  Matrix matrix;
  CxForm cxform;
  std::uint16_t ratio = 0;
  std::string name;
  std::uint16_t clipDepth = 0;
  bool visible = true;
  std::uint8_t blendMode = 0;  // 0 and 1 are normal
  std::vector<Filter> filters;  // applied in order to its offscreen picture
  bool cacheAsBitmap = false;
  std::optional<Rgba> opaqueBackground;  // fills its bounds under it
  std::optional<Rect> scrollRect;        // its own twips: the part shown, moved to its origin
  const std::vector<ClipAction>* clipActions = nullptr;  // onClipEvent handlers, in the movie
  int placeFrame = 0;          // timeline frame that created it
  std::unique_ptr<Clip> clip;  // sprites only
  // A BitmapData attached by script: its pixels, drawn at 20 twips each.
  std::shared_ptr<const BitmapSurface> surface;
  bool smoothing = false;
  // What the renderer remembers the object by; it stays when the object
  // moves to another depth.
  std::uint64_t id = NewDisplayObjectId();
  // Raised (Touch) when what the object draws changes in a way the fields
  // above do not show, such as a text field's text: its area is drawn again.
  std::uint32_t revision = 0;
  void Touch() { ++revision; }
  // Scale and rotation as scripts last read or set them: the player answers
  // with these, not with what the matrix gives back. Cleared when the
  // matrix changes by other means.
  bool transformKnown = false;
  double xscale = 100, yscale = 100, rotation = 0;
  void MatrixChanged() { transformKnown = false; }
  // Moved by swapDepths: later timeline moves at its depth leave it alone.
  bool swapped = false;
};

struct Clip {
  Clip(Stage& s, const Timeline& t, Clip* p, int level);
  ~Clip();
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  Stage& stage;
  const Timeline& timeline;
  Clip* parent;
  int level;                    // nesting depth, root is 0
  std::uint64_t serial;         // creation order; newer clips run first
  DisplayObject* holder = nullptr;  // the display object owning this clip (null for root)
  int currentFrame = 0;         // 1-based; 0 before the first frame was entered
  bool playing = true;
  std::map<int, DisplayObject> displayList;  // by depth
  std::map<std::string, avm1::Value> vars;
  // Properties addProperty made on the clip itself, by the same keys as
  // vars: getter and setter (undefined for none).
  std::map<std::string, std::pair<avm1::Value, avm1::Value>> accessors;
  avm1::Watches watches;  // watch() on the clip's own variables
  // Button instances: the definition and the pointer state (ButtonState).
  const Button* button = nullptr;
  std::uint8_t buttonState = 0;
  // Text field instances (DefineEditText): their text and layout.
  std::unique_ptr<TextFieldState> field;
  // What scripts drew into the clip (null until they draw); shown below its children.
  std::shared_ptr<Drawing> drawing;
  // The clip that masks this one (setMask), by serial; 0 for none.
  std::uint64_t maskedBy = 0;
  // The clip this one masks (0: none): a mask is not shown itself.
  std::uint64_t masking = 0;
  // Taken off its timeline; kept until its unload handlers ran this frame.
  bool unloading = false;
  // Its prototype when a class was registered for its symbol or a script
  // set __proto__; undefined means MovieClip's.
  avm1::Value proto;

  int TotalFrames() const { return timeline.FrameCount(); }
  std::string Name() const { return holder ? holder->name : std::string(); }
};

}  // namespace swf
