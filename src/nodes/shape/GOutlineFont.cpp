/*
 * Finds a font file through fontconfig, opens it with FreeType and turns characters into triangles
 * measured in em units. Find keeps one font per family and style; Glyph loads an outline in font
 * units, lets OutlineCollector flatten its curves into contours, and passes these to
 * ContourTessellator, which fills the glyph's points and triangles. Fonts and glyphs are built
 * once and then served from their maps. One lock covers both libraries and both maps, and Prepare
 * can start the libraries early on another thread.
 */
#include "nodes/shape/GOutlineFont.h"

#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <unordered_map>

namespace {

// FreeType's library and fontconfig are not safe to share between threads: one lock for both,
// held while a font is found and while a glyph is built.
std::mutex& fontLock()
{
    static std::mutex lock;
    return lock;
}

// Call with fontLock held. A failed start is remembered as null, so it is not tried again.
FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// For other names the pointer leads into family itself, so it is good only while that string lives
// unchanged.
const char* fontconfigFamily(const std::string& family)
{
    if (family == "SERIF")
        return "serif";
    if (family == "SANS")
        return "sans-serif";
    if (family == "TYPEWRITER")
        return "monospace";
    return family.c_str();
}

// The file and face index fontconfig matches for the family and style.
bool matchFont(const std::string& family, bool bold, bool italic, std::string& file, int& index)
{
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(fontconfigFamily(family)));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: the first applies the configured aliases,
    // the second fills in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The nearest font is chosen, not an exact one, so an unknown family normally still yields a
    // file.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    int faceIndex = 0;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        // path points into match, so the text is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
            faceIndex = 0;
        index = faceIndex;
    }
    FcPatternDestroy(match);
    return found;
}

// Collects a glyph's outline as closed contours of straight segments, curves flattened.
struct OutlineCollector {
    double scale = 1;  // font units to em
    // Each contour is a flat list x0, y0, x1, y1 and so on, already scaled to em.
    std::vector<std::vector<double>> contours;
    // The pen position stays in font units, because the curve callbacks combine it with unscaled
    // control points.
    double lastX = 0, lastY = 0;

    void point(double x, double y)
    {
        // Needs an open contour; FreeType begins each one with moveTo, which adds it.
        contours.back().push_back(x * scale);
        contours.back().push_back(y * scale);
        lastX = x;
        lastY = y;
    }
    // Segments for a curve whose control polygon bends by d font units: more for larger bends.
    int segments(double d) const
    {
        // The count grows with the square root of the bend: 0.05 em gives sqrt(20), about 4.5, so
        // 5 segments. This keeps a conic within about 1/1600 em of the true curve until the limit
        // of 16 is reached at 0.64 em. A bend of zero gives 1, a straight line.
        const double em = d * scale;
        return std::clamp(int(std::ceil(std::sqrt(em * 400.0))), 1, 16);
    }

    // Like the other callbacks it answers 0, since any other value would make FreeType stop
    // decomposing the outline.
    static int moveTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<OutlineCollector*>(user);
        self->contours.emplace_back();
        self->point(to->x, to->y);
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user)
    {
        static_cast<OutlineCollector*>(user)->point(to->x, to->y);
        return 0;
    }
    static int conicTo(const FT_Vector* c, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<OutlineCollector*>(user);
        // The start is saved first because point() moves lastX and lastY at every step. The loop
        // begins at 1, as the start is already in the contour, and ends at t = 1, exactly on the
        // end point.
        const double x0 = self->lastX, y0 = self->lastY;
        const int n = self->segments(std::hypot(x0 - 2.0 * c->x + to->x, y0 - 2.0 * c->y + to->y));
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, s = 1 - t;
            self->point(s * s * x0 + 2 * s * t * c->x + t * t * to->x,
                        s * s * y0 + 2 * s * t * c->y + t * t * to->y);
        }
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<OutlineCollector*>(user);
        const double x0 = self->lastX, y0 = self->lastY;
        // A cubic has two second differences; the larger one decides, so a curve bending at one
        // end only still gets enough segments.
        const double bend =
            std::max(std::hypot(x0 - 2.0 * c1->x + c2->x, y0 - 2.0 * c1->y + c2->y),
                     std::hypot(c1->x - 2.0 * c2->x + to->x, c1->y - 2.0 * c2->y + to->y));
        const int n = self->segments(bend * 1.5);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, s = 1 - t;
            const double a = s * s * s, b = 3 * s * s * t, d = 3 * s * t * t, e = t * t * t;
            self->point(a * x0 + b * c1->x + d * c2->x + e * to->x,
                        a * y0 + b * c1->y + d * c2->y + e * to->y);
        }
        return 0;
    }
};

// Triangulates contours under the non-zero winding rule (the rule of TrueType and CFF outlines)
// with the GLU tessellator, which reports triangles only because an edge-flag callback is set.
class ContourTessellator {
public:
    explicit ContourTessellator(GOutlineGlyph& glyph) : glyph(glyph) { }

    void run(const std::vector<std::vector<double>>& contours)
    {
        GLUtesselator* tess = gluNewTess();
        if (!tess)
            return;
        using Callback = void(GLAPIENTRY*)();
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&begin));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&vertex));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&edgeFlag));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&combine));
        gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&error));
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessNormal(tess, 0, 0, 1);
        gluTessBeginPolygon(tess, this);
        for (const auto& contour : contours) {
            // Six values are three points, the least that can enclose an area.
            if (contour.size() < 6)
                continue;
            size_t end = contour.size() & ~size_t(1);
            // FreeType closes a contour by returning to its start: GLU closes it itself.
            if (contour[end - 2] == contour[0] && contour[end - 1] == contour[1])
                end -= 2;
            gluTessBeginContour(tess);
            for (size_t i = 0; i + 1 < end; i += 2) {
                // GLU keeps these pointers until the polygon ends, so each vertex needs an address
                // of its own that does not move.
                Vertex* v = add(contour[i], contour[i + 1]);
                gluTessVertex(tess, v->xyz, v);
            }
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
        // After an error the triangles may be incomplete, so none are kept, and Glyph then drops
        // the points as well.
        if (failed)
            glyph.triangles.clear();
    }

private:
    struct Vertex {
        GLdouble xyz[3];
        int32_t index;
    };
    Vertex* add(double x, double y)
    {
        // The index is read before the coordinates are appended: with 4 floats stored, the new
        // point is number 2.
        vertices.push_back(
            std::make_unique<Vertex>(Vertex {{x, y, 0}, int32_t(glyph.points.size() / 2)}));
        glyph.points.push_back(float(x));
        glyph.points.push_back(float(y));
        return vertices.back().get();
    }

    static void GLAPIENTRY begin(GLenum, void*) { }
    static void GLAPIENTRY edgeFlag(GLboolean, void*) { }
    static void GLAPIENTRY error(GLenum, void* self)
    {
        static_cast<ContourTessellator*>(self)->failed = true;
    }
    static void GLAPIENTRY vertex(void* data, void* user)
    {
        auto* self = static_cast<ContourTessellator*>(user);
        // Corners arrive one at a time and are held until three make a triangle.
        self->corner[self->corners++] = static_cast<Vertex*>(data)->index;
        if (self->corners < 3)
            return;
        self->corners = 0;
        const int32_t a = self->corner[0], b = self->corner[1], c = self->corner[2];
        const auto& p = self->glyph.points;
        // Twice the signed area, used to give every triangle counter-clockwise order. For a (0,0),
        // b (0,1), c (1,0) it is -1, so the triangle is stored as a, c, b.
        const double area = (p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * a + 1]) -
            (p[2 * c] - p[2 * a]) * (p[2 * b + 1] - p[2 * a + 1]);
        auto& out = self->glyph.triangles;
        out.push_back(a);
        out.push_back(area >= 0 ? b : c);
        out.push_back(area >= 0 ? c : b);
    }
    // Called where contours cross or points coincide. The merged point becomes a normal vertex
    // with its own index, so later triangles can refer to it.
    static void GLAPIENTRY combine(GLdouble coords[3], void* [4], GLfloat[4], void** result,
                                   void* user)
    {
        *result = static_cast<ContourTessellator*>(user)->add(coords[0], coords[1]);
    }

    GOutlineGlyph& glyph;
    // Held through pointers so that growth of the vector leaves the vertices GLU refers to in
    // place.
    std::vector<std::unique_ptr<Vertex>> vertices;
    int32_t corner[3] = {0, 0, 0};
    int corners = 0;
    bool failed = false;
};

}  // namespace

struct GOutlineFont::Face {
    FT_Face ft = nullptr;
    // References to the elements of an unordered_map survive rehashing, so a glyph handed out
    // earlier stays valid while others are added.
    std::unordered_map<uint32_t, GOutlineGlyph> glyphs;
    ~Face()
    {
        if (ft)
            FT_Done_Face(ft);
    }
};

// Defined here because Face must be a complete type where its owner is destroyed.
GOutlineFont::~GOutlineFont() = default;

void GOutlineFont::Prepare()
{
    // The lock is made first so that it outlives the task, whose future waits for it at exit.
    static std::mutex& lock = fontLock();
    // The static future makes the task start once and lets the caller go on; a discarded
    // std::async future would wait for the task at once. A Find that comes while the task holds
    // the lock waits for it.
    static std::future<void> ready = std::async(std::launch::async, [] {
        std::lock_guard<std::mutex> guard(lock);
        if (FcInit())
            library();
    });
}

std::shared_ptr<GOutlineFont> GOutlineFont::Find(const std::string& family, bool bold, bool italic)
{
    std::lock_guard<std::mutex> guard(fontLock());
    static std::map<std::string, std::shared_ptr<GOutlineFont>> fonts;
    // Bold italic SANS becomes "SANS|BI" and the plain style "SANS|", so each style has its own
    // entry.
    const std::string key = family + (bold ? "|B" : "|") + (italic ? "I" : "");
    auto known = fonts.find(key);
    if (known != fonts.end())
        return known->second;

    std::shared_ptr<GOutlineFont> font;
    std::string file;
    int index = 0;
    if (library() && matchFont(family, bold, italic, file, index)) {
        FT_Face ft = nullptr;
        if (FT_New_Face(library(), file.c_str(), index, &ft) == 0) {
            // Fonts holding only bitmaps have no outlines to fill, and units_per_EM is a divisor
            // below and in Glyph.
            if (FT_IS_SCALABLE(ft) && ft->units_per_EM > 0) {
                font.reset(new GOutlineFont);
                font->file = file;
                font->face = std::make_unique<Face>();
                // From here on Face closes the FreeType face; a rejected one is closed by hand in
                // the else branch.
                font->face->ft = ft;
                font->ascent = float(ft->ascender) / float(ft->units_per_EM);
                font->descent = float(ft->descender) / float(ft->units_per_EM);
            } else {
                FT_Done_Face(ft);
            }
        }
    }
    fonts[key] = font;  // a failure is remembered too: fontconfig is not asked again
    return font;
}

const GOutlineGlyph& GOutlineFont::Glyph(uint32_t code)
{
    std::lock_guard<std::mutex> guard(fontLock());
    auto known = face->glyphs.find(code);
    if (known != face->glyphs.end())
        return known->second;
    // The entry is made before loading, so a character that fails is remembered as an empty glyph
    // and not loaded again.
    GOutlineGlyph& glyph = face->glyphs[code];
    FT_Face ft = face->ft;
    // A character the font lacks gives index 0, which loads the font's missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(ft, code);
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return glyph;
    OutlineCollector collector;
    collector.scale = 1.0 / ft->units_per_EM;
    // Set before the outline is examined, so a space, which has no contours, still moves the pen.
    glyph.advance = float(ft->glyph->metrics.horiAdvance * collector.scale);
    if (ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return glyph;
    FT_Outline_Funcs funcs = {};
    funcs.move_to = &OutlineCollector::moveTo;
    funcs.line_to = &OutlineCollector::lineTo;
    funcs.conic_to = &OutlineCollector::conicTo;
    funcs.cubic_to = &OutlineCollector::cubicTo;
    if (FT_Outline_Decompose(&ft->glyph->outline, &funcs, &collector) != 0)
        return glyph;
    ContourTessellator(glyph).run(collector.contours);
    if (glyph.triangles.empty())
        glyph.points.clear();
    // Odd positions hold y values. The first one sets both bounds, so a glyph lying wholly above
    // or below the baseline does not have zero drawn into its range.
    for (size_t i = 1; i < glyph.points.size(); i += 2) {
        glyph.minY = i == 1 ? glyph.points[i] : std::min(glyph.minY, glyph.points[i]);
        glyph.maxY = i == 1 ? glyph.points[i] : std::max(glyph.maxY, glyph.points[i]);
    }
    return glyph;
}
