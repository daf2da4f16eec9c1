#pragma once
// The bounding-box attribute of bounding-box walks: a group pushes an empty box, its children
// merge their boxes into it, and the group merges the result into its parent's box.

#include <cstdint>

#include "base/math/BBox3.h"
#include "render/GStackableAttribute.h"

class GBBoxStack : public GAttributePool<GBBoxStack, GAttributeKind<GBBoxStack>> {
    RT_DECLARE_TYPE(GBBoxStack);

public:
    void Reset()
    {
        box.SetEmpty();
        count = 0;
        flag = false;
    }

    static GBBoxStack* Current(GTraversal& t);

    BBox3<float> box;
    int32_t count = 0;  // shapes and groups merged into the box
    bool flag = false;  // set by contributors whose shells their builder marked
};
