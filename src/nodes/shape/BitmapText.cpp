/*
 * Turns text into textured quads whose glyphs are cells of a grid in one texture. The
 * configuration is read from a family name, and the layout walks the characters, breaks the lines
 * and appends a quad for each code the grid covers. A line is stretched and justified only once it
 * is complete, by moving the points already appended, so the start of the line in the mesh must be
 * kept in step. The mesh, the pen position and the widest line belong to the caller and are
 * carried on from what they held.
 */
#include "nodes/shape/BitmapText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/UTF8.h"

namespace {

// Needed because std::from_chars does not skip leading blanks.
const char* skipSpaces(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    return p;
}

// Reads the characters of a text one by one, as bytes or as UTF-8 code points.
class CharReader {
public:
    CharReader(const char* text, bool bytes)
        : cursor(reinterpret_cast<const unsigned char*>(text)), bytes(bytes)
    {
    }
    // The next character, -1 at the end.
    int next()
    {
        // The cursor stays on the terminating zero, so further calls keep answering -1.
        if (bytes)
            return *cursor ? *cursor++ : -1;
        const int c = utf8nextcinc(cursor);
        return c < 0 ? -1 : c;
    }
    int peek() const
    {
        // Reads from a copy, which leaves this reader's cursor where it is.
        CharReader copy(*this);
        return copy.next();
    }
    const unsigned char* cursor;
    bool bytes;
};

}  // namespace

// "TEXTURE 32 127 16 6" sets codes 32 to 127 on 16 columns and 6 rows and leaves the factors as
// they were. The prefix is case-sensitive, and it alone decides the answer: a name without numbers
// is accepted too.
bool GBitmapTextConfig::parseFamily(const char* name)
{
    if (!name || std::strncmp(name, "TEXTURE", 7) != 0)
        return false;
    readNumbers(name + 7);
    // A grid needs at least one cell each way: cell positions divide by both counts.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    return true;
}

// The numbers are positional. Reading stops at the first that is missing or malformed, and that
// target and the later ones keep their values.
void GBitmapTextConfig::readNumbers(const char* p)
{
    const char* end = p + std::strlen(p);
    int32_t* ints[] = {&firstCode, &lastCode, &columns, &rows};
    for (int32_t* target : ints) {
        p = skipSpaces(p, end);
        const auto result = std::from_chars(p, end, *target);
        if (result.ec != std::errc())
            return;
        p = result.ptr;
    }
    float* floats[] = {&widthFactor, &charSpacing, &slant};
    for (float* target : floats) {
        p = skipSpaces(p, end);
        const auto result = std::from_chars(p, end, *target);
        if (result.ec != std::errc())
            return;
        p = result.ptr;
    }
}

// code counts from the first cell, not from the character set. With 16 columns and 6 rows, code 33
// lies in row 2, column 1, so u is 0.0625 and v is 0.5: rows run down from the top while v runs
// up.
void ComputeBitmapTextChar(const GBitmapTextConfig& config, int code, float x, float y, float width,
                           float height, bool italic, BitmapTextMesh& mesh)
{
    const int columns = std::max(config.columns, 1);
    const int rows = std::max(config.rows, 1);
    const int row = code / columns;
    const int column = code % columns;
    const float u = float(column) / float(columns);
    const float v = 1.0f - float(row + 1) / float(rows);
    // Slightly less than a cell, so that the quad's far edges stay short of the neighbouring
    // glyphs.
    const float du = 1.0f / float(columns) - 1.0f / 511.0f;
    const float dv = 1.0f / float(rows) - 1.0f / 511.0f;
    // Only the upper two points are shifted, which shears the quad: width 1, slant 0.1 and italic
    // give 0.5.
    const float s = width * config.slant + (italic ? 0.4f * width : 0.0f);
    const int first = mesh.points.getLength();
    mesh.points.Append(Point3<float>(x, y, 0));
    mesh.points.Append(Point3<float>(x + width, y, 0));
    mesh.points.Append(Point3<float>(x + width + s, y + height, 0));
    mesh.points.Append(Point3<float>(x + s, y + height, 0));
    mesh.texCoords.Append(Point3<float>(u, v, 0));
    mesh.texCoords.Append(Point3<float>(u + du, v, 0));
    mesh.texCoords.Append(Point3<float>(u + du, v + dv, 0));
    mesh.texCoords.Append(Point3<float>(u, v + dv, 0));
    mesh.faces.Append(4);
    for (int i = 0; i < 4; ++i)
        mesh.faces.Append(first + i);
}

void ComputeBitmapText(const GBitmapTextConfig& config, const char* text, float& x, float& y,
                       float height, const TextLayout& layout, float length, bool italic,
                       BitmapTextMesh& mesh, float& widest, bool useWidthFactor, int encoding)
{
    const float h = height;
    const float w = useWidthFactor ? config.widthFactor * h : h;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    bool asBytes = encoding == kBitmapTextBytes;
    // A negative length, whether from byte mode or from the UTF-8 count, makes the text be read
    // byte by byte.
    int n = asBytes ? -1 : utf8strlen(bytes);
    if (n < 0) {
        asBytes = true;
        n = int(std::strlen(text));
    }
    CharReader reader(text, asBytes);
    const float x0 = x;
    const float lineStep = h * layout.directionY * layout.lineSpacing;
    int lineStart = mesh.points.getLength();
    int counted = 0;

    auto finishLine = [&]() {
        float d = x - x0;
        if (length > 0 && d > 0) {
            for (int i = lineStart; i < mesh.points.getLength(); ++i)
                mesh.points[i].x = x0 + (mesh.points[i].x - x0) * length / d;
            d = length;
        }
        const float shift = layout.majorJustify < 0 ? 0 : layout.majorJustify == 0 ? -d / 2 : -d;
        for (int i = lineStart; i < mesh.points.getLength(); ++i)
            mesh.points[i].x += shift;
        x = x0;
        lineStart = mesh.points.getLength();
        if (d > widest)
            widest = d;
    };

    for (;;) {
        if (layout.maxHeight > 0) {
            const float a = h * layout.lineSpacing;
            // With height 2, spacing 1, maxHeight 5 and lines going down from 0, lines at 0 and -2
            // are laid out and the one at -4 is refused.
            if (layout.directionY < 0 ? y < -(layout.maxHeight - a) : y > layout.maxHeight - a)
                return;
        }
        bool lineHasChar = false;
        bool stop = false;
        for (;;) {
            const unsigned char* before = reader.cursor;
            const int c = reader.next();
            if (c < 0) {
                finishLine();
                return;
            }
            if (c == 13) {
                if (reader.peek() != 10)
                    x = x0;  // the following characters overprint the line
                ++counted;
                continue;
            }
            if (c == 10) {
                ++counted;
                y += lineStep;
                finishLine();
                break;
            }
            // A line takes at least one character, or one wider than maxWidth would wrap forever.
            // The character may overhang by 0.4 of its width.
            if (lineHasChar && layout.maxWidth > 0 && x + 0.6f * w > layout.maxWidth) {
                y += lineStep;
                // The character is not yet counted, so going back to it keeps the count right.
                // Without wrapping the rest of the text is dropped.
                if (layout.wrapLines)
                    reader.cursor = before;  // the character opens the next line
                else
                    stop = true;
                finishLine();
                break;
            }
            if (c >= config.firstCode && c <= config.lastCode)
                ComputeBitmapTextChar(config, c - config.firstCode, x, y, w, h, italic, mesh);
            // A code outside the grid gets no quad but still advances the pen, leaving a gap.
            x += w * layout.directionX * (config.charSpacing + 1);
            ++counted;
            lineHasChar = true;
            if (counted >= n) {
                finishLine();
                return;
            }
        }
        if (stop || counted >= n)
            return;
    }
}
