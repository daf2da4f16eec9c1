#pragma once
// SnBoundedObject: the declared bounding box that grouping nodes and Shape carry. A plain mix-in
// without a type record; its node registers the two fields in its own table order.

#include "base/math/BBox3.h"
#include "scenegraph/SnSFVec.h"

class SnBoundedObject {
public:
    SnBoundedObject();

    // The declared box (centre +- half size) and true; an empty box and false when none is
    // declared, that is when the x component of bboxSize is negative.
    bool getBBox(BBox3<float>& box) const;
    // Declares box; an empty box withdraws the declaration and leaves bboxCenter alone. The
    // fields changed are marked set and notified.
    void setBBox(const BBox3<float>& box);

    SnSFVec3f bboxCenter;  // 0 0 0
    SnSFVec3f bboxSize;    // -1 -1 -1: no box declared
};
