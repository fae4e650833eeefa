#include <gtest/gtest.h>

#include "common/Errors.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessUi.h"
#include "ui/Application.h"

namespace {

class Probe : public ui::Form {
 public:
  Probe() : ui::Form("TProbe"), Timer1(this), Label1(this) {
    OnCreate = [this] { events += "create;"; if (failCreate) throw common::ConvertError("'x' is not a valid integer value"); };
    OnShow = [this] { events += "show;"; };
    OnActivate = [this] { events += "activate;"; };
    OnCloseQuery = [this](bool& can) { events += "query;"; can = allowClose; };
    OnClose = [this](ui::CloseAction&) { events += "close;"; };
    OnDestroy = [this] { events += "destroy;"; };
    Timer1.OnTimer = [this] { events += "tick;"; throw common::Error("tick failed."); };
  }
  static inline bool failCreate = false;
  static inline std::string events;
  bool allowClose = true;
  ui::Timer Timer1;
  ui::Label Label1;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = &testing_support::InstallHeadlessUi();
    ui::App().SetTitle("Ocean");
    Probe::events.clear();
    Probe::failCreate = false;
  }
  void TearDown() override { ui::App().Reset(); }
  testing_support::FakePlatform fake;
  testing_support::HeadlessBackend* ui_ = nullptr;
};

TEST_F(ApplicationTest, LifecycleRunsHandlersInOrderAndCloseQueryCanRefuse) {
  auto& f = ui::App().CreateForm<Probe>();
  f.Show();
  f.allowClose = false;
  f.Close();
  EXPECT_FALSE(ui::App().Terminated());
  f.allowClose = true;
  f.Close();
  EXPECT_TRUE(ui::App().Terminated());
  ui::App().DestroyForms();
  EXPECT_EQ(Probe::events, "create;show;activate;query;query;close;destroy;");
}

TEST_F(ApplicationTest, HandlerErrorsGoToTheErrorBoxAndLifeGoesOn) {
  Probe::failCreate = true;
  auto& f = ui::App().CreateForm<Probe>();
  f.Timer1.fire();
  ASSERT_EQ(ui_->boxes.size(), 2u);
  EXPECT_EQ(ui_->boxes[0].text, "'x' is not a valid integer value.");
  EXPECT_EQ(ui_->boxes[0].caption, "Ocean");
  EXPECT_EQ(ui_->boxes[0].flags, ui::mb::IconError);
  EXPECT_EQ(ui_->boxes[1].text, "tick failed.");
  EXPECT_EQ(&f, ui::App().MainForm());
}

TEST_F(ApplicationTest, MessageFilterSeesRewritesAndDrops) {
  auto& f = ui::App().CreateForm<Probe>();
  int keys = 0;
  f.OnKeyDown = [&](int& key, ui::ShiftState) { keys += key; };
  ui::App().OnMessage = [](ui::Message& m, bool& handled) {
    if (m.message == ui::msg::RButtonDown) handled = true;
    if (m.message == ui::msg::KeyDown && m.wParam == 'A') m.wParam = 'B';
  };
  auto h = f.Handle();
  ui_->Post({h, ui::msg::RButtonDown});
  ui_->Post({h, ui::msg::KeyDown, 'A'});
  ui::App().ProcessMessages();
  std::vector<std::uint32_t> dispatched;
  for (const auto& m : ui_->dispatched) dispatched.push_back(m.message);
  EXPECT_EQ(dispatched, std::vector<std::uint32_t>{ui::msg::KeyDown});
  EXPECT_EQ(keys, 'B');
}

TEST_F(ApplicationTest, HandlesAreStableAndPropertiesArePlainState) {
  auto& f = ui::App().CreateForm<Probe>();
  EXPECT_FALSE(f.HandleAllocated());
  auto h = f.Handle();
  EXPECT_EQ(f.Handle(), h);
  EXPECT_NE(f.Label1.Handle(), h);
  f.Label1.SetCaption("Press F12");
  f.Label1.SetFontColor(0x0000FF);
  EXPECT_EQ(f.Label1.Caption(), "Press F12");
  EXPECT_EQ(f.Label1.GetFont().color, 0x0000FF);
  EXPECT_EQ(f.Children().size(), 1u);
}

}  // namespace
