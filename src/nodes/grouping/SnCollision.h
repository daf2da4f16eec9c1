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

    SnSFBool collide;  // TRUE
    SnSFNode proxy;
    SnSFTime collideTime;  // eventOut, -1
};

class SnCollisionX3D : public SnGroup {
    SN_NODE_DECLARE(SnCollisionX3D);

public:
    SnCollisionX3D();

    SnSFBool enabled;  // TRUE
    SnSFNode proxy;
    SnSFTime collideTime;  // eventOut, -1
    SnSFBool isActive;     // eventOut, FALSE
};
