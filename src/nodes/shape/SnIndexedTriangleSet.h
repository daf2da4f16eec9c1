#pragma once
// The three triangle sets whose triangles come from an index list into the coordinates:
// IndexedTriangleSet (consecutive triples), IndexedTriangleStripSet and IndexedTriangleFanSet
// (strips and fans separated by negative values). All three have the same table.

#include "nodes/shape/SnTriangleGeometry.h"

class SnIndexedTriangleSet : public SnIndexedTriangleGeometry {
    SN_NODE_DECLARE(SnIndexedTriangleSet);

public:
    SnIndexedTriangleSet();
};

class SnIndexedTriangleStripSet : public SnIndexedTriangleGeometry {
    SN_NODE_DECLARE(SnIndexedTriangleStripSet);

public:
    SnIndexedTriangleStripSet();
};

class SnIndexedTriangleFanSet : public SnIndexedTriangleGeometry {
    SN_NODE_DECLARE(SnIndexedTriangleFanSet);

public:
    SnIndexedTriangleFanSet();
};
