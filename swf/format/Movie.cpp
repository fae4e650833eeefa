#include "swf/format/Movie.h"

#include <zlib.h>

#include <algorithm>

#include "swf/Error.h"
#include "swf/format/LzmaShim.h"
#include "swf/format/Records.h"

namespace swf {

std::string ToLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::optional<int> Timeline::FindLabel(const std::string& name) const {
  auto it = labels.find(ToLower(name));
  if (it == labels.end()) return std::nullopt;
  return it->second;
}

namespace {

std::uint32_t U32At(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// LZMA movies: the 8-byte header, the compressed length, the 5 property
// bytes, then the raw stream. The whole declared length must come out: a
// stream that ends short means a truncated file or a header that lies.
std::vector<std::uint8_t> DecompressLzma(std::span<const std::uint8_t> file, std::uint32_t length) {
  constexpr std::size_t kHeader = 8 + 4 + 5;
  if (file.size() < kHeader) throw Error("LZMA-compressed movie is truncated: the header is incomplete");
  if (length <= 8) throw Error("LZMA-compressed movie declares no content");
  const std::uint32_t packed = U32At(file, 8);
  const std::size_t present = file.size() - kHeader;
  if (packed > present) throw Error("LZMA-compressed movie is truncated: the compressed data is shorter than declared");
  std::vector<std::uint8_t> out(file.begin(), file.begin() + 8);
  out[0] = 'F';
  out.resize(length);
  std::size_t outLen = length - 8;
  std::size_t inLen = packed;
  const int rc = glintrex_lzma_decode(out.data() + 8, &outLen, file.data() + kHeader, &inLen, file.data() + 12);
  switch (rc) {
    case kGlintrexLzmaOk: return out;
    case kGlintrexLzmaShortInput:
      throw Error("LZMA-compressed movie is truncated: its data ends before the declared length");
    case kGlintrexLzmaEnded:
      throw Error("LZMA-compressed movie is shorter than its header declares");
    case kGlintrexLzmaNoMemory: throw Error("Not enough memory to decompress the movie");
    default: throw Error("Compressed movie data is damaged");
  }
}

}  // namespace

std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> file, std::size_t maxSize) {
  if (file.size() < 8) throw Error("Not a Flash movie: the file is too short");
  char sig = static_cast<char>(file[0]);
  if (file[1] != 'W' || file[2] != 'S' || (sig != 'F' && sig != 'C' && sig != 'Z'))
    throw Error("Not a Flash movie: unknown signature");
  std::uint32_t length = file[4] | (file[5] << 8) | (file[6] << 16) |
                         (static_cast<std::uint32_t>(file[7]) << 24);
  if (length > maxSize) throw Error("Movie is too large");
  if (sig == 'F') {
    // The stored length may disagree with the real one; trust the data we have.
    std::size_t n = std::min<std::size_t>(file.size(), maxSize);
    return std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (sig == 'Z') return DecompressLzma(file, length);
  std::vector<std::uint8_t> out(file.begin(), file.begin() + 8);
  out[0] = 'F';
  std::size_t want = std::max<std::size_t>(length, 8);
  out.resize(want);
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw Error("Cannot start decompression");
  zs.next_in = const_cast<Bytef*>(file.data() + 8);
  zs.avail_in = static_cast<uInt>(file.size() - 8);
  std::size_t produced = 8;
  int rc = Z_OK;
  while (produced < want) {
    zs.next_out = out.data() + produced;
    zs.avail_out = static_cast<uInt>(want - produced);
    rc = inflate(&zs, Z_NO_FLUSH);
    produced = want - zs.avail_out;
    if (rc != Z_OK) break;
  }
  inflateEnd(&zs);
  if (produced <= 8 && rc != Z_STREAM_END) throw Error("Compressed movie data is damaged");
  out.resize(produced);  // a short stream leaves a truncated movie; the tag reader decides
  return out;
}

Header ReadHeader(Reader& r) {
  Header h;
  h.signature = static_cast<char>(r.U8());
  r.Skip(2);
  h.version = r.U8();
  h.fileLength = r.U32();
  h.frameSize = ReadRect(r);
  std::uint8_t frac = r.U8();
  std::uint8_t whole = r.U8();
  h.frameRate = whole + frac / 256.0;
  h.frameCount = r.U16();
  return h;
}

namespace {

struct TagHeader {
  std::uint16_t code = 0;
  std::uint32_t length = 0;
};

// Returns false when the data ends inside a tag header or body.
bool NextTag(Reader& r, TagHeader& t) {
  if (r.Remaining() < 2) return false;
  std::uint16_t v = r.U16();
  t.code = v >> 6;
  t.length = v & 0x3F;
  if (t.length == 0x3F) {
    if (r.Remaining() < 4) return false;
    t.length = r.U32();
  }
  return t.length <= r.Remaining();
}

bool DefinesCharacter(std::uint16_t code) {
  switch (code) {
    case 6: case 7: case 10: case 11: case 14: case 20: case 21: case 33: case 34:
    case 35: case 36: case 37: case 46: case 48: case 60: case 75: case 84: case 90:
      return true;
    default:
      return false;
  }
}

class Parser {
 public:
  explicit Parser(Movie& m) : movie_(m) {}

  // Reads tags into the timeline until End or the end of data.
  // Returns false when the data was cut short.
  bool ParseTimeline(Reader& r, Timeline& tl, bool root) {
    Frame frame;
    bool frameHasTags = false;
    std::shared_ptr<SoundStream> stream;
    TagHeader t;
    bool ended = false;
    for (;;) {
      if (r.AtEnd()) break;
      if (!NextTag(r, t)) return Finish(tl, frame, frameHasTags, false);
      Reader body = r.Sub(t.length);
      if (t.code == tag::End) {
        ended = true;
        break;
      }
      if (tl.frames.size() >= kMaxFrames) break;
      switch (t.code) {
        case tag::ShowFrame:
          tl.frames.push_back(std::move(frame));
          frame = Frame{};
          frameHasTags = false;
          continue;
        case tag::PlaceObject:
        case tag::PlaceObject2:
        case tag::PlaceObject3: {
          int v = t.code == tag::PlaceObject ? 1 : t.code == tag::PlaceObject2 ? 2 : 3;
          ControlTag c;
          c.kind = ControlTag::Kind::Place;
          if (!Try([&] { c.place = ReadPlaceObject(body, v, movie_.header.version); })) continue;
          Add(frame, std::move(c), frameHasTags);
          continue;
        }
        case tag::RemoveObject:
        case tag::RemoveObject2: {
          ControlTag c;
          c.kind = ControlTag::Kind::Remove;
          if (!Try([&] { c.remove = ReadRemoveObject(body, t.code == tag::RemoveObject ? 1 : 2); }))
            continue;
          Add(frame, std::move(c), frameHasTags);
          continue;
        }
        case tag::DoAction: {
          ControlTag c;
          c.kind = ControlTag::Kind::Action;
          c.actions.assign(body.Data(), body.Data() + body.Size());
          Add(frame, std::move(c), frameHasTags);
          continue;
        }
        case tag::StartSound:
        case tag::StartSound2: {
          ControlTag c;
          c.kind = ControlTag::Kind::StartSound;
          if (!Try([&] {
                auto s = std::make_shared<StartSound>();
                if (t.code == tag::StartSound) s->id = body.U16();
                else s->className = body.String();
                s->info = ReadSoundInfo(body);
                c.sound = std::move(s);
              }))
            continue;
          Add(frame, std::move(c), frameHasTags);
          continue;
        }
        case tag::SoundStreamHead:
        case tag::SoundStreamHead2:
          // A second head starts a new stream; its blocks replace the old.
          if (Try([&] { stream = std::make_shared<SoundStream>(ReadSoundStreamHead(body)); }))
            tl.stream = stream;
          continue;
        case tag::SoundStreamBlock:
          if (stream && stream->format.Playable()) {
            Try([&] {
              std::size_t n = body.Remaining();
              if (streamBytes_ + n > kMaxMovieSize) return;
              streamBytes_ += n;
              stream->blocks.push_back({static_cast<int>(tl.frames.size()), ReadStreamBlock(body, stream->format)});
            });
          }
          continue;
        case tag::FrameLabel: {
          std::string label = body.String();
          auto key = ToLower(label);
          if (!tl.labels.count(key)) tl.labels[key] = static_cast<int>(tl.frames.size());
          continue;
        }
        default:
          break;
      }
      // Definitions and file-level tags belong to the main timeline only.
      if (root) ParseDefinition(t.code, body, frame, frameHasTags);
    }
    if (!root && tl.frames.size() < kMaxFrames) {
      // A sprite's unfinished last frame still plays, once.
      if (frameHasTags && !tl.frames.empty()) {
        tl.frames.push_back(std::move(frame));
        frameHasTags = false;
        tl.loops = false;
      }
      if (!ended) tl.loops = false;
    }
    return Finish(tl, frame, frameHasTags, true);
  }

 private:
  template <class F>
  bool Try(F&& f) {
    try {
      f();
      return true;
    } catch (const Error& e) {
      movie_.warnings.push_back(e.what());
      return false;
    }
  }

  void Add(Frame& f, ControlTag&& c, bool& frameHasTags) {
    if (++controlTags_ > kMaxControlTags) return;
    f.tags.push_back(std::move(c));
    frameHasTags = true;
  }

  static bool Finish(Timeline& tl, Frame& frame, bool frameHasTags, bool complete) {
    // Tags after the last ShowFrame still show when the movie has no frame at all.
    if (frameHasTags && tl.frames.empty()) tl.frames.push_back(std::move(frame));
    return complete;
  }

  void ParseDefinition(std::uint16_t code, Reader& body, Frame& frame, bool& frameHasTags) {
    switch (code) {
      case tag::DoAbc:
      case tag::DoAbc2:
        throw UnsupportedError("ActionScript 3 movies are not supported");
      case tag::FileAttributes:
        if (!body.AtEnd()) movie_.as3Flag = body.U8() & 0x08;
        return;
      case tag::SetBackgroundColor:
        Try([&] { movie_.background = ReadRgb(body); });
        return;
      case tag::DefineShape:
      case tag::DefineShape2:
      case tag::DefineShape3:
      case tag::DefineShape4: {
        int v = code == tag::DefineShape ? 1 : code == tag::DefineShape2 ? 2
              : code == tag::DefineShape3 ? 3 : 4;
        Try([&] {
          auto s = std::make_shared<Shape>(ReadShape(body, v));
          Character c;
          c.kind = Character::Kind::Shape;
          c.tagCode = code;
          std::uint16_t id = s->id;
          c.shape = std::move(s);
          movie_.characters.emplace(id, std::move(c));
        });
        return;
      }
      case tag::JPEGTables:
        jpegTables_.assign(body.Data(), body.Data() + body.Size());
        return;
      case tag::DefineBits:
      case tag::DefineBitsJPEG2:
      case tag::DefineBitsJPEG3:
      case tag::DefineBitsJPEG4:
      case tag::DefineBitsLossless:
      case tag::DefineBitsLossless2:
        DefineBitmap(code, body);
        return;
      case tag::DefineMorphShape:
      case tag::DefineMorphShape2:
        Try([&] {
          auto ms = std::make_shared<MorphShape>(ReadMorphShape(body, code == tag::DefineMorphShape ? 1 : 2));
          Character c;
          c.kind = Character::Kind::Morph;
          c.tagCode = code;
          std::uint16_t id = ms->id;
          c.morph = std::move(ms);
          movie_.characters.emplace(id, std::move(c));
        });
        return;
      case tag::DefineSound: {
        Try([&] {
          auto s = std::make_shared<SoundDef>(ReadDefineSound(body));
          Character c;
          c.kind = Character::Kind::Sound;
          c.tagCode = code;
          std::uint16_t id = s->id;
          c.sound = std::move(s);
          movie_.characters.emplace(id, std::move(c));
        });
        return;
      }
      case tag::DefineSprite: {
        Try([&] {
          auto sp = std::make_shared<Sprite>();
          sp->id = body.U16();
          sp->declaredFrames = body.U16();
          ParseTimeline(body, sp->timeline, false);
          Character c;
          c.kind = Character::Kind::Sprite;
          c.tagCode = code;
          std::uint16_t id = sp->id;
          c.sprite = std::move(sp);
          movie_.characters.emplace(id, std::move(c));
        });
        return;
      }
      case tag::DefineButton:
      case tag::DefineButton2:
        Try([&] {
          auto b = std::make_shared<Button>(ReadButton(body, code == tag::DefineButton ? 1 : 2));
          buttons_.emplace(b->id, b);
          Character c;
          c.kind = Character::Kind::Button;
          c.tagCode = code;
          std::uint16_t id = b->id;
          c.button = std::move(b);
          movie_.characters.emplace(id, std::move(c));
        });
        return;
      case tag::DefineButtonCxform:
        Try([&] {
          auto it = buttons_.find(body.U16());
          if (it != buttons_.end()) it->second->cxform = ReadCxForm(body, false);
        });
        return;
      case tag::DefineButtonSound:
        Try([&] {
          auto it = buttons_.find(body.U16());
          if (it == buttons_.end()) return;
          // Each sound id is followed by its sound info, read past here.
          Button& b = *it->second;
          for (std::size_t i = 0; i < b.sounds.size() && !body.AtEnd(); ++i) {
            b.sounds[i] = body.U16();
            if (b.sounds[i]) b.soundInfo[i] = ReadSoundInfo(body);
          }
        });
        return;
      case tag::DefineFont:
      case tag::DefineFont2:
      case tag::DefineFont3:
        Try([&] {
          int v = code == tag::DefineFont ? 1 : code == tag::DefineFont2 ? 2 : 3;
          auto f = std::make_shared<Font>(ReadFont(body, v));
          fonts_.emplace(f->id, f);
          Character c;
          c.kind = Character::Kind::Font;
          c.tagCode = code;
          std::uint16_t id = f->id;
          c.font = std::move(f);
          movie_.characters.emplace(id, std::move(c));
        });
        return;
      case tag::DefineFontInfo:
      case tag::DefineFontInfo2:
        Try([&] {
          auto it = fonts_.find(body.U16());
          if (it != fonts_.end()) ReadFontInfo(body, code == tag::DefineFontInfo ? 1 : 2, *it->second);
        });
        return;
      case tag::DefineText:
      case tag::DefineText2:
        Try([&] {
          auto t = std::make_shared<StaticText>(ReadStaticText(body, code == tag::DefineText ? 1 : 2));
          Character c;
          c.kind = Character::Kind::Text;
          c.tagCode = code;
          std::uint16_t id = t->id;
          c.text = std::move(t);
          movie_.characters.emplace(id, std::move(c));
        });
        return;
      case tag::DefineEditText:
        Try([&] {
          auto t = std::make_shared<EditText>(ReadEditText(body));
          Character c;
          c.kind = Character::Kind::EditText;
          c.tagCode = code;
          std::uint16_t id = t->id;
          c.editText = std::move(t);
          movie_.characters.emplace(id, std::move(c));
        });
        return;
      case tag::ExportAssets: {
        Try([&] {
          std::uint16_t n = body.U16();
          for (std::uint16_t i = 0; i < n && !body.AtEnd(); ++i) {
            std::uint16_t id = body.U16();
            // A later export of a name replaces the earlier one.
            movie_.exports.insert_or_assign(ToLower(body.String()), id);
          }
        });
        return;
      }
      case tag::DoInitAction: {
        Try([&] {
          ControlTag c;
          c.kind = ControlTag::Kind::InitAction;
          c.spriteId = body.U16();
          c.actions.assign(body.Data() + body.Pos(), body.Data() + body.Size());
          Add(frame, std::move(c), frameHasTags);
        });
        return;
      }
      default:
        if (DefinesCharacter(code) && body.Remaining() >= 2) {
          Character c;
          c.kind = Character::Kind::Other;
          c.tagCode = code;
          movie_.characters.emplace(body.U16(), std::move(c));
        }
        return;
    }
  }

  // A bitmap that cannot be decoded, or would pass the movie's bitmap
  // budget, stays a character without pixels: fills of it draw nothing.
  void DefineBitmap(std::uint16_t code, Reader& body) {
    if (body.Remaining() < 2) return;
    Character c;
    c.kind = Character::Kind::Bitmap;
    c.tagCode = code;
    const std::uint16_t id = body.Data()[0] | (body.Data()[1] << 8);
    Try([&] {
      // Lossless tags state their size: refuse before inflating anything.
      if ((code == tag::DefineBitsLossless || code == tag::DefineBitsLossless2) && body.Remaining() >= 7) {
        const std::uint8_t* d = body.Data();
        const std::uint64_t stated = static_cast<std::uint64_t>(d[3] | (d[4] << 8)) * (d[5] | (d[6] << 8));
        if (stated > limits::kMaxMovieBitmapPixels - bitmapPixels_)
          throw Error("Bitmap " + std::to_string(id) + " passes the movie's bitmap memory limit");
      }
      BitmapTag t = ReadBitmap(body, code, jpegTables_);
      const std::uint64_t pixels = t.bitmap.pixels.size();
      if (pixels > limits::kMaxMovieBitmapPixels - bitmapPixels_)
        throw Error("Bitmap " + std::to_string(id) + " passes the movie's bitmap memory limit");
      bitmapPixels_ += pixels;
      c.bitmap = std::make_shared<const media::Bitmap>(std::move(t.bitmap));
    });
    movie_.characters.emplace(id, std::move(c));
  }

 private:

  Movie& movie_;
  std::size_t controlTags_ = 0;
  std::vector<std::uint8_t> jpegTables_;
  std::uint64_t bitmapPixels_ = 0;  // decoded so far, against the movie's limit
  std::size_t streamBytes_ = 0;
  // Buttons as read, for the tags that amend them later.
  std::unordered_map<std::uint16_t, std::shared_ptr<Button>> buttons_;
  std::unordered_map<std::uint16_t, std::shared_ptr<Font>> fonts_;
};

}  // namespace

const Character* Movie::FindExport(const std::string& name) const {
  auto it = exports.find(ToLower(name));
  return it == exports.end() ? nullptr : Find(it->second);
}

Movie ParseMovie(std::span<const std::uint8_t> file) {
  std::vector<std::uint8_t> data = Decompress(file);
  Reader r(data.data(), data.size());
  Movie m;
  m.header = ReadHeader(r);
  Parser p(m);
  bool complete = p.ParseTimeline(r, m.timeline, true);
  if (!complete && m.timeline.frames.empty()) throw Error("Movie data ends too early");
  if (m.timeline.frames.empty()) m.timeline.frames.emplace_back();
  return m;
}

}  // namespace swf
