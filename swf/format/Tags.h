/*
 * Names the tag codes the player reads, as unscoped constants inside namespace tag
 * (tag::DefineSound and so on). They are grouped by kind rather than sorted by value.
 */
#pragma once
// Tag codes this player reads.
#include <cstdint>

namespace swf {

namespace tag {
enum : std::uint16_t {
  End = 0, ShowFrame = 1, DefineShape = 2, PlaceObject = 4, RemoveObject = 5, DefineBits = 6,
  JPEGTables = 8, SetBackgroundColor = 9, DefineBitsLossless = 20, DefineBitsJPEG2 = 21,
  DefineBitsJPEG3 = 35, DefineBitsLossless2 = 36, DefineMorphShape = 46, DefineMorphShape2 = 84,
  DefineBitsJPEG4 = 90, DoAction = 12, DefineShape2 = 22, PlaceObject2 = 26,
  RemoveObject2 = 28, DefineShape3 = 32, DefineEditText = 37, DefineSprite = 39, FrameLabel = 43,
  ExportAssets = 56, DoInitAction = 59, FileAttributes = 69, PlaceObject3 = 70, DoAbc = 72,
  DoAbc2 = 82, DefineShape4 = 83,
  DefineSound = 14, StartSound = 15, DefineButtonSound = 17, SoundStreamHead = 18,
  SoundStreamBlock = 19, SoundStreamHead2 = 45, StartSound2 = 89,
  DefineButton = 7, DefineButtonCxform = 23, DefineButton2 = 34,
  DefineFont = 10, DefineText = 11, DefineFontInfo = 13, DefineFont2 = 48, DefineText2 = 33,
  DefineFontInfo2 = 62, DefineFontAlignZones = 73, DefineFont3 = 75, DefineFontName = 88,
};
}

}  // namespace swf
