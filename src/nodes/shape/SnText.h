#pragma once
// SnText: the Text node: strings laid out as lines of bitmap or outline characters, styled by a FontStyle
// node in fontStyle; maxSize bounds the layout box (0 or less on an axis: no limit).

#include "base/math/PointArray.h"
#include "geometry/GFaceList.h"
#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class SnFontStyle;

class SnText : public SnGeometryNode {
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
    int Do(GglRenderTraversal& t) override;
    // Text is picked, but is no ground and no obstacle.
    int Do(GRaySelectTraversal& t) override;
    // A FontStyle goes into fontStyle, a metadata node into metadata (1); anything else 0.
    int addChild(SnNode* child) override;

    SnMFString string;
    SnMFFloat length;
    SnSFNode fontStyle;
    SnSFFloat maxExtent;
    SnSFVec2f maxSize;

private:
    // Any other family draws the strings from the matching scalable font's outlines; style is
    // null without a FontStyle. Answers 1 when built, 0 when no font could be found.
    int BuildOutlineShell(GTraversal& t, const SnFontStyle* style);
    void InstallTextShell(const PointArray& points, const PointArray& texCoords,
                          const GFaceList& faces);
    bool fontWarned = false;
};
