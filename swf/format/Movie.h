#pragma once
// A parsed movie: header, dictionary of definitions and the timelines of the
// main movie and its sprites. Parsing only; playing lives in Player.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "swf/Limits.h"
#include "swf/format/Sound.h"
#include "swf/format/Button.h"
#include "swf/format/Text.h"
#include "swf/format/Tags.h"
#include "swf/format/Types.h"
#include "swf/media/Bitmap.h"

namespace swf {

using limits::kMaxMovieSize;
using limits::kMaxFrames;
using limits::kMaxControlTags;


struct Header {
  char signature = 'F';  // F plain, C zlib, Z lzma
  std::uint8_t version = 0;
  std::uint32_t fileLength = 0;
  Rect frameSize;
  double frameRate = 0;
  std::uint16_t frameCount = 0;
};

struct ControlTag {
  enum class Kind : std::uint8_t { Place, Remove, Action, InitAction, StartSound };
  Kind kind = Kind::Place;
  PlaceObject place;
  RemoveObject remove;
  std::shared_ptr<const StartSound> sound;
  std::vector<std::uint8_t> actions;
  std::uint16_t spriteId = 0;  // InitAction
};

struct Frame {
  std::vector<ControlTag> tags;
};

struct Timeline {
  std::vector<Frame> frames;
  std::map<std::string, int> labels;  // lower-case label -> 0-based frame
  std::shared_ptr<const SoundStream> stream;  // null without SoundStreamHead
  // False for a sprite whose definition has no End tag or tags after its
  // last ShowFrame: it plays those once and stays on its last frame.
  bool loops = true;
  int FrameCount() const { return static_cast<int>(frames.size()); }
  std::optional<int> FindLabel(const std::string& name) const;  // case-insensitive
};

struct Sprite {
  std::uint16_t id = 0;
  std::uint16_t declaredFrames = 0;
  Timeline timeline;
};

struct Character {
  enum class Kind : std::uint8_t { Shape, Sprite, Bitmap, Morph, Sound, Button, Font, Text, EditText, Other };
  Kind kind = Kind::Other;
  std::uint16_t tagCode = 0;
  std::shared_ptr<const Shape> shape;
  std::shared_ptr<const Sprite> sprite;
  std::shared_ptr<const media::Bitmap> bitmap;  // decoded; null when it could not be
  std::shared_ptr<const MorphShape> morph;
  std::shared_ptr<const SoundDef> sound;
  std::shared_ptr<const Button> button;
  std::shared_ptr<const Font> font;
  std::shared_ptr<const StaticText> text;
  std::shared_ptr<const EditText> editText;
};

struct Movie {
  Header header;
  std::optional<Rgba> background;
  bool as3Flag = false;  // FileAttributes says AS3 (played anyway when it has no code)
  std::unordered_map<std::uint16_t, Character> characters;
  Timeline timeline;
  std::vector<std::string> warnings;  // definitions that could not be read
  // Export names (lower-cased; attachMovie looks them up case-insensitively) -> character id.
  std::unordered_map<std::string, std::uint16_t> exports;

  const Character* Find(std::uint16_t id) const {
    auto it = characters.find(id);
    return it == characters.end() ? nullptr : &it->second;
  }
  const Character* FindExport(const std::string& name) const;
  const Font* FindFont(std::uint16_t id) const {
    const Character* c = Find(id);
    return c && c->font ? c->font.get() : nullptr;
  }
};

// Checks the signature and returns the whole file uncompressed (header
// included). Throws Error / UnsupportedError.
std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> file,
                                     std::size_t maxSize = kMaxMovieSize);
// Reads the header fields from uncompressed bytes; the reader is left at the first tag.
class Reader;
Header ReadHeader(Reader& r);
Movie ParseMovie(std::span<const std::uint8_t> file);

std::string ToLower(std::string s);

}  // namespace swf
