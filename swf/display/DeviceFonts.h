#pragma once
// Fonts for text without embedded outlines: the host hands over TrueType
// bytes by name (the engine reads no files), and glyphs are made from their
// outlines as they are first needed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "swf/format/Text.h"

namespace swf {

class DeviceFonts {
 public:
  // Font file bytes for a face ("_sans", "_serif", "_typewriter" or a name);
  // empty when the host has none.
  using Loader = std::function<std::vector<std::uint8_t>(const std::string& face, bool bold, bool italic)>;
  explicit DeviceFonts(Loader loader);
  ~DeviceFonts();
  DeviceFonts(const DeviceFonts&) = delete;
  DeviceFonts& operator=(const DeviceFonts&) = delete;

  // A face with ascent, descent and em size set and no glyphs of its own
  // (null when the host has no font); glyphs come from GlyphOf.
  const Font* Face(const std::string& face, bool bold, bool italic);
  // The glyph for a character, in the face's em units (null if it has none).
  const Glyph* GlyphOf(const Font* face, char32_t c);
  // Whether a font came from here.
  bool Owns(const Font* f) const;

 private:
  struct Loaded;
  Loader loader_;
  std::map<std::string, std::unique_ptr<Loaded>> faces_;
};

}  // namespace swf
