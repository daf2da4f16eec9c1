#pragma once
// SnBumpTransform: the 2x2 bump rotation matrix of one multitexture stage, rows "s" and "t".
// "l" is kept and routable but not read.

#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFVec.h"

class SnBumpTransform : public SnNode {
    SN_NODE_DECLARE(SnBumpTransform);

public:
    SnBumpTransform();
    int OnChanged() override;  // asks for a redraw

    // The matrix as (s.x, s.y, t.x, t.y).
    void getMatrix(float out[4]) const;

    SnSFVec2f s;
    SnSFVec2f t;
    SnSFVec2f l;
};
