#include "nodes/shape/SnTriangleSet.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTriangleSet, SnGeometryNode)
SN_NODE_IMPLEMENT(SnTriangleStripSet, SnGeometryNode)
SN_NODE_IMPLEMENT(SnTriangleFanSet, SnGeometryNode)

SnTriangleSet::SnTriangleSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r, nullptr, nullptr);
}

SnTriangleStripSet::SnTriangleStripSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r, "stripCount", &stripCount);
}

SnTriangleFanSet::SnTriangleFanSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r, "fanCount", &fanCount);
}
