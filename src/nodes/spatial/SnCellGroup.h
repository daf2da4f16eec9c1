#pragma once
// Cells and portals: portal culling for indoor worlds. An SnCellGroup finds the cell that holds
// the viewer by drawing its children in a collecting pass in which the first cell reached answers
// -10 (so the children are arranged to reach the viewer's cell first: a BSP tree of cells drawn
// near side first, or Inclusion zones over the cell volumes). From there it follows the portals
// in view, narrowing the view volume to what each opening shows, and then draws only the cells
// reached, each culled against the volume it was reached under. activeCells lists them.

#include <cstdint>
#include <vector>

#include "base/math/Plane3.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"

class SnCellGroup : public SnGroup {
    SN_NODE_DECLARE(SnCellGroup);

public:
    // Portal chains are followed at most this deep, whatever range asks for.
    static constexpr int kMaxPortalDepth = 256;

    SnCellGroup();

    using SnGroup::Do;
    int Do(GglRenderTraversal& t) override;
    // The portal depth limit for a LOD scale: range itself when 0 or more, else -range x scale;
    // capped to 0 .. kMaxPortalDepth.
    int depthLimit(float lodScale) const;

    SnSFInt32 range {-50};
    SnMFNode cells;
    SnMFNode activeCells;  // eventOut
};

class SnCell : public SnGroup {
    SN_NODE_DECLARE(SnCell);

public:
    SnCell();

    using SnGroup::Do;
    // Collecting pass: joins the active cells, keeps the view volume it was reached under,
    // follows its portals and answers -10. Otherwise draws its children culled by that volume.
    int Do(GglRenderTraversal& t) override;

    SnSFInt32 content;  // stored and routed; drawing does not use it
    SnMFNode portals;

    std::vector<Plane3<float>> viewPlanes;  // in the cell group's frame
    bool visited = false;
};

class SnPortal : public SnNode {
    SN_NODE_DECLARE(SnPortal);

public:
    SnPortal();

    using SnNode::Do;
    // Collecting pass: when the opening is in view, collects the target cell under the view
    // volume narrowed to the opening; answers 1 then, else 0.
    int Do(GglRenderTraversal& t) override;
    // The plane of the polygon (Newell's method; z = 0 for fewer than three points), once.
    void Update(bool compute);

    SnSFBool enabled {true};
    SnSFBool ccw {true};
    SnSFNode coord;
    SnSFNode cell;

    Plane3<float> plane;
    bool planeValid = false;

private:
    bool warnedSelf = false;
};
