#pragma once
// The settings dialog.
#include "ui/Form.h"

namespace saver {

class TfrmConfig : public ui::Form {
 public:
  TfrmConfig();

  void FormCreate();
  void FormKeyDown(int& key, ui::ShiftState shift);
};

}  // namespace saver
