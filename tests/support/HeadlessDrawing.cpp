/*
 * Implements the drawing interface in memory for tests. Every bitmap is a Pixels array of
 * 0x00RRGGBB values, and LoadBitmap fills one from a BMP file after ui::LoadBitmapFile has
 * accepted its header. Icons are solid colour markers. CopyToWindow keeps a snapshot of each
 * window update as a Frame and then calls onFrame. BitmapFile writes the same file layout that
 * LoadBitmap reads back, so tests can build image files on the fake file system.
 */
#include "tests/support/HeadlessDrawing.h"

#include <algorithm>

#include "common/Errors.h"
#include "platform/Platform.h"
#include "ui/StdCtrls.h"

namespace testing_support {

namespace {
// Holds only a colour. DrawIcon casts every IconImage it receives back to this type, so icons must
// come from LoadIcon or ProgramIcon.
struct Icon : ui::IconImage {
  explicit Icon(std::uint32_t c) : color(c) {}
  std::uint32_t color;
};

// Adds one to the referenced counter on construction and takes one away on destruction, so openDCs
// counts the DCs still alive; the counter must outlive every DC.
struct DC : ui::WindowDC {
  DC(ui::WindowHandle w, int& open) : window(w), open(open) { ++open; }
  ~DC() override { --open; }
  ui::WindowHandle window;
  int& open;
};

// Reads four little-endian bytes starting at the given offset; for example, bytes 36 00 00 00 give
// 54. The caller must ensure at+3 is inside the string.
std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// Appends the value as four little-endian bytes; for example, 54 becomes 36 00 00 00.
void Put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

std::unique_ptr<ui::Bitmap> HeadlessDrawing::NewBitmap(int width, int height) {
  return std::make_unique<Pixels>(width, height);
}

std::unique_ptr<ui::Bitmap> HeadlessDrawing::LoadBitmap(const std::string& file) {
  const ui::Picture header = ui::LoadBitmapFile(file);  // throws on a bad header
  // The header check returned only the size, so the bytes are read again here for the pixel fields
  // and data.
  const std::string b = platform::Get().Files().ReadFileBytes(file);
  // Bits per pixel is the 16-bit field at offset 28 of the BMP header.
  const unsigned bpp = static_cast<unsigned char>(b[28]) | static_cast<unsigned char>(b[29]) << 8;
  // A negative height field means the rows are stored top row first.
  const bool topDown = static_cast<std::int32_t>(U32(b, 22)) < 0;
  // The compression field at offset 30 must be zero, which means uncompressed.
  if ((bpp != 24 && bpp != 32) || U32(b, 30) != 0) throw common::Error("Bitmap image is not valid");
  auto p = std::make_unique<Pixels>(header.width, header.height);
  // Each stored row is padded to a multiple of four bytes; for example, width 5 at 24 bits is 15
  // bytes, padded to 16.
  const std::size_t stride = (static_cast<std::size_t>(header.width) * bpp / 8 + 3) / 4 * 4;
  const std::size_t bits = U32(b, 10);
  // The pixel data starts at the offset given at byte 10, and all rows must fit inside the file.
  if (bits + stride * static_cast<std::size_t>(header.height) > b.size()) throw common::Error("Bitmap image is not valid");
  for (int y = 0; y < header.height; ++y) {
    // A bottom-up file stores the last picture row first, so picture row y is read from stored row
    // height-1-y.
    const std::size_t row = bits + stride * static_cast<std::size_t>(topDown ? y : header.height - 1 - y);
    for (int x = 0; x < header.width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x) * bpp / 8;
      // Pixels are stored blue, green, red; they are reassembled as 0x00RRGGBB, and the fourth
      // byte of a 32-bit pixel is ignored.
      p->px[static_cast<std::size_t>(y) * header.width + x] = static_cast<unsigned char>(b[at]) |
                                                              static_cast<unsigned char>(b[at + 1]) << 8 |
                                                              static_cast<unsigned char>(b[at + 2]) << 16;
    }
  }
  return p;
}

std::unique_ptr<ui::IconImage> HeadlessDrawing::LoadIcon(const std::string& file) {
  const std::string b = platform::Get().Files().ReadFileBytes(file);
  // Only the four-byte signature is checked; the rest of the file is never looked at.
  if (b.size() < 4 || b.compare(0, 4, std::string("\0\0\1\0", 4)) != 0) throw common::Error("Icon image is not valid");
  ++loadedIcons;
  return std::make_unique<Icon>(kLoadedIconColor);
}

std::unique_ptr<ui::IconImage> HeadlessDrawing::ProgramIcon() { return std::make_unique<Icon>(kProgramIconColor); }

// Both bitmaps must be Pixels. The copy starts at the top-left corner and is clipped to the
// smallest of the requested size and both bitmap sizes.
void HeadlessDrawing::Copy(const ui::Bitmap& src, ui::Bitmap& dst, int width, int height) {
  auto& s = static_cast<const Pixels&>(src);
  auto& d = static_cast<Pixels&>(dst);
  for (int y = 0; y < std::min({height, s.h, d.h}); ++y)
    for (int x = 0; x < std::min({width, s.w, d.w}); ++x) d.px[static_cast<std::size_t>(y) * d.w + x] = s.At(x, y);
}

void HeadlessDrawing::DrawIcon(const ui::IconImage& icon, ui::Bitmap& dst, int x, int y) {
  auto& d = static_cast<Pixels&>(dst);
  const std::uint32_t c = static_cast<const Icon&>(icon).color;
  const int last = ui::kIconSize - 1;
  for (int iy = 0; iy < ui::kIconSize; ++iy)
    for (int ix = 0; ix < ui::kIconSize; ++ix) {
      // The four corner pixels are skipped, so whatever is already there shows through as
      // transparency.
      if ((ix == 0 || ix == last) && (iy == 0 || iy == last)) continue;
      const int px = x + ix, py = y + iy;
      // Parts of the icon that fall outside the destination are clipped.
      if (px < 0 || py < 0 || px >= d.w || py >= d.h) continue;
      d.px[static_cast<std::size_t>(py) * d.w + px] = c;
    }
}

std::unique_ptr<ui::WindowDC> HeadlessDrawing::GetWindowDC(ui::WindowHandle window) {
  return std::make_unique<DC>(window, openDCs);
}

void HeadlessDrawing::CopyToWindow(const ui::Bitmap& src, ui::WindowDC& dc, int width, int height) {
  // The snapshot has the requested size, so later drawing on src does not change the frame; any
  // area beyond src stays 0.
  Pixels shown(width, height);
  Copy(src, shown, width, height);
  frames.push_back(Frame{static_cast<DC&>(dc).window, std::move(shown)});
  // The callback gets a reference to the last element, which stays valid only until frames grows
  // again.
  if (onFrame) onFrame(frames.back());
}

std::string HeadlessDrawing::BitmapFile(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  std::string b = "BM";
  // The 54-byte header is a 14-byte file header plus a 40-byte info header. The positive height
  // written below makes the file bottom-up.
  Put32(b, static_cast<std::uint32_t>(54 + stride * height));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(width));
  Put32(b, static_cast<std::uint32_t>(height));
  // Planes is 1 and bits per pixel is 24 (0x18).
  b += std::string("\1\0\x18\0", 4);
  // Compression, image size, both resolutions and both colour counts are all zero.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // Rows are written bottom row first, each pixel as blue, green, red.
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixel(x, y);
      row += static_cast<char>(c & 0xFF);
      row += static_cast<char>((c >> 8) & 0xFF);
      row += static_cast<char>((c >> 16) & 0xFF);
    }
    // Pads each row with zero bytes up to the stride.
    row.resize(stride, '\0');
    b += row;
  }
  return b;
}

}  // namespace testing_support
