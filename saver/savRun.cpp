#include "saver/savRun.h"

#include "platform/Platform.h"

namespace saver {

TfrmFullScreen::TfrmFullScreen() : ui::Form("TfrmFullScreen") {
  OnCreate = [this] { FormCreate(); };
  OnKeyDown = [this](int& key, ui::ShiftState shift) { FormKeyDown(key, shift); };
}

void TfrmFullScreen::FormCreate() {
  auto& p = platform::Get();
  SetBorderStyle(ui::BorderStyle::None);
  SetFormStyle(ui::FormStyle::StayOnTop);
  SetColor(ui::clBlack);
  KeyPreview = true;
  SetBounds(0, 0, p.GetSystemMetrics(platform::sm::CxScreen), p.GetSystemMetrics(platform::sm::CyScreen));
}

void TfrmFullScreen::FormKeyDown(int& key, ui::ShiftState) {
  if (key == ui::vk::Escape) Close();
}

}  // namespace saver
