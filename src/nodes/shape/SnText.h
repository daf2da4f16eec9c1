#pragma once
// SnText: the Text node: strings laid out as lines of bitmap characters, styled by a FontStyle
// node in fontStyle; maxSize bounds the layout box (0 or less on an axis: no limit).

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class SnText : public SnGeometryNode {
    SN_NODE_DECLARE(SnText);

public:
    SnText();

    using SnGeometryNode::Do;
    // Lays the strings out as bitmap text when the FontStyle's first family begins with
    // "TEXTURE": one textured quad per character in a plain shell. Answers 1 when built or when
    // there is no FontStyle (no shell); 0 for no strings, no player or another family.
    int BuildShell(GTraversal& t) override;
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
};
