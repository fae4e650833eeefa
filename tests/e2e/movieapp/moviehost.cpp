// Test host of the movie control: a borderless 640 x 480 form at (0, 0)
// whose movie control fills it.
//   moviehost.exe MOVIE OUTFILE [SCALEMODE [BACKGROUND]]
// Settings first, then Movie, then Play, as the programs do. Each movie
// command goes to OUTFILE as a line "command|args"; the outcome of the load
// as "#loaded|<frame rate>" or "#error|<reason>". Esc closes.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/Win32Services.h"
#include "ui/Application.h"
#include "ui/MovieControl.h"
#include "ui/win32/Win32Backend.h"

namespace {

class TMovieHost : public ui::Form {
 public:
  TMovieHost(std::vector<std::string> args) : ui::Form("TMovieHost"), ShockwaveFlash1(this), args_(std::move(args)) {
    ShockwaveFlash1.Name = "ShockwaveFlash1";
    OnCreate = [this] { FormCreate(); };
    OnKeyDown = [this](int& key, ui::ShiftState) {
      if (key == ui::vk::Escape) Close();
    };
    ShockwaveFlash1.OnFSCommand = [this](const std::string& command, const std::string& args) {
      Write(command + "|" + args);
    };
  }

  ui::MovieControl ShockwaveFlash1;

 private:
  void FormCreate() {
    SetCaption("moviehost");
    SetBorderStyle(ui::BorderStyle::None);
    SetBounds(0, 0, 640, 480);
    KeyPreview = true;
    ShockwaveFlash1.SetBounds(0, 0, 640, 480);
    ShockwaveFlash1.SetQuality2("High");
    if (args_.size() > 2) ShockwaveFlash1.SetScaleMode(std::atoi(args_[2].c_str()));
    if (args_.size() > 3) ShockwaveFlash1.SetBackgroundColor(std::strtol(args_[3].c_str(), nullptr, 0));
    ShockwaveFlash1.SetMovie(args_.empty() ? std::string() : args_[0]);
    ShockwaveFlash1.Play();
    if (ShockwaveFlash1.IsLoaded())
      Write("#loaded|" + std::to_string(static_cast<int>(ShockwaveFlash1.FrameRate())));
    else
      Write("#error|" + ShockwaveFlash1.LastError());
  }

  void Write(const std::string& line) {
    if (args_.size() < 2) return;
    std::ofstream out(args_[1], std::ios::app | std::ios::binary);
    out << line << "\n";
  }

  std::vector<std::string> args_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::win32::Win32Services platformImpl;
  platform::Install(&platformImpl);
  ui::App().SetBackend(ui::win32::CreateBackend());
  ui::App().SetTitle("moviehost");
  ui::App().CreateForm<TMovieHost>(std::vector<std::string>(argv + 1, argv + argc));
  ui::App().Run();
  ui::App().Reset();
  return 0;
}
