#pragma once
// Bitmap text: lines of characters laid out as textured quads whose texture coordinates pick
// cells of a font image holding the characters in a regular grid (row 0 at the top).

#include <cstdint>

#include "base/math/PointArray.h"
#include "geometry/GFaceList.h"
#include "nodes/shape/TextLayout.h"

// The character grid of a font image.
struct GBitmapTextConfig {
    int32_t columns = 16;
    int32_t rows = 16;
    int32_t firstCode = 0;     // code of the first cell (top left)
    int32_t lastCode = 255;    // last code drawn
    float widthFactor = 0.8f;  // character width as a fraction of its height
    float charSpacing = 0;     // extra advance after each character, in character widths
    float slant = 0;           // shift of a quad's top edge, in character widths

    // "TEXTURE" optionally followed by firstCode lastCode columns rows widthFactor charSpacing
    // slant; numbers not given keep their defaults, and columns and rows below 1 become 1. False
    // when name does not start with "TEXTURE" (no bitmap text).
    bool parseFamily(const char* name);

private:
    // The numbers after "TEXTURE", in order, up to the first that does not read.
    void readNumbers(const char* p);
};

// What the layout appends to: positions, unit-0 texture coordinates and four-corner faces.
struct BitmapTextMesh {
    PointArray points;
    PointArray texCoords;
    GFaceList faces;
};

enum { kBitmapTextUtf8 = 1, kBitmapTextBytes = 2 };

// Lays out one text of one or more lines at the pen (x, y), advancing it; widest is raised to
// the widest line. Byte text reads one character per byte; UTF-8 text that does not decode is
// read as bytes. length above 0 stretches each line to that width.
void ComputeBitmapText(const GBitmapTextConfig& config, const char* text, float& x, float& y,
                       float height, const TextLayout& layout, float length, bool italic,
                       BitmapTextMesh& mesh, float& widest, bool useWidthFactor, int encoding);

// Appends the quad of character cell code at (x, y), of the given width and height.
void ComputeBitmapTextChar(const GBitmapTextConfig& config, int code, float x, float y, float width,
                           float height, bool italic, BitmapTextMesh& mesh);
