#pragma once
// Record readers, one per record, grouped by family (BasicRecords,
// ShapeRecords, PlaceRecords); versions as stored in the tag code.
#include <vector>

#include "swf/format/Reader.h"
#include "swf/format/Types.h"

namespace swf {

Rect ReadRect(Reader& r);
Matrix ReadMatrix(Reader& r);
CxForm ReadCxForm(Reader& r, bool withAlpha);
Rgba ReadRgb(Reader& r);
Rgba ReadRgba(Reader& r);
Gradient ReadGradient(Reader& r, int shapeVersion, bool focal);
FillStyle ReadFillStyle(Reader& r, int shapeVersion);
LineStyle ReadLineStyle(Reader& r, int shapeVersion);
// DefineShape, DefineShape2, DefineShape3, DefineShape4 bodies.
Shape ReadShape(Reader& r, int version);
// Shape records after the style arrays (also used for glyph-like shapes).
void ReadShapeRecords(Reader& r, int version, unsigned fillBits, unsigned lineBits,
                      std::vector<ShapeRecord>& out);
// A surface filter list, read past (filters are not drawn).
void SkipFilters(Reader& r);
PlaceObject ReadPlaceObject(Reader& r, int version);
RemoveObject ReadRemoveObject(Reader& r, int version);

}  // namespace swf
