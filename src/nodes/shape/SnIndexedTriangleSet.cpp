#include "nodes/shape/SnIndexedTriangleSet.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedTriangleSet, SnGeometryNode)
SN_NODE_IMPLEMENT(SnIndexedTriangleStripSet, SnGeometryNode)
SN_NODE_IMPLEMENT(SnIndexedTriangleFanSet, SnGeometryNode)

#define SN_INDEXED_TRIANGLE_CONSTRUCTOR(Class)                                                     \
    Class::Class()                                                                                 \
    {                                                                                              \
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);                        \
        registerFields(r);                                                                         \
    }

SN_INDEXED_TRIANGLE_CONSTRUCTOR(SnIndexedTriangleSet)
SN_INDEXED_TRIANGLE_CONSTRUCTOR(SnIndexedTriangleStripSet)
SN_INDEXED_TRIANGLE_CONSTRUCTOR(SnIndexedTriangleFanSet)
