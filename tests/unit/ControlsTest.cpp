#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Errors.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/HeadlessUi.h"
#include "ui/Application.h"
#include "ui/StdCtrls.h"

namespace {

namespace vk = ui::vk;

// A dialog as the programs build them: controls on the form and in a panel.
class TfrmDialog : public ui::Form {
 public:
  TfrmDialog()
      : ui::Form("TfrmDialog"), btnGo(this), Panel1(this), TrackBar1(&Panel1), Edit1(&Panel1), btnOk(this),
        btnCancel(this) {
    btnGo.Name = "btnGo";
    btnGo.SetCaption("&Go");
    btnGo.OnClick = [this] { log.push_back("btnGoClick"); };
    btnGo.OnEnter = [this] { log.push_back("btnGoEnter"); };
    TrackBar1.Name = "TrackBar1";
    TrackBar1.SetRange(0, 65535);
    TrackBar1.LineSize = 100;
    TrackBar1.OnChange = [this] { log.push_back("TrackBar1Change " + std::to_string(TrackBar1.Position())); };
    TrackBar1.OnEnter = [this] { log.push_back("TrackBar1Enter"); };
    Edit1.Name = "Edit1";
    Edit1.OnChange = [this] { log.push_back("Edit1Change " + Edit1.Text()); };
    Edit1.OnEnter = [this] { log.push_back("Edit1Enter"); };
    btnOk.SetCaption("&Ok");
    btnOk.SetDefault(true);
    btnOk.ModalResult = ui::mrOk;
    btnOk.OnClick = [this] { log.push_back("btnOkClick"); };
    btnOk.OnEnter = [this] { log.push_back("btnOkEnter"); };
    btnCancel.SetCaption("Cancel");
    btnCancel.Cancel = true;
    btnCancel.ModalResult = ui::mrCancel;
    btnCancel.OnClick = [this] { log.push_back("btnCancelClick"); };
    OnClose = [this](ui::CloseAction& a) {
      log.push_back("FormClose");
      if (keepOpen) a = ui::CloseAction::None;
    };
  }
  ui::Button btnGo;
  ui::Panel Panel1;
  ui::TrackBar TrackBar1;
  ui::Edit Edit1;
  ui::Button btnOk, btnCancel;
  std::vector<std::string> log;
  bool keepOpen = false;
};

class Controls : public ::testing::Test {
 protected:
  void SetUp() override { ui_ = &testing_support::InstallHeadlessUi(); }
  void TearDown() override { ui::App().Reset(); }
  // The main form stays open behind the dialogs.
  TfrmDialog& Main() {
    auto& f = ui::App().CreateForm<TfrmDialog>();
    f.Show();
    return f;
  }
  TfrmDialog& Dialog() { return ui::App().CreateForm<TfrmDialog>(); }

  testing_support::FakePlatform fake;
  testing_support::HeadlessBackend* ui_ = nullptr;
};

TEST_F(Controls, UserActionsReachTheirHandlers) {
  auto& f = Main();
  f.log.clear();
  ui_->Click(f.btnGo);
  ui_->Drag(f.TrackBar1, 30000);
  ui_->Drag(f.TrackBar1, 30000);  // no move, no change
  ui_->Drag(f.TrackBar1, 70000);  // beyond the end: held at Max
  ui::App().ProcessMessages();
  f.Edit1.SetFocus();
  ui_->Type("ab");
  ui_->Type("\b");
  ui_->Type("\xC3\xBC");  // u with diaeresis, one character
  ui_->Key(vk::Right);    // to the edit: no track bar move
  ui::App().ProcessMessages();
  EXPECT_EQ(f.log, (std::vector<std::string>{"btnGoEnter", "btnGoClick", "TrackBar1Change 30000",
                                             "TrackBar1Change 65535", "Edit1Enter", "Edit1Change a",
                                             "Edit1Change ab", "Edit1Change a", "Edit1Change a\xC3\xBC"}));
  EXPECT_EQ(f.TrackBar1.Position(), 65535);
}

TEST_F(Controls, PressAndReleaseMustMeetOnAnEnabledButton) {
  auto& f = Main();
  f.log.clear();
  auto go = f.btnGo.Handle(), ok = f.btnOk.Handle();
  ui_->Post({go, ui::msg::LButtonDown});
  ui_->Post({ok, ui::msg::LButtonUp});  // released elsewhere
  ui::App().ProcessMessages();
  f.btnGo.SetEnabled(false);
  ui_->Click(f.btnGo);
  ui::App().ProcessMessages();
  EXPECT_EQ(f.log, std::vector<std::string>{"btnGoEnter"});
}

TEST_F(Controls, ProgramChangesRaiseTheSameEvents) {
  auto& f = Main();
  f.log.clear();
  f.TrackBar1.SetPosition(-5);  // already at Min: clamped, no change
  f.TrackBar1.SetPosition(6553);
  f.Edit1.SetText("x");
  f.btnGo.Click();
  EXPECT_EQ(f.log, (std::vector<std::string>{"TrackBar1Change 6553", "Edit1Change x", "btnGoClick"}));
}

TEST_F(Controls, TabAndShiftTabFollowTheTabOrderAndSkipWhatCannotFocus) {
  auto& f = Main();
  EXPECT_EQ(f.TabStops(),
            (std::vector<ui::Control*>{&f.btnGo, &f.TrackBar1, &f.Edit1, &f.btnOk, &f.btnCancel}));
  f.Edit1.SetTabOrder(0);  // first in its panel
  f.btnCancel.SetVisible(false);
  f.btnOk.SetEnabled(false);
  f.btnGo.SetFocus();
  std::vector<ui::Control*> seen;
  for (ui::ShiftState s : {0u, 0u, 0u, ui::ssShift, ui::ssShift}) {
    ui_->Key(vk::Tab, s);
    ui::App().ProcessMessages();
    seen.push_back(f.ActiveControl());
  }
  EXPECT_EQ(seen, (std::vector<ui::Control*>{&f.Edit1, &f.TrackBar1, &f.btnGo, &f.TrackBar1, &f.Edit1}));
}

TEST_F(Controls, KeysOnAFocusedTrackBarMoveIt) {
  auto& f = Main();
  f.TrackBar1.SetFocus();
  f.log.clear();
  for (int key : {vk::Right, vk::Right, vk::Left, vk::End, vk::Home, vk::Left}) ui_->Key(key);
  ui::App().ProcessMessages();
  EXPECT_EQ(f.log, (std::vector<std::string>{"TrackBar1Change 100", "TrackBar1Change 200", "TrackBar1Change 100",
                                             "TrackBar1Change 65535", "TrackBar1Change 0"}));
}

TEST_F(Controls, EnterAndEscOnAModalForm) {
  struct Case {
    const char* name;
    std::function<void(testing_support::HeadlessBackend&, TfrmDialog&)> user;
    ui::ModalResult result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"Enter clicks the default button", [](auto& u, auto&) { u.Key(vk::Return); }, ui::mrOk,
       {"btnOkClick", "FormClose"}},
      {"Enter clicks the focused button instead",
       [](auto& u, TfrmDialog& d) { u.PostAction([&d] { d.btnGo.SetFocus(); }); u.Key(vk::Return); u.Key(vk::Escape); },
       ui::mrCancel, {"btnGoEnter", "btnGoClick", "btnCancelClick", "FormClose"}},
      {"Esc clicks the cancel button", [](auto& u, auto&) { u.Key(vk::Escape); }, ui::mrCancel,
       {"btnCancelClick", "FormClose"}},
      {"Alt and a mnemonic", [](auto& u, auto&) { u.Key('O', ui::ssAlt); }, ui::mrOk, {"btnOkClick", "FormClose"}},
      {"the close box", [](auto& u, TfrmDialog& d) { u.PostAction([&d] { d.Close(); }); }, ui::mrCancel,
       {"FormClose"}},
      {"a button without a result leaves it open",
       [](auto& u, TfrmDialog& d) { u.Click(d.btnGo); u.PostAction([&d] { d.SetModalResult(ui::mrRetry); }); },
       ui::mrRetry, {"btnGoEnter", "btnGoClick", "FormClose"}},
      {"the messages run out", [](auto&, auto&) {}, ui::mrNone, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    auto& main = Main();
    auto& d = Dialog();
    std::vector<bool> mainEnabled;
    ui_->PostAction([&] { mainEnabled.push_back(main.Enabled()); });
    c.user(*ui_, d);
    d.log.clear();
    EXPECT_EQ(d.ShowModal(), c.result);
    EXPECT_EQ(d.log, c.log);
    EXPECT_FALSE(d.Visible());
    EXPECT_EQ(mainEnabled, std::vector<bool>{false});
    EXPECT_TRUE(main.Enabled());
    EXPECT_EQ(ui_->ActiveForm(), &main);
    TearDown();
  }
}

TEST_F(Controls, AModalFormThatRefusesToCloseStaysOpen) {
  Main();
  auto& d = Dialog();
  d.keepOpen = true;
  ui_->Key(vk::Escape);
  ui_->PostAction([&d] { d.keepOpen = false; });
  ui_->Key(vk::Return);
  EXPECT_EQ(d.ShowModal(), ui::mrOk);
  EXPECT_EQ(d.log, (std::vector<std::string>{"btnCancelClick", "FormClose", "btnOkClick", "FormClose"}));
  EXPECT_THROW(ui::App().MainForm()->ShowModal(), common::Error);  // already showing
}

TEST_F(Controls, AFormWithoutTabStopsGetsItsKeysItself) {
  class Plain : public ui::Form {
   public:
    Plain() : ui::Form("TPlain"), Label1(this) {}
    ui::Label Label1;
  };
  auto& f = ui::App().CreateForm<Plain>();
  std::vector<int> keys;
  f.OnKeyDown = [&](int& key, ui::ShiftState) { keys.push_back(key); };
  f.Show();
  ui_->Key(vk::Escape);
  ui_->Key(vk::Tab);
  ui::App().ProcessMessages();
  EXPECT_EQ(keys, (std::vector<int>{vk::Escape, vk::Tab}));
}

TEST_F(Controls, MessageBoxesCarryTheClassLibraryCaptions) {
  ui::App().SetTitle("Ocean");
  ui_->answerBox = [](const auto& box) { return box.caption == "Confirm" ? ui::mb::IdNo : ui::mb::IdOk; };
  ui::ShowMessage("Done");
  EXPECT_EQ(ui::MessageDlg("Sure?", ui::MsgDlgType::Confirmation, ui::mb::YesNo), ui::mb::IdNo);
  ui::MessageDlg("Tray", ui::MsgDlgType::Information, ui::mb::Ok);
  ASSERT_EQ(ui_->boxes.size(), 3u);
  EXPECT_EQ(ui_->boxes[0].caption, "Ocean");
  EXPECT_EQ(ui_->boxes[0].flags, ui::mb::Ok);
  EXPECT_EQ(ui_->boxes[1].caption, "Confirm");
  EXPECT_EQ(ui_->boxes[1].flags, ui::mb::YesNo | ui::mb::IconQuestion);
  EXPECT_EQ(ui_->boxes[2].caption, "Information");
  EXPECT_EQ(ui_->boxes[2].flags, ui::mb::IconInformation);
}

// A bitmap file's bytes: 14-byte file header, 40-byte info header, rows.
std::string Bmp(int w, int h, int bpp, int planes = 1) {
  std::string b = "BM";
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](std::uint16_t v) { b += static_cast<char>(v); b += static_cast<char>(v >> 8); };
  u32(0); u32(0); u32(54);
  u32(40); u32(static_cast<std::uint32_t>(w)); u32(static_cast<std::uint32_t>(h)); u16(static_cast<std::uint16_t>(planes));
  u16(static_cast<std::uint16_t>(bpp)); u32(0); u32(0); u32(0); u32(0); u32(0); u32(0);
  b += std::string(static_cast<std::size_t>(((w * bpp + 31) / 32) * 4 * std::abs(h)), '\0');
  return b;
}

TEST_F(Controls, BitmapsAreCheckedWhenLoaded) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
    int width, height;
  };
  const Case cases[] = {
      {"24-bit", Bmp(320, 240, 24), true, 320, 240},
      {"top-down rows", Bmp(4, -3, 32), true, 4, 3},
      {"8-bit", Bmp(100, 175, 8), true, 100, 175},
      {"not a bitmap", "GIF89a and more bytes of a picture", false, 0, 0},
      {"cut short", Bmp(4, 4, 24).substr(0, 20), false, 0, 0},
      {"zero width", Bmp(0, 4, 24), false, 0, 0},
      {"odd depth", Bmp(4, 4, 7), false, 0, 0},
      {"two planes", Bmp(4, 4, 24, 2), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.PutFile("C:\\Pkg\\Config.bmp", c.bytes);
    ui::Image img(nullptr);
    img.SetStretch(true);
    if (c.valid) {
      img.LoadFromFile("C:\\Pkg\\Config.bmp");
      EXPECT_EQ(img.GetPicture(), (ui::Picture{"C:\\Pkg\\Config.bmp", c.width, c.height, nullptr}));
    } else {
      try {
        img.LoadFromFile("C:\\Pkg\\Config.bmp");
        ADD_FAILURE() << "loaded";
      } catch (const common::Error& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
      }
      EXPECT_TRUE(img.GetPicture().Empty());
    }
  }
}

TEST_F(Controls, GaugeFileListAndNotebook) {
  class TfrmUninstall : public ui::Form {
   public:
    TfrmUninstall() : ui::Form("TfrmUninstall"), gProgress(this), FileListBox1(this), Notebook(this) {}
    ui::Gauge gProgress;
    ui::FileList FileListBox1;
    ui::Notebook Notebook;
  };
  auto& f = ui::App().CreateForm<TfrmUninstall>();
  f.gProgress.SetRange(0, 10);
  std::vector<int> percents;
  for (int p : {2, 4, 11, -1}) {
    f.gProgress.SetProgress(p);
    percents.push_back(f.gProgress.PercentDone());
  }
  EXPECT_EQ(percents, (std::vector<int>{20, 40, 100, 0}));

  std::vector<std::string> asked;
  f.FileListBox1.ListFiles = [&](const std::string& folder, const std::string& mask) {
    asked.push_back(folder + "|" + mask);
    return std::vector<std::string>{"b.txt", "A.dat"};
  };
  int changes = 0;
  f.FileListBox1.OnChange = [&] { ++changes; };
  f.FileListBox1.SetDirectory("C:\\Setup");
  EXPECT_EQ(asked, std::vector<std::string>{"C:\\Setup|*.*"});
  EXPECT_EQ(f.FileListBox1.Items(), (std::vector<std::string>{"A.dat", "b.txt"}));
  f.Show();
  ui_->Select(f.FileListBox1, 1);
  ui_->Select(f.FileListBox1, 1);
  ui::App().ProcessMessages();
  EXPECT_EQ(f.FileListBox1.ItemIndex(), 1);
  EXPECT_EQ(changes, 1);

  f.Notebook.SetBounds(107, 56, 325, 124);
  std::vector<std::string> pages;
  f.Notebook.OnPageChanged = [&] { pages.push_back(f.Notebook.ActivePage()); };
  for (const char* name : {"P1", "P4", "P5"}) f.Notebook.AddPage(name);
  EXPECT_EQ(f.Notebook.ActivePage(), "P1");
  f.Notebook.SetActivePage("P5");
  f.Notebook.SetActivePage("P5");
  f.Notebook.SetActivePage("P4");
  EXPECT_THROW(f.Notebook.SetActivePage("P2"), common::Error);
  EXPECT_EQ(pages, (std::vector<std::string>{"P1", "P5", "P4"}));
  std::vector<bool> shown;
  for (int i = 0; i < 3; ++i) shown.push_back(f.Notebook.Pages(i).Visible());
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(f.Notebook.Pages(1).Bounds(), (ui::Rect{0, 0, 325, 124}));
}

TEST_F(Controls, MemoTextAndLinesStayTogether) {
  auto& f = Main();
  ui::Memo Memo1(&f);
  int changes = 0;
  Memo1.OnChange = [&] { ++changes; };
  Memo1.Lines = std::vector<std::string>{"one", "two"};
  EXPECT_EQ(Memo1.Text(), "one\r\ntwo");
  Memo1.SetFocus();
  ui_->Type("\r3");
  ui::App().ProcessMessages();
  EXPECT_EQ(Memo1.Text(), "one\r\ntwo\r\n3");
  EXPECT_EQ(Memo1.Lines.Items(), (std::vector<std::string>{"one", "two", "3"}));
  EXPECT_EQ(changes, 3);
}

}  // namespace

// A form laid out at 96 pixels per inch, with a pixel-height font and a size
// its own code sets on creation.
class TfrmLaidOut : public ui::Form {
 public:
  TfrmLaidOut() : ui::Form("TfrmLaidOut"), Panel1(this), lbl(&Panel1) {
    SetBounds(10, 20, 400, 286);
    Panel1.SetBounds(8, 8, 201, 100);
    lbl.SetBounds(-3, 5, 50, 13);
    ui::Font f = lbl.GetFont();
    f.height = 13;
    lbl.SetFont(f);
    OnCreate = [this] { createdHeight = Height(); };
  }
  ui::Panel Panel1;
  ui::Label lbl;
  int createdHeight = 0;
};

TEST_F(Controls, DesignedLayoutsGrowWithTheScreenBeforeTheFormsCodeRuns) {
  struct Case {
    int ppi;
    ui::Rect form, panel, label;
    int fontHeight, scaled286;
  };
  const Case cases[] = {
      {96, {10, 20, 400, 286}, {8, 8, 201, 100}, {-3, 5, 50, 13}, 13, 286},
      {144, {15, 30, 600, 429}, {12, 12, 302, 150}, {-5, 8, 75, 20}, 20, 429},  // halves round away from 0
      {192, {20, 40, 800, 572}, {16, 16, 402, 200}, {-6, 10, 100, 26}, 26, 572},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppi);
    ui_->pixelsPerInch = c.ppi;
    auto& f = ui::App().CreateForm<TfrmLaidOut>();
    EXPECT_EQ(f.Bounds(), c.form);
    EXPECT_EQ(f.createdHeight, c.form.height);
    EXPECT_EQ(f.Panel1.Bounds(), c.panel);
    EXPECT_EQ(f.lbl.Bounds(), c.label);
    EXPECT_EQ(f.lbl.GetFont().height, c.fontHeight);
    EXPECT_EQ(f.Scale(286), c.scaled286);
    ui::App().Reset();
    ui_ = &testing_support::InstallHeadlessUi();
  }
}

TEST_F(Controls, UnscaledFormsKeepTheirDesign) {
  class TfrmFixed : public TfrmLaidOut {
   public:
    TfrmFixed() { Scaled = false; }
  };
  ui_->pixelsPerInch = 192;
  auto& f = ui::App().CreateForm<TfrmFixed>();
  EXPECT_EQ(f.Bounds(), (ui::Rect{10, 20, 400, 286}));
  EXPECT_EQ(f.Scale(286), 286);
}
