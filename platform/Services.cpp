#include "platform/Services.h"

#include <cstdlib>

namespace platform {
namespace {
Services* current = nullptr;
}

Services& Get() {
  if (!current) std::abort();  // a program or test forgot to install one
  return *current;
}

void Install(Services* services) { current = services; }

}  // namespace platform
