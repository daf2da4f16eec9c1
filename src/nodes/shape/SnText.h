#pragma once
// SnText: the Text node: strings laid out as lines of bitmap or outline characters, styled by a FontStyle
// node in fontStyle; maxSize bounds the layout box (0 or less on an axis: no limit).

#include <vector>

#include "base/math/PointArray.h"
#include "geometry/GFaceList.h"
#include "nodes/shape/IPlacedDrawing.h"
#include "nodes/shape/OutlineText.h"
#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class SnFontStyle;
class SnFontTexture;

class SnText : public SnGeometryNode, private IPlacedDrawing {
    SN_NODE_DECLARE(SnText);

public:
    SnText();

    using SnGeometryNode::Do;
    // Lays the strings out as bitmap text when the FontStyle's first family begins with
    // "TEXTURE": one textured quad per character in a plain shell; any other family (or no
    // FontStyle: serif) as triangles of the font's outlines. Answers 1 when built; 0 for no
    // strings, no player or no font.
    int BuildShell(GTraversal& t) override;
    bool isSolid() const override { return solid.getValue(); }
    // The render road without face culling; -1 when there is no shell or it has no vertices.
    // A FontTexture in the current appearance is held and drawn with (the shell is built again
    // when it changes); another texture ends that. Outline text is drawn from the font's shared
    // glyph shapes where its layout puts them, and builds a shell of its own only for a road
    // that needs one (a texture, translucency, drawn edges, a pick that meets its box).
    int Do(GglRenderTraversal& t) override;
    // The box of the laid-out outline text without a shell; else the shell's.
    int Do(GBBoxTraversal& t) override;
    bool getBBox(BBox3<float>& box) override;
    // Text is picked, but is no ground and no obstacle.
    int Do(GRaySelectTraversal& t) override;
    int OnFieldChanged(SnField* field) override;
    // A FontStyle goes into fontStyle, a metadata node into metadata (1); anything else 0.
    int addChild(SnNode* child) override;

    SnMFString string;
    SnMFFloat length;
    SnSFNode fontStyle;
    SnSFFloat maxExtent;
    SnSFVec2f maxSize;

private:
    // What BuildShell makes before a shell: a bitmap text's shell installed (1), the outline
    // layout (kOutlineLaid), or nothing (0).
    static constexpr int kOutlineLaid = 2;
    int LayOut(GTraversal& t);
    // Any other family lays the strings out from the matching scalable font's outlines; style is
    // null without a FontStyle. Answers kOutlineLaid, or 0 when no font could be found.
    int LayOutOutline(GTraversal& t, const SnFontStyle* style);
    // True when the outline layout stands, laid out now if there is neither it nor a shell.
    bool PrepareOutline(GTraversal& t);
    // Drops the shell and the layout.
    void DropText();
    const BBox3<float>& PlacedBox() const override { return outline.box; }
    int DrawPlaced(GglRenderTraversal& t) const override;
    void InstallTextShell(const PointArray& points, const PointArray& texCoords,
                          const GFaceList& faces);
    // Looks at the current appearance's texture before drawing: holds a font texture, or notes
    // another texture, dropping the shell when the choice changes.
    void TakeFontTexture(GglRenderTraversal& t);

    bool fontWarned = false;
    // Marks of the font-texture road.
    enum TextState : uint32_t {
        fontTextureMark = 0x1,  // the text draws with a font texture
        fontTextureSeen = 0x2,  // a font texture was found in the appearance
        otherTextureMark = 0x4  // the appearance's texture is not a font texture
    };
    uint32_t textState = 0;
    Ref<SnFontTexture> heldFontTexture;
    int builtVersion = -1;  // the held font texture's version when the shell was built
    OutlineTextLayout outline;
    bool outlineLaid = false;
};
