#pragma once
// SnClipPlane: a user clip plane. While it is enabled, the geometry that follows it in its
// group, and below, is cut by the plane a x + b y + c z + d = 0 of its own frame: what lies on
// the negative side is not drawn. Each ClipPlane met takes the lowest of the device's clip planes
// that is free at that point; when the group is left the planes it switched on are switched off
// again. A ClipPlane finding no free plane clips nothing. No node type name creates it.

#include "base/math/Matrix.h"
#include "render/GStackableAttribute.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFVec.h"

class GCamera;
class GRenderState;

// The clip planes in effect: a bit per device plane. Leaving a group brings the mask of the
// element current before it back to the render state.
class GClipPlaneElement
    : public GAttributePool<GClipPlaneElement, GAttributeKind<GClipPlaneElement>> {
    RT_DECLARE_TYPE(GClipPlaneElement);

public:
    void Reset() { enabled = 0; }
    // Switches the device's planes on and off by the mask.
    void Set(GTraversal& t) override;
    // The current element of t, installing a base element (no plane on) the first time.
    static GClipPlaneElement* Current(GTraversal& t);

    uint32_t enabled = 0;
};

class SnClipPlane : public SnChildNode {
    SN_NODE_DECLARE(SnClipPlane);

public:
    SnClipPlane();

    using SnChildNode::Do;
    // Nothing to visit: answers 1.
    int Do(GTraversal& t) override;
    // When enabled, takes the lowest free device plane for the rest of the group; answers 1.
    int Do(GglRenderTraversal& t) override;
    // A redraw when enabled changes or while the plane is enabled.
    int OnFieldChanged(SnField* field) override;

    // The most planes this node counts on: the mask's bits.
    static constexpr int maxPlanes = 32;
    // How many planes the traversal's device offers, at most maxPlanes.
    static int planeCount(GglRenderTraversal& t);
    // Programs the plane into device plane index and switches it on for the rest of the group.
    // Answers 1, or 0 for an index the device does not have.
    int Apply(int index, GglRenderTraversal& t);
    // Sets the equation of device plane index in the current model frame. Answers 1, or 0 for an
    // index the device does not have.
    int Apply(GRenderState* rs, int index, GCamera* camera, const Matrix& model);

    SnSFBool enabled {true};
    SnSFVec4f plane;  // 0 1 0 0: the plane y = 0, keeping y >= 0
    SnSFBool global;
};
