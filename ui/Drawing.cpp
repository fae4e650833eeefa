#include "ui/Drawing.h"

#include "common/Errors.h"

namespace ui {

namespace {
Drawing* installed = nullptr;
}

Drawing& GetDrawing() {
  if (!installed) throw common::Error("No drawing is installed");
  return *installed;
}

void SetDrawing(Drawing* d) { installed = d; }

}  // namespace ui
