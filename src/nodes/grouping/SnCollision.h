#pragma once
// The Collision nodes: groups whose children (or proxy) navigation collides with. SnCollision
// is the VRML97 node (collide), SnCollisionX3D the X3D one (enabled, isActive). Both draw and
// keep paths exactly as a Group; the proxy is never drawn.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class SnCollision : public SnGroup {
    SN_NODE_DECLARE(SnCollision);

public:
    SnCollision();

    using SnGroup::Do;
    // Ground detection and collision honour collide and the proxy.
    int Do(GRaySelectTraversal& t) override;

    SnSFBool collide;  // TRUE
    SnSFNode proxy;
    SnSFTime collideTime;  // eventOut, -1
};

class SnCollisionX3D : public SnGroup {
    SN_NODE_DECLARE(SnCollisionX3D);

public:
    SnCollisionX3D();

    using SnGroup::Do;
    // As SnCollision, with enabled for collide.
    int Do(GRaySelectTraversal& t) override;

    SnSFBool enabled;  // TRUE
    SnSFNode proxy;
    SnSFTime collideTime;  // eventOut, -1
    SnSFBool isActive;     // eventOut, FALSE
};
