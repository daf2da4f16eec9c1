/*
 * Registers three 2D vector fields and hands two of them out as a matrix. Nothing is cached: a
 * change asks for a redraw, and getMatrix reads the fields at each call.
 */
#include "nodes/texture/SnBumpTransform.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBumpTransform, SnNode)

SnBumpTransform::SnBumpTransform()
{
    // With these defaults getMatrix yields 1, 0, 0, 1, the identity.
    s.editValue() = Point2d<float>(1, 0);
    t.editValue() = Point2d<float>(0, 1);
    l.editValue() = Point2d<float>(0, 1);
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("s", s, SnFieldKindExposedField);
    registration.field("t", t, SnFieldKindExposedField);
    registration.field("l", l, SnFieldKindExposedField);
    clearFlags(interfaceFixed);
}

int SnBumpTransform::OnChanged()
{
    setRedraw();
    return SnNode::OnChanged();
}

void SnBumpTransform::getMatrix(float out[4]) const
{
    out[0] = s.getValue().x;
    out[1] = s.getValue().y;
    out[2] = t.getValue().x;
    out[3] = t.getValue().y;
}
