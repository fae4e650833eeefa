#include "platform/Platform.h"

#include <cstdlib>

namespace platform {
namespace {
Platform* current = nullptr;
}

Platform& Get() {
  if (!current) std::abort();  // a program or test forgot to install one
  return *current;
}

void Install(Platform* p) { current = p; }

}  // namespace platform
