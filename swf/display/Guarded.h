#pragma once

#include <functional>

namespace swf {

class Stage;

// Runs script work whose halt, uncaught throw or malformed record ends only
// that work; running out of memory is reported as the stage's memory limit.
void RunGuarded(Stage& stage, const std::function<void()>& work);

}  // namespace swf
