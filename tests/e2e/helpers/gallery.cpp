// Every native control of the ui on one form, for the end-to-end test.
//   gallery.exe LOGFILE PICTURE.bmp FOLDER MOVIE.swf
// Each handler call goes to LOGFILE as one line. Once the form is active the
// screen rectangles of the controls follow as "pos NAME left top width height"
// (the track bar's thumb as "pos Thumb ..."), then "ready".
// Esc clicks the Close button (the form's cancel button) and ends the program.
#include "platform/win32/WinApi.h"

#include <commctrl.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/Utf.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/Win32Services.h"
#include "ui/Application.h"
#include "ui/MovieControl.h"
#include "ui/StdCtrls.h"
#include "ui/win32/Win32Backend.h"

namespace {

using platform::win32::ToHwnd;

// Set from argv[1] in main before any form exists. Log opens it in append mode on every call, so
// each line is flushed and closed when Log returns and a test reading the file sees it at once.
std::string logFile;

void Log(const std::string& line) {
  std::ofstream out(logFile, std::ios::app | std::ios::binary);
  out << line << "\n";
}

void LogPos(const std::string& name, HWND h, RECT r) {
  // The rectangle is passed as two POINTs and turned from h's client coordinates into screen
  // coordinates. A client rectangle (0,0,100,25) whose origin is at screen (13,42) becomes
  // (13,42,113,67) and is logged as "13 42 100 25".
  MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
  Log("pos " + name + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
      std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
}

void LogPos(ui::Control& c) {
  HWND h = ToHwnd(c.Handle());
  RECT r;
  // The client rectangle, so the logged size is the client area and left/top are the client origin
  // on screen, not the frame's corner.
  GetClientRect(h, &r);
  LogPos(c.Name, h, r);
}

// Names of the files, not folders, in folder that match mask. It uses the wide find functions and
// converts each name with Narrow. It returns an empty list when nothing matches or the folder is
// missing.
std::vector<std::string> ListFolder(const std::string& folder, const std::string& mask) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW(platform::win32::Widen(folder + "\\" + mask).c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return names;
  // A do-while, because FindFirstFileW has already filled fd with the first entry.
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(platform::win32::Narrow(fd.cFileName));
  } while (FindNextFileW(f, &fd));
  FindClose(f);
  return names;
}

class TfrmDialog : public ui::Form {
 public:
  TfrmDialog() : ui::Form("TfrmDialog"), Label1(this), btnOk(this), btnCancel(this) {
    SetCaption("Dialog");
    SetBorderStyle(ui::BorderStyle::Dialog);
    SetBounds(150, 150, 300, 130);
    Label1.SetBounds(10, 10, 270, 20);
    Label1.SetCaption("Enter: OK, Esc: Cancel");
    btnOk.Name = "btnOk";
    btnOk.SetCaption("&OK");
    btnOk.SetBounds(110, 50, 75, 25);
    // With the default flag and mrOk, Enter closes the dialog with mrOk. btnCancel's Cancel flag
    // below does the same for Esc with mrCancel.
    btnOk.SetDefault(true);
    btnOk.ModalResult = ui::mrOk;
    btnOk.OnClick = [] { Log("btnOkClick"); };
    btnCancel.Name = "btnCancel";
    btnCancel.SetCaption("Cancel");
    btnCancel.SetBounds(195, 50, 75, 25);
    btnCancel.Cancel = true;
    btnCancel.ModalResult = ui::mrCancel;
    btnCancel.OnClick = [] { Log("btnCancelClick"); };
    // The position goes out before "DialogActivate", so once a test sees that line it knows where
    // the dialog is.
    OnActivate = [this] {
      LogPos(*this);
      Log("DialogActivate");
    };
    Name = "Dialog";
  }
  ui::Label Label1;
  ui::Button btnOk, btnCancel;
};

class TfrmGallery : public ui::Form {
 public:
  // Members start in declaration order. ShockwaveFlash1 and lblPage2 start null because their
  // parents are notebook pages that exist only after AddPage in FormCreate.
  explicit TfrmGallery(std::vector<std::string> args)
      : ui::Form("TfrmGallery"), btnClick(this), btnDialog(this), btnClose(this), TrackBar1(this), Edit1(this),
        Memo1(this), Gauge1(this), FileListBox1(this), Image1(this), Image2(this), Notebook1(this),
        ShockwaveFlash1(nullptr), lblPage2(nullptr), args_(std::move(args)) {
    OnCreate = [this] { FormCreate(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [](ui::CloseAction&) { Log("FormClose"); };
  }

  ui::Button btnClick, btnDialog, btnClose;
  ui::TrackBar TrackBar1;
  ui::Edit Edit1;
  ui::Memo Memo1;
  ui::Gauge Gauge1;
  ui::FileList FileListBox1;
  ui::Image Image1, Image2;
  ui::Notebook Notebook1;
  std::unique_ptr<ui::MovieControl> ShockwaveFlash1;
  std::unique_ptr<ui::Label> lblPage2;

 private:
  // Names the control and logs "Enter NAME" when it gets focus. The name is captured by value, so
  // the handler keeps its own copy.
  void Enter(ui::Control& c, const std::string& name) {
    c.Name = name;
    c.OnEnter = [name] { Log("Enter " + name); };
  }

  void FormCreate() {
    // The literal is split so that a letter after an escape, such as the c or d, is not read as
    // another hex digit.
    SetCaption("Gallery \xC3\x9C" "n\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE5\x90\x8D\xE5\x89\x8D");
    SetBorderStyle(ui::BorderStyle::Single);
    SetBounds(0, 0, 620, 440);
    Enter(btnClick, "btnClick");
    btnClick.SetCaption("&Click me");
    btnClick.SetBounds(10, 10, 100, 25);
    btnClick.OnClick = [] { Log("btnClickClick"); };
    Enter(btnDialog, "btnDialog");
    btnDialog.SetCaption("&Dialog...");
    btnDialog.SetBounds(120, 10, 100, 25);
    btnDialog.OnClick = [] {
      // ShowModal returns only when the dialog closes, and its modal result is logged as a number.
      auto& d = ui::App().CreateForm<TfrmDialog>();
      Log("ShowModal " + std::to_string(d.ShowModal()));
    };
    Enter(TrackBar1, "TrackBar1");
    TrackBar1.SetBounds(10, 50, 200, 32);
    TrackBar1.SetRange(0, 100);
    TrackBar1.SetFrequency(10);
    TrackBar1.OnChange = [this] { Log("TrackBar1Change " + std::to_string(TrackBar1.Position())); };
    Enter(Edit1, "Edit1");
    Edit1.SetBounds(10, 95, 200, 22);
    Edit1.OnChange = [this] { Log("Edit1Change " + Edit1.Text()); };
    Enter(Memo1, "Memo1");
    Memo1.SetBounds(220, 50, 170, 70);
    Memo1.VerticalScrollBar = true;
    Memo1.Lines = std::vector<std::string>{"\xC3\x9C" "n\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE5\x90\x8D\xE5\x89\x8D",
                                           "second line"};
    Memo1.OnChange = [] { Log("Memo1Change"); };
    Gauge1.Name = "Gauge1";
    Gauge1.SetBounds(10, 130, 200, 20);
    Gauge1.SetRange(0, 10);
    Gauge1.SetProgress(6);
    Enter(FileListBox1, "FileListBox1");
    FileListBox1.SetBounds(10, 160, 200, 100);
    FileListBox1.ListFiles = ListFolder;
    // args_ holds argv[2] onward: args_[0] is PICTURE, args_[1] FOLDER, args_[2] MOVIE. Each
    // missing one is skipped.
    if (args_.size() > 1) FileListBox1.SetDirectory(args_[1]);
    FileListBox1.OnChange = [this] { Log("FileListBox1Change " + std::to_string(FileListBox1.ItemIndex())); };
    Image1.Name = "Image1";
    Image1.SetBounds(400, 10, 64, 64);
    // Both images load the same picture, one stretched to 64x64 and one not, so the two can be
    // told apart on screen.
    Image1.SetStretch(true);
    Image2.Name = "Image2";
    Image2.SetBounds(480, 10, 64, 64);
    if (!args_.empty()) {
      Image1.LoadFromFile(args_[0]);
      Image2.LoadFromFile(args_[0]);
    }
    Notebook1.Name = "Notebook1";
    Notebook1.SetBounds(220, 160, 370, 200);
    ui::Page& p1 = Notebook1.AddPage("P1");
    ui::Page& p2 = Notebook1.AddPage("P2");
    Notebook1.OnPageChanged = [this] { Log("Notebook1PageChanged " + Notebook1.ActivePage()); };
    // The movie lives on a notebook page, not on the form.
    ShockwaveFlash1 = std::make_unique<ui::MovieControl>(&p1);
    ShockwaveFlash1->Name = "ShockwaveFlash1";
    ShockwaveFlash1->SetBounds(10, 10, 160, 120);
    lblPage2 = std::make_unique<ui::Label>(&p2);
    lblPage2->SetBounds(10, 10, 200, 20);
    lblPage2->SetCaption("Page two");
    Enter(btnClose, "btnClose");
    btnClose.SetCaption("Close");
    btnClose.SetBounds(510, 390, 90, 25);
    // As the form's cancel button, Esc clicks it, which logs and then closes the form.
    btnClose.Cancel = true;
    btnClose.OnClick = [this] {
      Log("btnCloseClick");
      Close();
    };
  }

  void FormActivate() {
    // OnActivate fires each time the form becomes active again, for example after the dialog
    // closes. The guard makes the movie load and the position report happen only the first time.
    if (activated_) return;
    activated_ = true;
    if (args_.size() > 2) ShockwaveFlash1->SetMovie(args_[2]);
    // What the window system shows as the caption, read back through the wide function.
    wchar_t title[128] = {};
    // The buffer is zeroed and holds 128 characters, so a longer caption is cut and the text stays
    // terminated for wcslen.
    GetWindowTextW(ToHwnd(Handle()), title, 128);
    Log("caption " + platform::win32::Narrow(title, wcslen(title)));
    Log("files " + std::to_string(FileListBox1.Items().size()));
    for (ui::Control* c : std::vector<ui::Control*>{&btnClick, &btnDialog, &btnClose, &TrackBar1, &Edit1, &Memo1,
                                                    &Gauge1, &FileListBox1, &Image1, &Image2, ShockwaveFlash1.get()})
      LogPos(*c);
    RECT thumb{};
    // The thumb rectangle comes in the track bar's client coordinates, so it is mapped with the
    // track bar's handle, not the form's.
    SendMessageW(ToHwnd(TrackBar1.Handle()), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    LogPos("Thumb", ToHwnd(TrackBar1.Handle()), thumb);
    // Written last, so a test that waits for "ready" finds every pos line already in the file.
    Log("ready");
  }

  std::vector<std::string> args_;
  bool activated_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Without LOGFILE, Log would have nowhere to write.
  if (argc < 2) return 2;
  logFile = argv[1];
  platform::win32::Win32Services platformImpl;
  // Platform services and the backend are installed before any form is created, because forms need
  // them to build their windows.
  platform::Install(&platformImpl);
  ui::App().SetBackend(ui::win32::CreateBackend());
  ui::App().SetTitle("Gallery");
  ui::App().CreateForm<TfrmGallery>(std::vector<std::string>(argv + 2, argv + argc));
  ui::App().Run();
  // Runs after Run returns, once the form has closed.
  ui::App().Reset();
  return 0;
}
