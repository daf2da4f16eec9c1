/*
 * Turns strings into either a shell of textured quads or a layout of outline glyphs, and draws
 * whichever stands. LayOut makes the choice: bitmap text gets its shell at once, while outline
 * text stops at a layout that DrawPlaced can draw directly and BuildShell can turn into a shell
 * when one is needed. The render visit first lets TakeFontTexture look at the current appearance,
 * because that can change the road and drop what was built. DropText is the one way back to the
 * unbuilt state, and the next visit that needs the text lays it out again.
 */
#include "nodes/shape/SnText.h"

#include <cstring>

#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "nodes/shape/BitmapText.h"
#include "nodes/shape/GOutlineFont.h"
#include "nodes/shape/OutlineText.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnFontStyle.h"
#include "nodes/texture/SnFontTexture.h"
#include "render/GBBoxTraversal.h"
#include "render/GNode.h"
#include "render/GTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnText, SnGeometryNode)

SnText::SnText()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    solid.setValue(false);  // text is seen from both sides
    maxSize.editValue() = Point2d<float>(-1, -1);
    r.field("string", string, SnFieldKindExposedField, kVrml97Field);
    r.field("length", length, SnFieldKindExposedField, kVrml97Field);
    r.field("fontStyle", fontStyle, SnFieldKindExposedField, kVrml97Field);
    r.field("maxExtent", maxExtent, SnFieldKindExposedField, kVrml97Field);
    addMetadataField(r);
    r.field("solid", solid, SnFieldKindExposedField, kX3dOnlyField);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    r.field("maxSize", maxSize, SnFieldKindExposedField);
    markBuiltIn();
}

int SnText::addChild(SnNode* child)
{
    if (child && child->IsA(SnFontStyle::info)) {
        fontStyle.set(child, true);
        return 1;
    }
    return SnGeometryNode::addChild(child);
}

// Only kOutlineLaid leaves work to do here; other answers are passed on as they are. The layout
// stays beside the new shell, so PrepareOutline still answers true and the render visit can go on
// placing glyphs.
int SnText::BuildShell(GTraversal& t)
{
    const int laid = LayOut(t);
    if (laid != kOutlineLaid)
        return laid;
    OutlineTextMesh mesh;
    outline.AppendMesh(mesh);
    InstallTextShell(mesh.points, mesh.texCoords, mesh.faces);
    return 1;
}

int SnText::LayOut(GTraversal& t)
{
    // Dropping first means that a layout that fails further down leaves no stale text behind.
    DropText();
    if (string.getNum() == 0)
        return 0;
    const auto* style =
        static_cast<const SnFontStyle*>(propertyNode(fontStyle, &t, {SnFontStyle::info}));
    if (!style)
        return t.player ? LayOutOutline(t, nullptr) : 1;

    GBitmapTextConfig config;
    const bool italic = std::strstr(style->style.getValue().getString(), "ITALIC") != nullptr;
    // parseFamily also fills config, whose character spacing the bitmap layout uses below.
    const bool bitmap =
        style->family.getNum() > 0 && config.parseFamily(style->family[0].getString());
    // ANSI strings are read one byte to a character, all others as UTF-8.
    const int encoding = std::strcmp(style->language.getValue().getString(), "ANSI") == 0
        ? kBitmapTextBytes
        : kBitmapTextUtf8;
    TextLayout layout;
    style->GetTextLayout(layout);
    if (!t.player)
        return 0;
    // The player can ask for the font-texture road by itself, but not once a different texture has
    // been seen in the appearance.
    if (!heldFontTexture && !(textState & otherTextureMark) && t.player->FontTextureOn())
        textState |= fontTextureMark;
    builtVersion = heldFontTexture ? heldFontTexture->getVersion() : -1;
    if (!bitmap)
        return LayOutOutline(t, style);

    layout.maxWidth = maxSize.getValue().x;
    layout.maxHeight = maxSize.getValue().y;
    layout.lineSpacing = style->spacing.getValue();
    layout.charSpacing = config.charSpacing;
    BitmapTextMesh mesh;
    float x = 0, y = 0, widest = 0;
    for (int i = 0; i < string.getNum(); ++i) {
        GString line = string[i];
        line += "\n";
        // Strings beyond the end of length get 0, as if no length were given for them.
        const float stretch = i < length.getNum() ? length[i] : 0.0f;
        ComputeBitmapText(config, line.getString(), x, y, style->size.getValue(), layout, stretch,
                          italic, mesh, widest, true, encoding);
    }
    const float extent = maxExtent.getValue();
    // Text wider than maxExtent is squeezed in x only, all lines by the same factor, so heights
    // stay. With widest 8 and extent 4 the factor is 0.5, and a point at x = 6 moves to 3.
    // Narrower text is not stretched.
    if (extent > 0 && widest > extent)
        for (int i = 0; i < mesh.points.getLength(); ++i)
            mesh.points[i].x *= extent / widest;
    InstallTextShell(mesh.points, mesh.texCoords, mesh.faces);
    return 1;
}

int SnText::LayOutOutline(GTraversal& t, const SnFontStyle* style)
{
    // Without a FontStyle the text takes the FontStyle defaults: serif, plain, size 1.
    const char* family =
        style && style->family.getNum() > 0 ? style->family[0].getString() : "SERIF";
    const char* words = style ? style->style.getValue().getString() : "PLAIN";
    // Both words are searched for separately, so BOLDITALIC sets both flags.
    const bool bold = std::strstr(words, "BOLD") != nullptr;
    const bool italic = std::strstr(words, "ITALIC") != nullptr;
    std::shared_ptr<GOutlineFont> font = GOutlineFont::Find(family, bold, italic);
    if (!font) {
        // A failed layout leaves neither shell nor outline, so later visits try again; fontWarned
        // keeps that from repeating the warning.
        if (GReporter* reporter = t.getReporter(); reporter && !fontWarned) {
            reporter->Warning("Text: no scalable font found for family \"%s\"", family);
            fontWarned = true;
        }
        return 0;
    }
    // Across the lines VRML97 puts the first baseline at y = 0 unless the style says otherwise.
    TextLayout layout;
    layout.minorJustify = -2;
    float size = 1;
    bool bytes = false;
    if (style) {
        style->GetTextLayout(layout);
        layout.lineSpacing = style->spacing.getValue();
        size = style->size.getValue();
        bytes = std::strcmp(style->language.getValue().getString(), "ANSI") == 0;
    }
    std::vector<std::string> strings;
    for (int i = 0; i < string.getNum(); ++i)
        strings.emplace_back(string[i].getString());
    std::vector<float> lengths;
    for (int i = 0; i < length.getNum(); ++i)
        lengths.push_back(length[i]);
    LayOutOutlineText(*font, strings, lengths, size, layout, maxExtent.getValue(), bytes, outline);
    // Holding the font keeps it alive as long as the layout made from it stands.
    outline.font = font;
    outlineLaid = true;
    return kOutlineLaid;
}

// A shell without a layout is bitmap text, hence false. LayOut may also install such a shell
// during this call and still give false; the caller then finds the shell ready.
bool SnText::PrepareOutline(GTraversal& t)
{
    if (outlineLaid)
        return true;
    return !getShell() && LayOut(t) == kOutlineLaid;
}

void SnText::DropText()
{
    SetShell(nullptr);
    outlineLaid = false;
    // The placed glyphs go before the font they came from is released.
    outline.glyphs.clear();
    outline.font.reset();
}

namespace {

// The buffer sized for one of the lists of every placed glyph; answers where to write.
template <class T, class List>
T* RoomFor(std::vector<T>& buffer, const OutlineTextLayout& outline, List GOutlineGlyph::*list)
{
    // Counting first allows a single resize, after which the caller writes through a bare pointer.
    // The total must match what the caller writes, and the pointer holds only until the buffer is
    // next resized.
    size_t count = 0;
    for (const PlacedOutlineGlyph& placed : outline.glyphs)
        count += (placed.glyph->*list).size();
    buffer.resize(count);
    return buffer.data();
}

// The corners of placed glyphs in one index list of the narrowest type that holds them.
template <class Index>
void DrawPlacedCorners(GglRenderState& rs, const OutlineTextLayout& outline, GLenum type)
{
    thread_local std::vector<Index> corners;
    Index* out = RoomFor(corners, outline, &GOutlineGlyph::triangles);
    // Each glyph counts its corners from 0, so they are shifted by the number of points placed
    // before it. After a first glyph of 4 points (8 floats), corners 0, 1, 2 of the second become
    // 4, 5, 6. The glyphs must therefore be walked in the same order as when the points were
    // written.
    Index first = 0;
    for (const PlacedOutlineGlyph& placed : outline.glyphs) {
        const GOutlineGlyph& glyph = *placed.glyph;
        for (int32_t corner : glyph.triangles)
            *out++ = Index(first + corner);
        first = Index(first + glyph.points.size() / 2);
    }
    rs.glDrawElements(GL_TRIANGLES, GLsizei(corners.size()), type, corners.data());
    ++rs.drawCalls;
    rs.triangles += int32_t(corners.size() / 3);
}

}  // namespace

// Draws the standing layout without a shell. The caller must have made sure through PrepareOutline
// that there is one.
int SnText::DrawPlaced(GglRenderTraversal& t) const
{
    GglRenderState* rs = t.renderState;
    if (!rs || rs->GetDeviceType() != 2 || !rs->SetFaceAttributes())
        return GDO_NOTHING;
    // The glyphs' points are put in place for this drawing only, in one buffer reused from text
    // to text, so that a text holds no copy of its glyphs' triangles between frames. The text is
    // flat: two coordinates a point and one normal for all.
    thread_local std::vector<float> points;
    float* out = RoomFor(points, outline, &GOutlineGlyph::points);
    for (const PlacedOutlineGlyph& placed : outline.glyphs) {
        const std::vector<float>& from = placed.glyph->points;
        // Pen and glyph points share one unscaled unit; x is scaled by the glyph's own sx, y by
        // the text size. With x0 = 1, pen = 2, sx = 2 and a point at x = 0.5, the result is 1 +
        // 2.5 * 2 = 6.
        for (size_t k = 0; k + 1 < from.size(); k += 2) {
            *out++ = placed.x0 + (placed.pen + from[k]) * placed.sx;
            *out++ = placed.baseY + from[k + 1] * outline.size;
        }
    }
    // A shell's faces turn their normals round where front faces are wound clockwise.
    rs->glNormal3f(0, 0, rs->frontClockwise ? -1.0f : 1.0f);
    rs->glEnableClientState(GL_VERTEX_ARRAY);
    // The pointer refers to the buffer itself, so points must not be resized before the draw call.
    // The corners have a buffer of their own.
    rs->glVertexPointer(2, GL_FLOAT, 0, points.data());
    // With 65535 points the highest index is 65534, which still fits 16 bits.
    if (points.size() / 2 <= 0xffff)
        DrawPlacedCorners<uint16_t>(*rs, outline, GL_UNSIGNED_SHORT);
    else
        DrawPlacedCorners<uint32_t>(*rs, outline, GL_UNSIGNED_INT);
    rs->glDisableClientState(GL_VERTEX_ARRAY);
    return 0;
}

int SnText::Do(GBBoxTraversal& t)
{
    // Outline text is measured from its layout, made now if needed, which spares building a shell
    // just for a box.
    if (!getShell() && !(textState & fontTextureMark) && PrepareOutline(t)) {
        addLocalBox(t, outline.box);
        return outline.box.IsEmpty() ? 0 : 1;
    }
    return SnGeometryNode::Do(t);
}

bool SnText::getBBox(BBox3<float>& box)
{
    // No traversal is at hand here to lay the text out with, so only a layout that already stands
    // can answer.
    if (!getShell() && outlineLaid) {
        box = outline.box;
        return !box.IsEmpty();
    }
    return SnGeometryNode::getBBox(box);
}

int SnText::OnFieldChanged(SnField* field)
{
    // useTransparentQuality has no part in the layout, so the built text survives its change. A
    // change to another field drops it.
    if (field != &useTransparentQuality)
        DropText();
    return SnGeometryNode::OnFieldChanged(field);
}

void SnText::InstallTextShell(const PointArray& points, const PointArray& texCoords,
                              const GFaceList& faces)
{
    auto* shell = new GShell;
    shell->SetV(points);
    // Two texture coordinates per point go to unit 0, the only unit this shell uses.
    shell->SetVP(0, texCoords, 2);
    shell->SetFaceList(faces);
    shell->numTexUnits = 1;
    shell->flags |= GShell::PlanarFlag;
    SetShell(shell);
}

// Must run before the render visit picks its road, since it may switch fontTextureMark and drop
// the text. An appearance without a texture leaves the marks as they were.
void SnText::TakeFontTexture(GglRenderTraversal& t)
{
    SnNode* a = t.currentAppearance;
    if (a && a->IsA(SnAppearance::info)) {
        SnNode* field = static_cast<SnAppearance*>(a)->texture.getValue();
        SnNode* x = field ? field->Eval(t) : nullptr;
        if (x && x->IsA(SnFontTexture::info)) {
            auto* font = static_cast<SnFontTexture*>(x);
            if (heldFontTexture.get() != font)
                heldFontTexture = font;
            textState |= fontTextureSeen;
            // Text laid out for the other road is dropped only when the mark changes, not on each
            // frame.
            if (!(textState & fontTextureMark)) {
                textState |= fontTextureMark;
                DropText();
            }
            // While the font texture is not yet defined the text is dropped on each visit, and the
            // appearance is applied anew.
            if (!font->isDefined()) {
                DropText();
                t.appearanceApplied = false;
            }
        } else if (x) {
            // This mark also stops LayOut from taking up the player's font texture.
            textState |= otherTextureMark;
            if (textState & fontTextureMark) {
                textState &= ~fontTextureMark;
                DropText();
            }
        }
    }
    // A font texture whose version has moved on since the text was built makes the quads out of
    // date.
    if ((textState & fontTextureMark) && heldFontTexture &&
        heldFontTexture->getVersion() != builtVersion)
        DropText();
}

int SnText::Do(GglRenderTraversal& t)
{
    TakeFontTexture(t);
    // When this fails for bitmap text, the shell has just been installed or was there already, and
    // shellFor below takes it up.
    if (!(textState & fontTextureMark) && PrepareOutline(t)) {
        if (outline.glyphs.empty())
            return GDO_NOTHING;
        RenderRoadOptions options;
        // Hands this text to the render road as the thing to draw, so that DrawPlaced can stand in
        // for a shell.
        options.placed = this;
        return RenderRoad(t, options);
    }
    GShell* s = shellFor(t);
    if (!s || s->GetVertexCnt() == 0)
        return GDO_NOTHING;
    RenderRoadOptions options;
    if (textState & fontTextureMark) {
        options.fontTextureRoad = true;
        options.fontTexture = heldFontTexture.get();
    }
    return RenderRoad(t, options);
}
