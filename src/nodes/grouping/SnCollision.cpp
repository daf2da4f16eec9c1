/*
 * Sets up the two Collision nodes: each constructor gives the fields their defaults and registers
 * them in its own class's table. The tables differ in order and in field kinds, so the two
 * constructors cannot share one registration routine as they stand.
 */
#include "nodes/grouping/SnCollision.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCollision, SnGroup)
SN_NODE_IMPLEMENT(SnCollisionX3D, SnGroup)

SnCollision::SnCollision() : collide(true), collideTime(-1)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("collide", collide, SnFieldKindExposedField);
    // A plain field, which takes no events once the node exists; the X3D node registers its proxy
    // as exposed.
    r.field("proxy", proxy, SnFieldKindField);
    r.field("collideTime", collideTime, SnFieldKindEventOut);
    registerBBoxFields(r);
    addMetadataField(r);
    setStandardNode(true);
}

SnCollisionX3D::SnCollisionX3D() : enabled(true), collideTime(-1), isActive(false)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r, SnFieldEntry::x3dOnly);
    addMetadataField(r);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("proxy", proxy, SnFieldKindExposedField);
    r.field("collideTime", collideTime, SnFieldKindEventOut);
    r.field("isActive", isActive, SnFieldKindEventOut);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(true);
}
