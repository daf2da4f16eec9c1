#pragma once
// Occlusion and inclusion zones: groups that draw their children only while the viewer is in a
// region given by a proxy geometry. SnOcclusion draws them only while the viewer stands inside
// its proxy. SnInclusion also draws them while one of its portals (openings given as geometry)
// is in view; drawn with the viewer inside and no portal in view it answers -10, which stops an
// enclosing partition node (nothing beyond it can be seen). Zones entered from inside join the
// player's activeZones list, which deactivates them once they are no longer drawn.

#include <cstdint>

#include "base/math/Point3.h"
#include "nodes/grouping/SnGroup.h"
#include "player/GZoneRole.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"

class GGeometryTraversal;

// What both zone classes share: the proxy, the activity events and the viewer cache.
class SnZone : public SnGroup, public GZoneRole {
    SN_NODE_DECLARE_ABSTRACT(SnZone);

public:
    SnZone();

    using SnGroup::Do;
    // Enters the zone only while it is active.
    int Do(GRaySelectTraversal& t) override;

    bool ZoneActive() const override { return isActive.getValue(); }
    bool TakeRendered() override;
    void LeaveZone(double time) override;

    // Whether p, in the frame of node, lies inside the proxy node: geometry by its shell (built
    // when missing), Transforms in their own frame, groups when some child holds it. outside
    // gives the answer for nodes that tell nothing (a Shape, say); a null node holds p.
    static bool Contains(GTraversal& t, SnNode* node, Point3<float> p, bool otherwise);

    SnSFBool enabled {true};
    SnSFNode proxy;
    SnSFBool isActive;
    SnSFTime enterTime {-1};
    SnSFTime exitTime {-1};

protected:
    // The viewer in the zone's frame, and whether it moved since the last render.
    Point3<float> localViewer(GglRenderTraversal& t, bool& moved) const;
    // Activity changes with their events; entering from inside lists the zone with the player.
    void activate(GglRenderTraversal& t, bool list);
    void deactivate(GglRenderTraversal& t);
    SnNode* resolvedProxy(GTraversal& t);

    Point3<float> lastViewerPosition {-1e35f, 0, 0};  // so that the first render tests
    bool wasRendered = false;
};

class SnOcclusion : public SnZone {
    SN_NODE_DECLARE(SnOcclusion);

public:
    SnOcclusion();

    using SnZone::Do;
    int Do(GglRenderTraversal& t) override;

    // Whether p lies outside the proxy node (a null proxy, or one that tells nothing, holds it).
    bool isOutside(GTraversal& t, SnNode* node, const Point3<float>& p) const;
};

class SnInclusion : public SnZone {
    SN_NODE_DECLARE(SnInclusion);

public:
    SnInclusion();

    using SnZone::Do;
    int Do(GglRenderTraversal& t) override;

    bool isPointInside(GTraversal& t, SnNode* node, const Point3<float>& p) const;
    // Whether some geometry under node lies at least partly inside the view volume.
    static bool isNodeVisible(GGeometryTraversal& t, SnNode* node);

    SnMFNode portals;
    SnSFBool isInside;
};
