#pragma once
// SnCullGroup: an extension group that culls its subtree by a box it measures itself and keeps,
// and, with lod, stands coarse proxies from level in for the children by the viewer's distance:
// entry i of level is drawn for distances above range[i] and not above range[i+1], scaled from
// the cube -1 .. 1 into the kept box.

#include "base/math/BBox3.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"

class SnCullGroup : public SnGroup {
    SN_NODE_DECLARE(SnCullGroup);

public:
    SnCullGroup();

    using SnGroup::Do;
    // Outside the view (or hidden, with occlusion): -4. Else the children, or the proxy of the
    // distance band (-4 when that band has none). A box wholly inside switches view culling off
    // for what is drawn; the switch is restored after. An empty box draws the children as
    // they are.
    int Do(GglRenderTraversal& t) override;
    // Always the children (never level or the declared box), kept as the box; answers 1.
    int Do(GBBoxTraversal& t) override;
    // Outside the kept box: -4. Else the children (never a proxy), sensors applied in a sensor
    // pick; a load started below measures the box again.
    int Do(GRaySelectTraversal& t) override;
    // Measures the children's box again and keeps it; false when empty.
    bool getBBox(BBox3<float>& box) override;
    int OnChanged() override;  // the kept box is measured again

    // The distance band for distance d: 0 up to range[0], else the first i with d <= range[i],
    // else the count of range.
    static int band(const SnMFFloat& range, float d);

    SnSFBool occlusion;  // FALSE
    SnSFBool lod;        // FALSE
    SnMFNode level;
    SnMFFloat range;
    SnMFString parameter;  // stored, read and written; no traversal reads it

private:
    void ensureBox();
    int renderProxy(GglRenderTraversal& t, SnNode* proxy);

    BBox3<float> cachedBox;
    bool cachedBoxValid = false;
};
