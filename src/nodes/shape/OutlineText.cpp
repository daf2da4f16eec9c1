/*
 * Turns the strings of a text node into placed font glyphs and, on request, into one triangle
 * mesh. LayOutOutlineText first measures every line, because the common compression and the shift
 * across the lines depend on the whole block; a second pass then places the glyphs and grows the
 * box. AppendMesh uses the same placing formula for each point, so mesh and box agree. The placed
 * glyphs point into the font, which has to stay alive as long as they are used.
 */
#include "nodes/shape/OutlineText.h"

#include <algorithm>
#include <cstdint>

#include "base/UTF8.h"
#include "nodes/shape/GOutlineFont.h"

namespace {

// A negative utf8strlen sends the text down the byte road, where each byte becomes one code: the
// bytes C3 A9 give one code as UTF-8, but 195 and 169 as bytes. Reading goes through c_str(), so a
// zero byte ends the string.
std::vector<uint32_t> decode(const std::string& text, bool bytes)
{
    std::vector<uint32_t> codes;
    const auto* start = reinterpret_cast<const unsigned char*>(text.c_str());
    if (!bytes && utf8strlen(start) >= 0) {
        for (const unsigned char* p = start;;) {
            const int c = utf8nextcinc(p);
            if (c < 0)
                break;
            codes.push_back(uint32_t(c));
        }
        return codes;
    }
    for (const unsigned char* p = start; *p; ++p)
        codes.push_back(*p);
    return codes;
}

struct PlacedGlyph {
    const GOutlineGlyph* glyph;
    float pen;  // em units from the line's start
};

struct Line {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;   // em units, before stretching
    float scaleX = 1;  // length / width, or 1
    float minY = 0, maxY = 0;
    bool inked = false;
};

}  // namespace

void LayOutOutlineText(GOutlineFont& font, const std::vector<std::string>& strings,
                       const std::vector<float>& lengths, float size, const TextLayout& layout,
                       float maxExtent, bool bytes, OutlineTextLayout& out)
{
    out.glyphs.clear();
    out.box = BBox3<float>();
    out.size = size;
    std::vector<Line> lines(strings.size());
    float widest = 0;
    for (size_t i = 0; i < strings.size(); ++i) {
        std::vector<uint32_t> codes = decode(strings[i], bytes);
        if (layout.directionX < 0)
            std::reverse(codes.begin(),
                         codes.end());  // right to left: the first code ends up rightmost
        Line& line = lines[i];
        float pen = 0;
        for (uint32_t code : codes) {
            const GOutlineGlyph& glyph = font.Glyph(code);
            line.glyphs.push_back({&glyph, pen});
            pen += glyph.advance;
            if (!glyph.triangles.empty()) {
                // The first inked glyph sets the extent instead of widening 0, 0; otherwise ink
                // lying wholly above the baseline would still count as reaching down to it.
                line.minY = line.inked ? std::min(line.minY, glyph.minY) : glyph.minY;
                line.maxY = line.inked ? std::max(line.maxY, glyph.maxY) : glyph.maxY;
                line.inked = true;
            }
        }
        line.width = pen * size;
        const float length = i < lengths.size() ? lengths[i] : 0.0f;
        // With size 2 and a pen total of 3 the width is 6, and a length of 9 gives scaleX 1.5. A
        // missing or zero length keeps 1, and so does a line without width, which could not be
        // divided by.
        if (length > 0 && line.width > 0)
            line.scaleX = length / line.width;
        widest = std::max(widest, line.width * line.scaleX);
    }
    // One factor serves all lines, taken from the widest after stretching: widths of 20 and 8 with
    // maxExtent 10 give 0.5 and end as 10 and 4.
    const float compress = maxExtent > 0 && widest > maxExtent ? maxExtent / widest : 1.0f;
    const float lineStep = size * layout.lineSpacing * (layout.directionY < 0 ? -1.0f : 1.0f);

    // Across the lines: the shift that puts the justified edge at y = 0.
    float shiftY = 0;
    if (!lines.empty()) {
        const Line& first = lines.front();
        const Line& last = lines.back();
        const float lastBase = lineStep * float(lines.size() - 1);
        const bool down = layout.directionY < 0;
        switch (layout.minorJustify) {
        case -1:
            shiftY = down ? -first.maxY * size : -first.minY * size;
            break;
        // Going down with a size of 1, a line step of -1 and two lines reaching from -0.2 to 0.7,
        // top is 0.7 and bottom -1.2; the shift of 0.25 leaves the block between 0.95 and -0.95.
        case 0: {
            const float top = down ? first.maxY * size : lastBase + last.maxY * size;
            const float bottom = down ? lastBase + last.minY * size : first.minY * size;
            shiftY = -(top + bottom) / 2;
            break;
        }
        case 1:
            shiftY = down ? -(lastBase + last.minY * size) : -(lastBase + last.maxY * size);
            break;
        default:
            break;
        }
    }

    float originX = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Stretching and compression act on x alone; heights follow size.
        const float sx = size * line.scaleX * compress;
        const float width = line.width * line.scaleX * compress;
        const bool ltr = layout.directionX >= 0;
        float x0 = 0;
        // x0 is the line's left end in both reading directions, so a right-to-left line that
        // begins at 0 has its right end there.
        if (layout.majorJustify < 0)
            x0 = ltr ? 0 : -width;
        else if (layout.majorJustify == 0)
            x0 = -width / 2;
        else
            x0 = ltr ? -width : 0;
        if (i == 0)
            originX = x0;
        const float baseY = lineStep * float(i) + shiftY;
        for (const PlacedGlyph& placed : line.glyphs) {
            const GOutlineGlyph& glyph = *placed.glyph;
            if (glyph.points.size() < 2)
                continue;
            out.glyphs.push_back({&glyph, x0, placed.pen, sx, baseY});
            for (size_t k = 0; k + 1 < glyph.points.size(); k += 2)
                out.box.Extend(Point3<float>(x0 + (placed.pen + glyph.points[k]) * sx,
                                             baseY + glyph.points[k + 1] * size, 0));
        }
    }
    out.originX = originX;
    out.shiftY = shiftY;
}

void OutlineTextLayout::AppendMesh(OutlineTextMesh& mesh) const
{
    for (const PlacedOutlineGlyph& placed : glyphs) {
        const GOutlineGlyph& glyph = *placed.glyph;
        // Glyph triangles count from the glyph's own first point, so they are shifted by the
        // points already in the mesh: with 10 there, corner 2 becomes 12. A mesh that already
        // holds points can be extended the same way.
        const int first = mesh.points.getLength();
        for (size_t k = 0; k + 1 < glyph.points.size(); k += 2) {
            const float x = placed.x0 + (placed.pen + glyph.points[k]) * placed.sx;
            const float y = placed.baseY + glyph.points[k + 1] * size;
            mesh.points.Append(Point3<float>(x, y, 0));
            mesh.texCoords.Append(Point3<float>((x - originX) / size, (y - shiftY) / size, 0));
        }
        for (size_t k = 0; k + 2 < glyph.triangles.size(); k += 3) {
            mesh.faces.Append(3);
            for (int c = 0; c < 3; ++c)
                mesh.faces.Append(first + glyph.triangles[k + c]);
        }
    }
}

void ComputeOutlineText(GOutlineFont& font, const std::vector<std::string>& strings,
                        const std::vector<float>& lengths, float size, const TextLayout& layout,
                        float maxExtent, bool bytes, OutlineTextMesh& mesh)
{
    // The layout's font pointer stays empty here; the caller's font has to live until AppendMesh
    // is done.
    OutlineTextLayout laid;
    LayOutOutlineText(font, strings, lengths, size, layout, maxExtent, bytes, laid);
    laid.AppendMesh(mesh);
}
