// Bitmap tags: JPEG with shared or own tables and an optional alpha plane,
// and the lossless formats.
#include "swf/Error.h"
#include "swf/format/Records.h"
#include "swf/format/Tags.h"

namespace swf {

BitmapTag ReadBitmap(Reader& r, std::uint16_t tagCode, std::span<const std::uint8_t> jpegTables) {
  BitmapTag t;
  t.id = r.U16();
  auto rest = [&r] { return r.Bytes(r.Remaining()); };
  switch (tagCode) {
    case tag::DefineBits:
      t.bitmap = media::DecodeImage(jpegTables, rest());
      break;
    case tag::DefineBitsJPEG2:
      t.bitmap = media::DecodeImage({}, rest());
      break;
    case tag::DefineBitsJPEG3:
    case tag::DefineBitsJPEG4: {
      const std::uint32_t size = r.U32();
      if (tagCode == tag::DefineBitsJPEG4) r.U16();  // deblocking strength: not applied
      if (size > r.Remaining()) throw Error("Bitmap image data runs past its tag");
      auto image = r.Bytes(size);
      t.bitmap = media::DecodeImage({}, image, rest());
      break;
    }
    case tag::DefineBitsLossless:
    case tag::DefineBitsLossless2: {
      const int format = r.U8();
      const int width = r.U16();
      const int height = r.U16();
      const int palette = format == 3 ? r.U8() : 0;
      t.bitmap = media::DecodeLossless(tagCode == tag::DefineBitsLossless2 ? 2 : 1, format, width, height, palette,
                                       rest());
      break;
    }
    default:
      throw Error("Not a bitmap tag");
  }
  return t;
}

}  // namespace swf
