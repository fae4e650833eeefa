#pragma once
// The running movie: clips with their display lists and timelines, the
// frame-action queue and the ActionScript 1/2 interpreter. No drawing here.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/Limits.h"
#include "swf/UrlRequest.h"
#include "swf/format/Movie.h"
#include "swf/avm1/Object.h"
#include "swf/avm1/Runtime.h"
#include "swf/avm1/Value.h"
#include "swf/display/Clip.h"
#include "swf/display/DeviceFonts.h"
#include "swf/display/HitTest.h"
#include "swf/display/TextField.h"

namespace swf {

class Stage;
struct Clip;
struct BitmapSurface;
namespace audio {
class Mixer;
}

// The timeline of a button instance: it has none of its own.
const Timeline& NoFrames();


struct StageCallbacks {
  std::function<void(const std::string& cmd, const std::string& args)> fsCommand;
  std::function<void(const std::string& text)> trace;
  std::function<void(const UrlRequest& request)> getURL;
  // A file beside the movie, by a path already checked to stay in its
  // folder ('/' separated); nothing when the host has none or cannot read it.
  std::function<std::optional<std::vector<std::uint8_t>>(const std::string& path)> readFile;
  // Wall clock in milliseconds since 1970 UTC (the system clock without it),
  // and the local zone's offset from UTC in minutes at such a time (UTC without it).
  std::function<double()> wallClock;
  std::function<double(double utcMs)> zoneOffsetMinutes;
  // Shared objects kept by the host, by a relative name already checked to
  // stay in its folder ('/' separated); without them they live in memory.
  std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)> readShared;
  std::function<bool(const std::string& name, const std::vector<std::uint8_t>& bytes)> writeShared;
};

class Stage {
 public:
  static constexpr std::size_t kDefaultActionBudget = limits::kActionBudget;
  static constexpr int kMaxNesting = limits::kMaxNesting;
  static constexpr std::size_t kMaxObjects = limits::kMaxDisplayObjects;

  Stage(std::shared_ptr<const Movie> movie, StageCallbacks callbacks);
  ~Stage();

  // One frame tick: timelines advance, then queued frame actions run.
  // elapsedMs, when not negative, is the host's time since the movie
  // started: the scripts' clock keeps up with it.
  void Tick(double elapsedMs = -1);
  Clip& Root() { return *root_; }
  const Clip& Root() const { return *root_; }
  const Movie& GetMovie() const { return *movie_; }

  // Timeline control, as the movie's scripts and the host use it.
  void Goto(Clip& c, int frame, bool play);
  void SetPlaying(Clip& c, bool play);

  // Something visible changed since the flag was last cleared.
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  void MarkChanged() { changed_ = true; }

  void SetActionBudget(std::size_t n) { actionBudget_ = n; }
  // Reports a limit once to the host.
  void ReportLimit(Limit l) { limits_.Hit(l); }
  bool LimitReached(Limit l) const { return limits_.Seen(l); }
  // The script runtime: objects, stack, globals, timers.
  avm1::Runtime& Script() { return runtime_; }
  // True when the last tick stopped a script that ran over its budget.
  bool BudgetExceeded() const { return budgetExceeded_; }
  std::size_t ObjectCount() const { return objectCount_; }
  std::size_t ScriptObjectCount() const { return runtime_.heap.size(); }
  // Frees script objects nothing can reach any more. Only between ticks:
  // running scripts hold objects the collector cannot see.
  void CollectGarbage();

  // Player settings scripts read and set through the global properties
  // (_quality and _highquality, _focusrect, _soundbuftime).
  std::string quality = "HIGH";  // LOW, MEDIUM, HIGH or BEST
  bool qualityFromScript = false;  // the host applies it to its drawing
  // How the movie fits the player's view (Player::ScaleMode values): the
  // host's choice unless a script set Stage.scaleMode. Stage.align as bits:
  // 1 left, 2 right, 4 top, 8 bottom; none centres.
  int hostScaleMode = 0, scriptScaleMode = -1;
  int align = 0;
  int ScaleMode() const { return scriptScaleMode >= 0 ? scriptScaleMode : hostScaleMode; }
  // The view in pixels as of the last frame; 0 until the player first drew.
  int viewportW = 0, viewportH = 0;
  bool focusRect = true;
  int soundBufferTime = 5;

  // Object.registerClass: the constructor of each export name (lower case).
  std::map<std::string, avm1::Value> registeredClasses;
  // The class registered for the symbol an object shows; undefined if none.
  avm1::Value ClassOf(const DisplayObject& o) const;
  // A clip of a registered class takes its prototype, then (after its
  // construct handlers) runs its constructor.
  void BindClass(Clip& c);
  void CallClass(Clip& c);

  // Clip lookup by target path ("/a/b", "_root.a", "a", "_level0.a", "..").
  Clip* ResolveTarget(Clip* base, const std::string& path);
  std::string TargetPath(const Clip& c) const;  // "_level0.a.b"
  // A live clip by its serial; null once it is gone.
  const Clip* ClipBySerial(std::uint64_t serial) const;
  Clip* ClipBySerial(std::uint64_t serial) { return FindClip(serial); }

  // Clips made and removed by scripts. Script depths are display-list depths
  // minus kDepthOffset; scripts may use [kMinDepth, kMaxDepth] and remove
  // clips only in [0, kMaxRemovableDepth).
  static constexpr int kDepthOffset = 16384;
  static constexpr int kMinDepth = -16384;
  static constexpr int kMaxDepth = 2130690044;
  static constexpr int kMaxRemovableDepth = 2130690032;
  // Puts a new instance of a sprite (null: an empty clip) at a script depth,
  // replacing whatever was there; copies the placement of `like` if given.
  // Null when a limit (objects, nesting, budget) refuses it.
  Clip* CreateClip(Clip& parent, const Character* sprite, std::uint16_t id, const std::string& name,
                   int depth, const DisplayObject* like);
  // Puts a script's bitmap at a script depth, replacing whatever was there.
  // False when the depth is out of range or a limit refuses it.
  bool AttachSurface(Clip& parent, int depth, std::shared_ptr<const BitmapSurface> surface, bool smoothing);
  // Enters frame 1 of a clip CreateClip made and queues its load handler.
  void StartClip(Clip& c);
  // False for clips scripts may not remove (timeline depths, the root).
  bool RemoveClip(Clip& c);
  // Moves a clip to a script depth of its parent, swapping with any occupant.
  void MoveClip(Clip& c, int depth);
  int DepthOf(const Clip& c);  // script depth; the root is at kMinDepth
  // Queues a call of a clip's handler method (onEnterFrame, onLoad) if it has one.
  void QueueEvent(Clip& c, const char* method);
  // Queues the clip's onClipEvent handlers for any of the events.
  void QueueClipEvents(Clip& c, std::uint32_t events);
  // Takes the object at a display-list depth of c away. A clip with unload
  // handlers in it stays, below every other depth, until they ran this
  // frame; anything else goes at once.
  void RemoveObjectAt(Clip& c, int depth);
  // Clip events of input (mouse, keys) for every clip that has them.
  void BroadcastClipEvent(std::uint32_t events);

  // Sound (StageSound.cpp). Without a mixer the movie plays silent.
  void SetMixer(audio::Mixer* m) { mixer_ = m; }
  audio::Mixer* GetMixer() { return mixer_; }
  void StopAllSounds();
  // Says once per movie that a sound in a codec we do not play is skipped.
  void ReportSkippedCodec();
  // Sounds that ended since the last tick: script objects wanting onSoundComplete.
  std::map<std::uint64_t, avm1::Value> soundCallbacks;
  std::uint64_t nextSoundToken = 1;
  // Sounds that scripts loaded from files, by the number their Sound object
  // keeps, and the objects whose onLoad is due.
  std::map<std::uint64_t, std::shared_ptr<const SoundDef>> loadedSounds;
  std::vector<std::pair<avm1::Value, bool>> soundLoads;
  // XML and LoadVars objects whose text (undefined: the load failed) is due to their onData.
  std::vector<std::pair<avm1::Value, avm1::Value>> dataLoads;
  const StageCallbacks& Callbacks() const { return cb_; }
  // The serials of the clips above a clip, nearest first (a Sound object on
  // any of them reaches the clip's sounds); empty for 0 or a clip gone.
  std::vector<std::uint64_t> SoundAncestors(std::uint64_t serial);
  // Fonts the host gives for text without embedded outlines (may be null).
  // Set before the first tick: field layouts point into its glyphs.
  void SetDeviceFonts(std::unique_ptr<DeviceFonts> fonts) { deviceFonts_ = std::move(fonts); }
  // Lays out again the text fields whose text scripts changed.
  void UpdateTextFields();
  // Lays out a field again from its formatted text now (scripts changed its
  // formats or read its measures), sizing its box when it sizes itself.
  void LayOutField(Clip& c);
  // Sets a field's htmlText as scripts read it back: the HTML last given
  // when a style sheet reads it, HTML made from its runs when it is an HTML
  // field (or has a sheet), else its plain text.
  void RefreshFieldHtml(Clip& c);
  // Text entry (TextInput.cpp). The input field with the keyboard focus, if any.
  Clip* FocusedField();
  // Gives the focus to an input field (the caret goes to its end) or, with
  // null, takes it away; false when the clip cannot take it.
  bool SetFocus(Clip* field);
  // A typed character (32 and up) or an editing key (the button key codes
  // 1..19) for the focused field; false when no field took it.
  bool TypeInto(int code);
  // A script's new empty text field at a depth of a clip, its box w x h
  // twips with the top left at (x, y); null when it cannot be made.
  Clip* CreateTextField(Clip& parent, const std::string& name, int depth, double x, double y, double w, double h);

  // Pointer and keys, in stage twips; buttons change state and run their actions.
  // The pointer's last position.
  double pointerX = 0, pointerY = 0;
  void MouseMove(double x, double y);
  void MouseDown(double x, double y);
  void MouseUp(double x, double y);
  // A key as buttons name it: 1..19 special keys, otherwise the character code.
  void KeyPress(int code);
  // Keys for scripts (Key and its listeners), as Windows virtual-key codes,
  // and the character the last key typed.
  void ScriptKey(int keyCode, bool down, int character = 0);
  // The player's view is now w x h pixels; an unscaled movie hears of a change
  // through Stage.onResize.
  void ViewResized(int w, int h);
  void ScriptChar(int character);
  // The wheel turned: `delta` lines to scroll (positive away from the user).
  void MouseWheel(int delta);
  // Writes the shared objects the movie opened, as it closes.
  void SaveSharedObjects();
  // The pointer rests on an enabled button (the host shows a hand).
  bool OverButton() const;
  // The topmost button whose hit area holds the point, through every mask above it.
  Clip* ButtonAt(double x, double y);

 private:
  // A fresh object at a script depth (`depth` as scripts number it), taking
  // the place of what stood there; null past the object limit.
  DisplayObject* ScriptSlot(Clip& parent, int depth);
  friend struct Clip;
  friend class Interpreter;
  struct QueuedAction {
    std::uint64_t clip;
    const std::vector<std::uint8_t>* code;
    const char* event = nullptr;  // handler method to call instead of code
  };
  struct Placement;

  LimitReport limits_;
  // Declared early: it outlives every script value the members below hold.
  avm1::Runtime runtime_;

  std::size_t MeasureClips() const;
  void RunFrame(Clip& c, int frame);
  void StartFrameSounds(Clip& c, int frame);
  // The sound a button's DefineButtonSound gives the change between two pointer states.
  void ButtonSound(Clip& b, std::uint8_t from, std::uint8_t to);
  // Extra frames to play when the clip's stream sound ran ahead of it.
  int StreamLead(Clip& c);
  void StreamStopped(Clip& c);
  void DeliverSoundEvents();
  void DeliverDataLoads();
  void AdvanceClip(Clip& c);
  void ApplyPlace(Clip& c, const PlaceObject& p, int frame, std::vector<std::uint64_t>& created);
  void ApplyRemove(Clip& c, const RemoveObject& r);
  void Instantiate(Clip& c, DisplayObject& obj, std::uint16_t id, std::vector<std::uint64_t>& created);
  // Buttons (Buttons.cpp).
  void SetButtonState(Clip& b, std::uint8_t state, std::vector<std::uint64_t>* created = nullptr);
  void ButtonTransition(Clip& b, std::uint16_t condition, std::uint8_t state);
  void BeginInputEvent();
  // Tells the listeners of Key, Mouse or Stage, when scripts have run at all.
  void BroadcastInput(const char* source, const char* method, std::vector<avm1::Value> args = {});
  void PointerAt(double x, double y);
  HitTester hitTester_;
  std::unique_ptr<DeviceFonts> deviceFonts_;
  void StartTextField(Clip& c);
  // Definitions of fields scripts made; they live as long as the stage.
  std::vector<std::unique_ptr<const Character>> scriptCharacters_;
  std::uint64_t focus_ = 0;  // the input field with the keyboard focus
  // The input field whose box holds a stage point, topmost first.
  Clip* InputFieldAt(double x, double y);
  // A field's new text after typing: its members, bound variable and layout.
  void SetFieldText(Clip& c, const std::string& utf8);
  std::uint64_t hover_ = 0;    // button under the pointer
  std::uint64_t pressed_ = 0;  // button the pointer went down on
  bool mouseDown_ = false;
  void QueueInitActions(Clip& c, int frame);
  void QueueFrameActions(Clip& c, int frame);
  // Whether c or a clip in it has an unload handler.
  bool WantsUnload(const Clip& c) const;
  // Marks c and its clips unloading and queues their handlers, innermost first.
  void QueueUnload(Clip& c);
  // Clips whose unload handlers ran leave their parents' lists.
  void FinishUnloads();
  std::vector<std::uint64_t> unloading_;
  void EnterNewClips(const std::vector<std::uint64_t>& created);
  void RunQueue();
  bool SpendWork(std::size_t n);
  Clip* FindClip(std::uint64_t serial);
  std::uint64_t Register(Clip* c);
  void Unregister(Clip* c);

  std::shared_ptr<const Movie> movie_;
  StageCallbacks cb_;
  DisplayObject rootHolder_;  // the main movie's own transform, set by scripts
  std::unique_ptr<Clip> root_;
  std::unordered_map<std::uint64_t, Clip*> clips_;
  std::uint64_t nextSerial_ = 1;
  std::deque<QueuedAction> queue_;
  // Initialize and construct clip events run before anything else queued.
  std::deque<QueuedAction> initQueue_, constructQueue_;
  std::unordered_map<std::uint16_t, bool> initRun_;
  bool changed_ = true;
  std::size_t actionBudget_ = kDefaultActionBudget;
  std::size_t work_ = 0;  // actions and tag applications this tick
  bool budgetExceeded_ = false;
  std::size_t objectCount_ = 0;
  std::uint64_t ticks_ = 0;
  std::uint32_t instanceCount_ = 0;  // for "instanceN" names of unnamed clips
  bool inQueue_ = false;
  audio::Mixer* mixer_ = nullptr;
  bool codecReported_ = false;

 void RunIntervals();

};

}  // namespace swf
