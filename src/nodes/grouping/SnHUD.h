#pragma once
// SnHUD: an extension group that carries its children along with the camera, fixed on the
// screen: content at negative local z stays in front of the viewer.

#include "nodes/grouping/SnViewerGroup.h"
#include "scenegraph/SnMFString.h"

class SnHUD : public SnViewerGroup {
    SN_NODE_DECLARE(SnHUD);

public:
    SnHUD();

    // The screen rotation, then a move to the eye.
    void getMatrix(const GCamera* camera, const Matrix& inverse, Matrix& out) override;
    using SnViewerGroup::getMatrix;

    // The children's boxes under the HUD matrix; a declared box (when asked for) enters the
    // enclosing box element at its local place. Answers 1.
    int Do(GBBoxTraversal& t) override;
    using SnViewerGroup::Do;
    // Only picking (modes 0 and 1): HUD content is never walked on, box-picked or collided with.
    bool walkedInRayMode(int mode) const override;

    SnMFString align;  // stored, read and written; no traversal reads it
};
