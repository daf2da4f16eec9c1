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

    // A FontStyle goes into fontStyle, a metadata node into metadata (1); anything else 0.
    int addChild(SnNode* child) override;

    SnMFString string;
    SnMFFloat length;
    SnSFNode fontStyle;
    SnSFFloat maxExtent;
    SnSFVec2f maxSize;
};
