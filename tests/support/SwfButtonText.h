#pragma once
// Writers for buttons, fonts and texts, mirroring the readers of
// swf/format/Button.h and swf/format/Text.h.
#include <cstdint>

#include "swf/format/Button.h"
#include "swf/format/Text.h"
#include "tests/support/SwfWriter.h"

namespace swf::test {

// DefineButton (b.version 1) or DefineButton2 body.
void WriteButton(BitWriter& w, const Button& b);
MovieWriter& DefineButton(MovieWriter& m, const Button& b);
MovieWriter& DefineButtonCxform(MovieWriter& m, std::uint16_t id, const CxForm& cx);
// Sound ids without sound info (no envelope, no loops).
MovieWriter& DefineButtonSound(MovieWriter& m, std::uint16_t id, const std::array<std::uint16_t, 4>& sounds);

// A button record shown in the given states (ButtonRecord::State flags).
ButtonRecord ButtonShows(std::uint8_t states, std::uint16_t id, std::uint16_t depth, const Matrix& m = {});
// A condition action: button_cond flags and an optional key code.
ButtonAction OnButton(std::uint16_t conditions, const Actions& a, std::uint8_t key = 0);

// DefineFont (f.version 1), DefineFont2 or DefineFont3 body; glyph codes
// go to the code table (or, for version 1, nowhere: DefineFontInfo).
void WriteFont(BitWriter& w, const Font& f);
MovieWriter& DefineFont(MovieWriter& m, const Font& f);
// DefineFontInfo (1) or DefineFontInfo2 (2) with the font's name, style and codes.
MovieWriter& DefineFontInfo(MovieWriter& m, const Font& f, int version, bool wideCodes = true);
void WriteStaticText(BitWriter& w, const StaticText& t);
MovieWriter& DefineText(MovieWriter& m, const StaticText& t);
void WriteEditText(BitWriter& w, const EditText& e);
MovieWriter& DefineEditText(MovieWriter& m, const EditText& e);

// A test font: glyphs are filled boxes of each character's width, told apart
// by a notch whose height grows with the code, so layouts can be seen.
// Codes: the given characters; em 1024 (versions 1, 2) or 20480 (3).
Font BoxFont(std::uint16_t id, int version, const std::u16string& codes, bool layout = true);

}  // namespace swf::test
