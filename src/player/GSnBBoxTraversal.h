#pragma once
// GSnBBoxTraversal: the bounding-box walk over scene nodes, with the URL scope of Inlines. Two
// measurements: the full one enters every Switch choice and every group's children (what a
// node could show), the cached one answers the boxes groups declare and only the chosen Switch
// child (what a node shows now, as cheaply as its fields allow).

#include "base/math/BBox3.h"
#include "render/GBBoxTraversal.h"

class SnMFNode;
class SnNode;

class GSnBBoxTraversal : public GBBoxTraversal {
    RT_DECLARE_TYPE(GSnBBoxTraversal);

public:
    // The anchor and inline elements, then the bounding-box attributes.
    void InitializeAttributes() override;

    // The node's world box, every choice and every child measured; false when empty.
    static bool Measure(SnNode* node, BBox3<float>& box);
    // The node's box from declared boxes where given and the chosen Switch child only.
    static bool MeasureCached(SnNode* node, BBox3<float>& box);
    // The union of the boxes of a list's nodes, measured as Measure does.
    static bool Measure(const SnMFNode& nodes, BBox3<float>& box);
};
