#include "nodes/grouping/SnHUD.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnHUD, SnGroup)

SnHUD::SnHUD()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("align", align, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

bool SnHUD::getMatrix(Matrix& m)
{
    m = cachedMatrix;
    return true;
}

bool SnHUD::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnGroup::computeCopyOnInstance(ctx);
}
