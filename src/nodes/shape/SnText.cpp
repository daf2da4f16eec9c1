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
#include "render/GNode.h"
#include "render/GTraversal.h"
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

int SnText::BuildShell(GTraversal& t)
{
    SetShell(nullptr);
    if (string.getNum() == 0)
        return 0;
    const auto* style =
        static_cast<const SnFontStyle*>(propertyNode(fontStyle, &t, {SnFontStyle::info}));
    if (!style)
        return t.player ? BuildOutlineShell(t, nullptr) : 1;

    GBitmapTextConfig config;
    const bool italic = std::strstr(style->style.getValue().getString(), "ITALIC") != nullptr;
    const bool bitmap =
        style->family.getNum() > 0 && config.parseFamily(style->family[0].getString());
    const int encoding = std::strcmp(style->language.getValue().getString(), "ANSI") == 0
        ? kBitmapTextBytes
        : kBitmapTextUtf8;
    TextLayout layout;
    style->GetTextLayout(layout);
    if (!t.player)
        return 0;
    if (!heldFontTexture && !(textState & otherTextureMark) && t.player->FontTextureOn())
        textState |= fontTextureMark;
    builtVersion = heldFontTexture ? heldFontTexture->getVersion() : -1;
    if (!bitmap)
        return BuildOutlineShell(t, style);

    layout.maxWidth = maxSize.getValue().x;
    layout.maxHeight = maxSize.getValue().y;
    layout.lineSpacing = style->spacing.getValue();
    layout.charSpacing = config.charSpacing;
    BitmapTextMesh mesh;
    float x = 0, y = 0, widest = 0;
    for (int i = 0; i < string.getNum(); ++i) {
        GString line = string[i];
        line += "\n";
        const float stretch = i < length.getNum() ? length[i] : 0.0f;
        ComputeBitmapText(config, line.getString(), x, y, style->size.getValue(), layout, stretch,
                          italic, mesh, widest, true, encoding);
    }
    const float extent = maxExtent.getValue();
    if (extent > 0 && widest > extent)
        for (int i = 0; i < mesh.points.getLength(); ++i)
            mesh.points[i].x *= extent / widest;
    InstallTextShell(mesh.points, mesh.texCoords, mesh.faces);
    return 1;
}

int SnText::BuildOutlineShell(GTraversal& t, const SnFontStyle* style)
{
    // Without a FontStyle the text takes the FontStyle defaults: serif, plain, size 1.
    const char* family =
        style && style->family.getNum() > 0 ? style->family[0].getString() : "SERIF";
    const char* words = style ? style->style.getValue().getString() : "PLAIN";
    const bool bold = std::strstr(words, "BOLD") != nullptr;
    const bool italic = std::strstr(words, "ITALIC") != nullptr;
    std::shared_ptr<GOutlineFont> font = GOutlineFont::Find(family, bold, italic);
    if (!font) {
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
    OutlineTextMesh mesh;
    ComputeOutlineText(*font, strings, lengths, size, layout, maxExtent.getValue(), bytes, mesh);
    InstallTextShell(mesh.points, mesh.texCoords, mesh.faces);
    return 1;
}

void SnText::InstallTextShell(const PointArray& points, const PointArray& texCoords,
                              const GFaceList& faces)
{
    auto* shell = new GShell;
    shell->SetV(points);
    shell->SetVP(0, texCoords, 2);
    shell->SetFaceList(faces);
    shell->numTexUnits = 1;
    shell->flags |= GShell::PlanarFlag;
    SetShell(shell);
}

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
            if (!(textState & fontTextureMark)) {
                textState |= fontTextureMark;
                SetShell(nullptr);
            }
            if (!font->isDefined()) {
                SetShell(nullptr);
                t.appearanceApplied = false;
            }
        } else if (x) {
            textState |= otherTextureMark;
            if (textState & fontTextureMark) {
                textState &= ~fontTextureMark;
                SetShell(nullptr);
            }
        }
    }
    if ((textState & fontTextureMark) && heldFontTexture &&
        heldFontTexture->getVersion() != builtVersion)
        SetShell(nullptr);
}

int SnText::Do(GglRenderTraversal& t)
{
    TakeFontTexture(t);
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
