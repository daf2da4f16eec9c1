#pragma once
// Outline text: the lines of a Text node laid out from a scalable font's glyph triangles, one
// string per line, as VRML97 lays out Text: size is the em height and the line distance unit,
// length stretches a line, maxExtent compresses every line that is wider.

#include <string>
#include <vector>

#include "base/math/PointArray.h"
#include "geometry/GFaceList.h"
#include "nodes/shape/TextLayout.h"

class GOutlineFont;

struct OutlineTextMesh {
    PointArray points;
    PointArray texCoords;  // the font height is one texture unit, origin at the first line's
    GFaceList faces;       // triangles
};

// The justification codes of the layout place the lines: majorJustify along them (begin, middle,
// end, in reading direction), minorJustify across them (-2 the first baseline at y = 0, -1 the
// first line's outer edge, 0 the middle of all lines, 1 the last line's outer edge). Strings are
// read as UTF-8 (as bytes when not valid UTF-8, or when bytes is set).
void ComputeOutlineText(GOutlineFont& font, const std::vector<std::string>& strings,
                        const std::vector<float>& lengths, float size, const TextLayout& layout,
                        float maxExtent, bool bytes, OutlineTextMesh& mesh);
