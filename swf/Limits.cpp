/*
 * Turns each Limit into a short reason and reports each kind at most once per LimitReport. Hit
 * keeps one bit per kind in the seen_ mask, so only the first hit of a kind reaches the trace
 * callback, with the prefix "[player] stopped: ".
 */
#include "swf/Limits.h"

namespace swf {

const char* LimitReport::Describe(Limit l) {
  switch (l) {
    case Limit::ActionBudget: return "a script ran too long in one frame";
    case Limit::ScriptDepth: return "scripts nested too deep";
    case Limit::BlockNesting: return "try/with blocks nested too deep";
    case Limit::ScriptStack: return "the script stack is full";
    case Limit::ScriptObjects: return "too many script objects";
    case Limit::ScriptHeap: return "the script heap is full";
    case Limit::StringLength: return "a string grew too long";
    case Limit::Intervals: return "too many interval timers";
    case Limit::DisplayObjects: return "too many display objects";
    case Limit::Nesting: return "clips nested too deep";
    case Limit::DrawEdges: return "a frame has too many edges to draw";
    case Limit::DrawPixels: return "a frame has too many pixels to draw";
    case Limit::Layers: return "too many mask or blend layers open";
    case Limit::Memory: return "out of memory";
    case Limit::Voices: return "too many sounds at once";
    // Count is not a cap; it falls through to the generic text, as does any value outside the
    // enum.
    case Limit::Count: break;
  }
  return "limit reached";
}

void LimitReport::Hit(Limit l) {
  // The enum stays below 32 members, so every kind fits the 32-bit mask; for example DrawPixels
  // (11) is bit 0x800.
  const std::uint32_t bit = 1u << static_cast<unsigned>(l);
  // A repeated hit of the same kind ends here without tracing again.
  if (seen_ & bit) return;
  seen_ |= bit;
  if (trace_) trace_(std::string("[player] stopped: ") + Describe(l));
}

}  // namespace swf
