#pragma once
// Outline text: the lines of a Text node laid out from a scalable font's glyph triangles, one
// string per line, as VRML97 lays out Text: size is the em height and the line distance unit,
// length stretches a line, maxExtent compresses every line that is wider.

#include <memory>
#include <string>
#include <vector>

#include "base/math/BBox3.h"
#include "base/math/PointArray.h"
#include "geometry/GFaceList.h"
#include "nodes/shape/TextLayout.h"

class GOutlineFont;
struct GOutlineGlyph;

struct OutlineTextMesh {
    PointArray points;
    PointArray texCoords;  // the font height is one texture unit, origin at the first line's
    GFaceList faces;       // triangles
};

// One inked glyph where its line puts it: a glyph point (px, py) in em units lies at
// (x0 + (pen + px) * sx, baseY + py * size).
struct PlacedOutlineGlyph {
    const GOutlineGlyph* glyph;
    float x0, pen, sx, baseY;
};

// The strings laid out as glyph places: what a mesh is made from, and what the text draws from
// the font's shared glyph shapes without one.
struct OutlineTextLayout {
    std::shared_ptr<GOutlineFont> font;  // keeps the glyphs alive
    std::vector<PlacedOutlineGlyph> glyphs;
    float size = 1;
    float originX = 0, shiftY = 0;  // where texture coordinates start
    BBox3<float> box;               // of every placed point, as the mesh's vertices give it

    // Appends the placed glyphs' points, texture coordinates and triangles.
    void AppendMesh(OutlineTextMesh& mesh) const;
};

// The justification codes of the layout place the lines: majorJustify along them (begin, middle,
// end, in reading direction), minorJustify across them (-2 the first baseline at y = 0, -1 the
// first line's outer edge, 0 the middle of all lines, 1 the last line's outer edge). Strings are
// read as UTF-8 (as bytes when not valid UTF-8, or when bytes is set).
// The layout's font is left to the caller.
void LayOutOutlineText(GOutlineFont& font, const std::vector<std::string>& strings,
                       const std::vector<float>& lengths, float size, const TextLayout& layout,
                       float maxExtent, bool bytes, OutlineTextLayout& out);
// The layout's mesh in one step.
void ComputeOutlineText(GOutlineFont& font, const std::vector<std::string>& strings,
                        const std::vector<float>& lengths, float size, const TextLayout& layout,
                        float maxExtent, bool bytes, OutlineTextMesh& mesh);
