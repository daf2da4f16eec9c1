#pragma once
// GBBoxTraversal: a geometry traversal that collects bounding boxes: groups push box elements,
// shapes merge their boxes into them and into the world box.

#include "base/math/BBox3.h"
#include "render/GGeometryTraversal.h"

class GBBoxTraversal : public GGeometryTraversal {
    RT_DECLARE_TYPE(GBBoxTraversal);

public:
    int Do(GNode* node) override;  // dispatches to the node's Do(GBBoxTraversal&)
    void InitializeAttributes() override;

    BBox3<float> worldBox;          // union of everything measured, in world coordinates
    bool useDeclaredBoxes = false;  // groups answer their bboxCenter/bboxSize instead
};
