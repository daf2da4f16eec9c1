/*
 * Holds a named place on the figure and behaves as a Transform once it has children. Both the
 * drawing and the picking overrides test for children first and hand over to SnTransform only when
 * there are some, so an empty site costs neither a level nor a matrix.
 */
#include "nodes/hanim/SnSite.h"

#include "nodes/hanim/SnJoint.h"
#include "nodes/hanim/SnSegment.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnSite, SnTransform)

SnSite::SnSite()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("children", children, SnFieldKindExposedField);
    r.field("name", name, SnFieldKindExposedField);
    r.field("rotation", rotation, SnFieldKindExposedField);
    r.field("scale", scale, SnFieldKindExposedField);
    r.field("scaleOrientation", scaleOrientation, SnFieldKindExposedField);
    r.field("translation", translation, SnFieldKindExposedField);
    registerChildEvents(r);
    addMetadataField(r);
    setStandardNode(false);
}

int SnSite::addChild(SnNode* child)
{
    if (!child)
        return 0;
    if (child->IsA(SnSegment::info) || child->IsA(SnJoint::info) || child->IsA(SnSite::info)) {
        children.append(child);
        children.OnChanged();
        return 1;
    }
    // The metadata handler's answer is passed on as it is, so a node it declines is not appended
    // to children, unlike in SnJoint.
    return SnNodeMetadata::addChild(child);
}

int SnSite::Do(GglRenderTraversal& t)
{
    return children.getNum() > 0 ? SnTransform::Do(t) : 0;
}

int SnSite::Do(GRaySelectTraversal& t)
{
    return children.getNum() > 0 ? SnTransform::Do(t) : 0;
}
