#pragma once
// The full-screen window.
#include "ui/Form.h"

namespace saver {

class TfrmFullScreen : public ui::Form {
 public:
  TfrmFullScreen();

  void FormCreate();
  void FormKeyDown(int& key, ui::ShiftState shift);
};

}  // namespace saver
