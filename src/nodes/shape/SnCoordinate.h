#pragma once
// The per-vertex attribute nodes of positions and normals. Geometry nodes read their arrays,
// often handing them to their shells without a copy, and hear of changes through OnChildChanged.

#include "base/math/BBox3.h"
#include "nodes/shape/SnGeometryAttribute.h"
#include "scenegraph/SnMFVec.h"

class GBBoxTraversal;

class SnCoordinate : public SnGeometryAttribute {
    SN_NODE_DECLARE(SnCoordinate);

public:
    SnCoordinate();

    using SnGeometryAttribute::Do;
    // Adds the box of the points to the traversal's current box element and to its overall box
    // (through the current matrix); answers 0 without points, else 1.
    int Do(GBBoxTraversal& t) override;
    // The box of the points; false with box untouched when there are none.
    bool getBBox(BBox3<float>& box) const { return point.getBBox(box); }
    virtual int getData(int& count, int& dimension, int& stride, const float*& data) const;

    SnMFVec3f point;
};

class SnNormal : public SnGeometryAttribute {
    SN_NODE_DECLARE(SnNormal);

public:
    SnNormal();
    virtual int getData(int& count, int& dimension, int& stride, const float*& data) const;

    SnMFVec3f vector;
};
