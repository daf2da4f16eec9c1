#include "nodes/grouping/SnBillboard.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBillboard, SnGroup)

SnBillboard::SnBillboard() : axisOfRotation(0, 1, 0)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("axisOfRotation", axisOfRotation, SnFieldKindExposedField);
    registerBBoxFields(r);
    addMetadataField(r);
    setStandardNode(true);
}

bool SnBillboard::getMatrix(Matrix& m)
{
    m = cachedMatrix;
    return true;
}

bool SnBillboard::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnGroup::computeCopyOnInstance(ctx);
}
