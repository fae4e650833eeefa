/*
 * Implements the standard controls' setters: each stores the value, returns early when nothing
 * changed, calls Notify with the property group the peer redraws, and raises the control's change
 * event through App().Guard. TrackBar and Gauge keep their value clamped into min..max. FileList
 * lists its folder through the program's ListFiles callback and clears the selection on every
 * relist. LoadBitmapFile checks only a bitmap's header and keeps no pixels. Notebook owns its
 * pages and shows only the active one.
 */
#include "ui/StdCtrls.h"

#include <algorithm>
#include <cstdint>

#include "common/Errors.h"
#include "platform/Platform.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace ui {

Button::Button(Control* parent) : Control(parent, Kind::Button) { TabStop = true; }

void Button::SetDefault(bool d) {
  if (d == default_) return;
  default_ = d;
  Notify(Prop::Default);
}

void Button::Click() {
  // The handler runs before the modal result is set, so it still sees the form open.
  if (OnClick) App().Guard(OnClick);
  if (ModalResult != mrNone)
    if (Form* f = OwnerForm()) f->SetModalResult(ModalResult);
}

TrackBar::TrackBar(Control* parent) : Control(parent, Kind::TrackBar) { TabStop = true; }

void TrackBar::SetRange(int min, int max) {
  // An inverted range collapses onto min: SetRange(5, 2) gives 5..5.
  if (max < min) max = min;
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  Notify(Prop::Range);
  // Clamps the old position into the new range, which can raise OnChange; 0..10 at 8 narrowed to
  // 0..5 moves to 5.
  SetPosition(position_);
}

void TrackBar::SetPosition(int p) {
  // Clamps before comparing, so asking for 15 on 0..10 while already at 10 raises nothing.
  p = std::clamp(p, min_, max_);
  if (p == position_) return;
  position_ = p;
  Notify(Prop::Range);
  if (OnChange) App().Guard(OnChange);
}

void TrackBar::SetFrequency(int f) {
  if (f == frequency_) return;
  frequency_ = f;
  Notify(Prop::Range);
}

void TrackBar::SetThumbLength(int pixels) {
  if (pixels == thumbLength_) return;
  thumbLength_ = pixels;
  Notify(Prop::Range);
}

Edit::Edit(Control* parent) : Control(parent, Kind::Edit) {
  TabStop = true;
  SetColor(static_cast<Color>(0xFF000005));  // the window colour
}

void Edit::SetText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  Notify(Prop::Text);
  if (OnChange) App().Guard(OnChange);
}

namespace {

// Little-endian read; the caller makes sure bytes at..at+3 exist.
std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

Picture LoadBitmapFile(const std::string& file) {
  const common::Error invalid("Bitmap image is not valid");
  const std::string b = platform::Get().Files().ReadFileBytes(file);
  // File header (14 bytes), then an info header of at least the old 12-byte kind.
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') throw invalid;
  std::uint32_t infoSize = U32(b, 14);
  std::uint32_t bitsAt = U32(b, 10);
  long long width = 0, height = 0;
  unsigned planes = 0, bpp = 0;
  // The old 12-byte header holds unsigned 16-bit sizes; the 40-byte and larger kind holds signed
  // 32-bit ones and needs 54 bytes of file.
  if (infoSize == 12) {
    width = U16(b, 18);
    height = U16(b, 20);
    planes = U16(b, 22);
    bpp = U16(b, 24);
  } else if (infoSize >= 40 && b.size() >= 14 + 40) {
    width = static_cast<std::int32_t>(U32(b, 18));
    height = static_cast<std::int32_t>(U32(b, 22));
    planes = U16(b, 26);
    bpp = U16(b, 28);
  } else {
    throw invalid;
  }
  // A negative height marks rows stored top down; only its size counts here, and long long keeps
  // negating the lowest int32 from overflowing.
  if (height < 0) height = -height;  // top-down rows
  static const unsigned kDepths[] = {1, 4, 8, 16, 24, 32};
  // Each side must be 1..0x8000, with one plane, a listed bit depth and pixel data starting inside
  // the file.
  if (width <= 0 || height <= 0 || width > 0x8000 || height > 0x8000 || planes != 1 ||
      std::find(std::begin(kDepths), std::end(kDepths), bpp) == std::end(kDepths) || bitsAt >= b.size())
    throw invalid;
  // No pixels are read: the picture refers to its file by name.
  return Picture{file, static_cast<int>(width), static_cast<int>(height), nullptr};
}

Image::Image(Control* parent) : Control(parent, Kind::Image) {}

void Image::SetPicture(const Picture& p) {
  if (p == picture_) {
    // The same file may hold a new picture.
    Notify(Prop::Picture);
    return;
  }
  picture_ = p;
  Notify(Prop::Picture);
}

void Image::SetStretch(bool s) {
  if (s == stretch_) return;
  stretch_ = s;
  Notify(Prop::Picture);
}

void Image::SetCenter(bool c) {
  if (c == center_) return;
  center_ = c;
  Notify(Prop::Picture);
}

Gauge::Gauge(Control* parent) : Control(parent, Kind::Gauge) {}

// Unlike SetPosition, there is no early return: this always notifies, and clamps the progress
// without raising any event.
void Gauge::SetRange(int min, int max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  progress_ = std::clamp(progress_, min_, max_);
  Notify(Prop::Range);
}

void Gauge::SetProgress(int p) {
  p = std::clamp(p, min_, max_);
  if (p == progress_) return;
  progress_ = p;
  Notify(Prop::Range);
}

int Gauge::PercentDone() const {
  if (max_ == min_) return 0;
  // For 0..200 at 50: 50 * 100 / 200 = 25; the product is taken in long long so large ranges do
  // not overflow.
  return static_cast<int>(static_cast<long long>(progress_ - min_) * 100 / (max_ - min_));
}

FileList::FileList(Control* parent) : Control(parent, Kind::ListBox) {
  TabStop = true;
  SetColor(static_cast<Color>(0xFF000005));
}

void FileList::SetDirectory(const std::string& folder) {
  directory_ = folder;
  Update();
}

void FileList::Update() {
  std::vector<std::string> items;
  // With no ListFiles or no folder, the list becomes empty.
  if (ListFiles && !directory_.empty()) items = ListFiles(directory_, Mask);
  std::sort(items.begin(), items.end());
  bool selectionGone = itemIndex_ != -1;
  items_ = std::move(items);
  itemIndex_ = -1;
  Notify(Prop::Items);
  // OnChange fires only when there was a selection to lose.
  if (selectionGone && OnChange) App().Guard(OnChange);
}

void FileList::SetItemIndex(int i) {
  // Any index out of range deselects.
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  if (i == itemIndex_) return;
  itemIndex_ = i;
  Notify(Prop::Items);
  if (OnChange) App().Guard(OnChange);
}

Page::Page(Notebook& book, std::string name) : Control(&book, Kind::Page), name_(std::move(name)) {
  // Pages start hidden; SetPageIndex shows the active one.
  SetVisible(false);
}

Notebook::Notebook(Control* parent) : Control(parent, Kind::Notebook) {}

void Notebook::BoundsChanged() {
  for (auto& p : pages_) p->SetBounds(0, 0, Width(), Height());
}

Page& Notebook::AddPage(const std::string& name) {
  pages_.push_back(std::make_unique<Page>(*this, name));
  Page& p = *pages_.back();
  p.SetBounds(0, 0, Width(), Height());
  p.SetColor(GetColor());
  // The first page added becomes active; later ones stay hidden.
  if (pageIndex_ < 0) SetPageIndex(0);
  return p;
}

void Notebook::SetPageIndex(int i) {
  // An index out of range or already active is ignored without an error.
  if (i < 0 || i >= PageCount() || i == pageIndex_) return;
  // The new page shows before the old one hides: no flash of the notebook.
  Pages(i).SetVisible(true);
  if (pageIndex_ >= 0) Pages(pageIndex_).SetVisible(false);
  pageIndex_ = i;
  if (OnPageChanged) App().Guard(OnPageChanged);
}

const std::string& Notebook::ActivePage() const {
  // A static empty string, so the returned reference stays valid.
  static const std::string none;
  return pageIndex_ < 0 ? none : pages_[static_cast<std::size_t>(pageIndex_)]->PageName();
}

void Notebook::SetActivePage(const std::string& name) {
  for (int i = 0; i < PageCount(); ++i)
    if (Pages(i).PageName() == name) return SetPageIndex(i);
  throw common::Error("Page '" + name + "' not found");
}

}  // namespace ui
