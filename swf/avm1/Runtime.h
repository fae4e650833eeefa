#pragma once
// The script runtime's own state, apart from the display: the object heap
// and its collector, the value stack, globals and prototypes, timers,
// registers, and the counts behind the script limits. The stage owns one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "swf/Limits.h"
#include "swf/avm1/Object.h"
#include "swf/avm1/Value.h"

namespace swf {

// Unwinds the running script: a limit was reached (budget spent, calls
// nested too deep, heap full). Script try/catch never sees it.
struct ScriptHalt {};

}  // namespace swf

namespace swf::avm1 {

struct Protos {
  Object *object = nullptr, *function = nullptr, *array = nullptr, *string = nullptr, *number = nullptr,
         *boolean = nullptr, *movieClip = nullptr, *textField = nullptr, *textFormat = nullptr,
         *xmlNode = nullptr;
};

struct Interval {
  int id = 0;
  Value target;  // function, or object with method
  std::string method;
  double periodMs = 0, dueMs = 0;
  std::vector<Value> args;
};

class Runtime {
 public:
  // Heap estimate of one object, and of one property or variable beside its name.
  static constexpr std::size_t kObjectCost = sizeof(Object) + 64;
  static constexpr std::size_t kEntryCost = sizeof(Property) + 64;

  Runtime(bool caseSensitive, LimitReport& limits) : caseSensitive_(caseSensitive), limits_(limits) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Declared first: it outlives every string the members below hold.
  StringMeter strings;
  // The value stack outlives single scripts: frame scripts of one movie share it.
  std::vector<Value> stack;
  int running = 0;  // scripts running, one inside another
  std::vector<std::unique_ptr<Object>> heap;
  Object* global = nullptr;
  Protos protos;
  Value registers[4];  // the timeline's registers
  std::vector<Interval> intervals;
  int nextInterval = 1;
  double clockMs = 0;
  // What $version and System.capabilities.version report.
  std::string playerVersion = "WIN 8,0,0,0";
  std::uint32_t rng = 0x2545F491u;
  int depth = 0;  // nested script entries (calls, try blocks) on the machine stack
  // Keyboard as Key reports it: keys held (virtual-key codes), the last key
  // pressed with its character, and the lock keys' toggles.
  bool keyDown[256] = {};
  int lastKey = 0, lastAscii = 0;
  bool capsLock = false, numLock = false, scrollLock = false;
  // Shared objects by name: their data lives as long as the movie runs.
  std::vector<std::pair<std::string, Object*>> sharedObjects;

  Object* NewObject(Object* proto);

  // Reports the limit and ends the running script.
  [[noreturn]] void Halt(Limit l) {
    limits_.Hit(l);
    throw ScriptHalt{};
  }
  // Bytes the scripts hold: strings, objects, arrays, variables. An
  // estimate that never undercounts; exact after each collection.
  std::size_t HeapBytes() const { return strings.bytes + objectBytes_; }
  // Counts n more bytes of objects or arrays; halts the script past the cap.
  void ChargeHeap(std::size_t n) {
    objectBytes_ += n;
    if (HeapBytes() > limits::kMaxScriptHeapBytes) Halt(Limit::ScriptHeap);
  }

  // Worth collecting: the heap doubled since the last collection.
  bool WantsCollect() const;
  // Frees objects nothing reaches from the runtime's roots or from those
  // `moreRoots` hands to its visitor (the timelines' variables); `moreBytes`
  // is what those roots hold beside the heap.
  using Visitor = std::function<void(const Value&)>;
  void Collect(const std::function<void(const Visitor&)>& moreRoots, std::size_t moreBytes);

 private:
  std::size_t MeasureHeap() const;

  bool caseSensitive_;
  LimitReport& limits_;
  std::size_t heapAfterCollect_ = 0;
  std::size_t objectBytes_ = 0;  // objects, properties, elements, variables
  std::size_t objectBytesAfterCollect_ = 0;
};

}  // namespace swf::avm1
