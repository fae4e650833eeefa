#pragma once
// A watchpoint set by watch(): the function that sees each assignment to one
// property first and decides the value stored.
#include <map>
#include <string>

#include "swf/avm1/Value.h"

namespace swf::avm1 {

struct Watch {
  std::string name;  // as watch() was given it, passed to the callback
  Value callback;
  Value data;
  bool busy = false;  // its own callback's assignments go straight through
};

// Keyed like the properties they watch.
using Watches = std::map<std::string, Watch>;

}  // namespace swf::avm1
