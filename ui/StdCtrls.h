#pragma once
// The standard controls the forms place: buttons, slider, edit, picture,
// gauge, file list and page set. Each setter that the user can also change
// through the control (click, slider drag, typing, selection) is the entry
// point the peer reports through, and raises the same event as the program's
// own change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

// A push button. Caption may mark a mnemonic with '&'.
class Button : public Control {
 public:
  explicit Button(Control* parent);
  std::function<void()> OnClick;
  // Enter clicks the default button (unless another button has the focus),
  // Esc the cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool d);
  bool Cancel = false;
  // Non-zero: a click also closes the modal form with this result.
  ui::ModalResult ModalResult = mrNone;
  // A click, by the user or the program: OnClick, then the modal result.
  void Click();

 private:
  bool default_ = false;
};

// A horizontal slider.
class TrackBar : public Control {
 public:
  explicit TrackBar(Control* parent);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Position() const { return position_; }
  // Clamped into the range; a change raises OnChange.
  void SetPosition(int p);
  // A tick every Frequency positions; ticks below the slider.
  int Frequency() const { return frequency_; }
  void SetFrequency(int f);
  int ThumbLength() const { return thumbLength_; }
  void SetThumbLength(int pixels);
  // Arrow keys move by LineSize, Page Up and Page Down by PageSize.
  int LineSize = 1;
  int PageSize = 2;
  std::function<void()> OnChange;

 private:
  int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, thumbLength_ = 20;
};

// One line of editable text.
class Edit : public Control {
 public:
  explicit Edit(Control* parent);
  const std::string& Text() const { return text_; }
  // Also the peer's report of what the user typed; a change raises OnChange.
  void SetText(const std::string& t);
  bool ReadOnly = false;
  std::function<void()> OnChange;

 private:
  std::string text_;
};

// A bitmap read from a file (what the header says, checked before use), or
// one drawn by the program: rows top down, 0x00RRGGBB per pixel.
struct Picture {
  std::string file;  // empty and no pixels: no picture
  int width = 0, height = 0;
  std::shared_ptr<const std::vector<std::uint32_t>> pixels;
  bool Empty() const { return file.empty() && !pixels; }
  bool operator==(const Picture&) const = default;
};

// Reads a bitmap file's header; throws "Bitmap image is not valid" when the
// bytes are not a bitmap the system can draw.
Picture LoadBitmapFile(const std::string& file);

// Shows a picture, stretched to the control or at its natural size
// (centred or from the top-left corner).
class Image : public Control {
 public:
  explicit Image(Control* parent);
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& p);
  void LoadFromFile(const std::string& file) { SetPicture(LoadBitmapFile(file)); }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s);
  bool Center() const { return center_; }
  void SetCenter(bool c);

 private:
  Picture picture_;
  bool stretch_ = false, center_ = false;
};

// A progress bar from Min to Max.
class Gauge : public Control {
 public:
  explicit Gauge(Control* parent);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Progress() const { return progress_; }
  void SetProgress(int p);
  // Whole per cent of the way from Min to Max.
  int PercentDone() const;
  // The done part's colour, and whether the per cent figure is written on it.
  Color ForeColor = clNavy;
  bool ShowText = true;

 private:
  int min_ = 0, max_ = 100, progress_ = 0;
};

// A list box of the files of one folder. The program hands it the way to
// list a folder (ListFiles), so the list comes through the program's own
// file service.
class FileList : public Control {
 public:
  explicit FileList(Control* parent);
  std::function<std::vector<std::string>(const std::string& folder, const std::string& mask)> ListFiles;
  const std::string& Directory() const { return directory_; }
  // Lists the folder again.
  void SetDirectory(const std::string& folder);
  std::string Mask = "*.*";
  void Update();
  const std::vector<std::string>& Items() const { return items_; }
  // -1: nothing selected. Also the peer's report of the user's choice; a
  // change raises OnChange.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);
  std::function<void()> OnChange;

 private:
  std::string directory_;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

class Notebook;

// One page of a notebook: a container shown while it is the active page.
class Page : public Control {
 public:
  Page(Notebook& book, std::string name);
  const std::string& PageName() const { return name_; }

 private:
  std::string name_;
};

// Pages on top of each other, one shown at a time, chosen by the program.
class Notebook : public Control {
 public:
  explicit Notebook(Control* parent);
  // Adds a page; the first one added is active.
  Page& AddPage(const std::string& name);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  Page& Pages(int i) { return *pages_[static_cast<std::size_t>(i)]; }
  int PageIndex() const { return pageIndex_; }
  void SetPageIndex(int i);
  // By name; throws when the notebook has no such page.
  const std::string& ActivePage() const;
  void SetActivePage(const std::string& name);
  std::function<void()> OnPageChanged;

 protected:
  void BoundsChanged() override;

 private:
  std::vector<std::unique_ptr<Page>> pages_;
  int pageIndex_ = -1;
};

}  // namespace ui
