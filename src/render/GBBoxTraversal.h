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
    // Sets the walk up to measure what a node could show, for browser (may be null): every
    // Switch choice, ordinary children only, declared boxes not used, no culling, the URL scope
    // of scene walks. With cameras, the browser's cameras too, so that nodes facing the viewer
    // are measured as seen.
    void PrepareMeasure(IBrowserContext* browser, bool cameras);

    BBox3<float> worldBox;          // union of everything measured, in world coordinates
    bool useDeclaredBoxes = false;  // groups answer their bboxCenter/bboxSize instead
};
