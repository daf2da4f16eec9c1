#pragma once
// SnBackground: the Background node: colour bands of a sky and a ground on sphere caps around
// the viewer (angles in radians from straight up and straight down) and up to six pictures on
// the faces of a cube around it. The last sky colour clears the frame.

#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "view/SnBackgroundNode.h"

class SnScene;
class SnShape;

class SnBackground : public SnBackgroundNode {
    SN_NODE_DECLARE(SnBackground);

public:
    SnBackground();

    using SnBackgroundNode::Apply;

    // The last sky colour; black without one.
    void GetBackgroundColor(Point3<float>& color) override;
    // The clear colour, then (unless colorOnly) the sky and ground caps and the picture faces
    // around the eye with depth, lighting and fog off, so they lie behind the world.
    int Apply(GglRenderTraversal& traversal, bool colorOnly) override;
    // Every change, isBound included, makes the next draw rebuild the shapes; a change of the
    // bound background other than isBound asks for a redraw.
    int OnFieldChanged(SnField* field) override;

    SnMFFloat groundAngle;
    SnMFColor groundColor;
    SnMFUrl backUrl;
    SnMFUrl bottomUrl;
    SnMFUrl frontUrl;
    SnMFUrl leftUrl;
    SnMFUrl rightUrl;
    SnMFUrl topUrl;
    SnMFFloat skyAngle;
    SnMFColor skyColor;

private:
    // Builds builtNodes from the fields.
    void build(GglRenderTraversal& traversal);
};

// One picture face of a background: the quadrilateral of the four corners textured with the
// picture of urls, not repeated. The scene is unused (faces belong to no scene).
SnShape* newTFace(SnScene* scene, const Point3<float>* corners, const SnMFUrl& urls);
