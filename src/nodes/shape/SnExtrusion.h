#pragma once
// SnExtrusion: the Extrusion node: a 2D cross-section swept along a 3D spine, scaled and rotated
// at each spine point, with optional caps. The set_ eventIns assign their fields directly.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFVec.h"

class SnExtrusion : public SnGeometryNode {
    SN_NODE_DECLARE(SnExtrusion);

public:
    SnExtrusion();

    using SnGeometryNode::Do;
    // With a shell its box; without one the box of the spine points (never builds). Answers 0
    // when it adds the spine box.
    int Do(GBBoxTraversal& t) override;
    // The render road with face culling from solid and ccw; -1 at once after a failed build.
    int Do(GglRenderTraversal& t) override;
    // Any change drops the shell and lifts the failed-build mark, so corrected fields draw.
    int OnFieldChanged(SnField* field) override;
    bool getModeCCW() const override { return ccw.getValue(); }
    bool isSolid() const override { return solid.getValue(); }
    // Sweeps the cross-section along the spine. Fewer than 2 spine or 1 cross-section points is
    // reported, installs no shell and sets the failed-build mark. Answers 1.
    int BuildShell(GTraversal& t) override;
    // Set by a build that failed its size check: drawing and picking do not try again until a
    // field changes.
    bool buildFailed() const { return failedBuild; }

    SnSFBool beginCap {true};
    SnSFBool ccw {true};
    SnSFBool convex {true};
    SnSFFloat creaseAngle;
    SnMFVec2f crossSection;
    SnSFBool endCap {true};
    SnMFRotation orientation;  // empty by default: no rotation at all
    SnMFVec2f scale;
    SnMFVec3f spine;

private:
    bool failedBuild = false;
};
