/*
 * Wraps ordinary group rendering in a flag on the shared traversal, cleared afterwards so that
 * later siblings do not render as static, and measures its box from the children alone.
 */
#include "nodes/grouping/SnStaticGroup.h"

#include "render/GBBoxTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnStaticGroup, SnGroup)

SnStaticGroup::SnStaticGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildrenField(r);
    registerChildEvents(r);
    registerBBoxFields(r);
    addMetadataField(r);
    setStandardNode(false);
}

int SnStaticGroup::Do(GglRenderTraversal& t)
{
    t.staticFlag = 1;
    const int result = SnGroup::Do(t);
    t.staticFlag = 0;
    return result;
}

int SnStaticGroup::Do(GBBoxTraversal& t)
{
    collectChildrenBox(t);
    return 1;
}
