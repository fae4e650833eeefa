#include "saver/savConf.h"

#include "saver/savInit.h"

namespace saver {

TfrmConfig::TfrmConfig() : ui::Form("TfrmConfig") {
  OnCreate = [this] { FormCreate(); };
  OnKeyDown = [this](int& key, ui::ShiftState shift) { FormKeyDown(key, shift); };
}

void TfrmConfig::FormCreate() {
  SetCaption("Settings");
  SetBorderStyle(ui::BorderStyle::Dialog);
  KeyPreview = true;
  SetBounds(100, 100, 420, 300);
}

void TfrmConfig::FormKeyDown(int& key, ui::ShiftState) {
  if (key == ui::vk::Escape) Close();
}

}  // namespace saver
