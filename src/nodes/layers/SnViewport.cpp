/*
 * Registers the viewport node and turns its clipBoundary fractions into a whole-numbered rectangle
 * within the one given.
 */
#include "nodes/layers/SnViewport.h"

#include <algorithm>

#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnViewportNode, SnGroup)
SN_NODE_IMPLEMENT(SnViewport, SnViewportNode)

SnViewport::SnViewport()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("clipBoundary", clipBoundary, SnFieldKindExposedField, SnFieldEntry::x3dOnly);
    registerChildrenField(r);
    registerChildEvents(r);
    clipBoundary.set("[0 1 0 1]");
    setStandardNode(true);
}

GRectInt SnViewport::ClipRect(const GRectInt& p) const
{
    if (clipBoundary.getNum() < 4)
        return p;
    const float left = std::clamp(clipBoundary[0], 0.0f, 1.0f);
    const float right = std::clamp(clipBoundary[1], 0.0f, 1.0f);
    const float bottom = std::clamp(clipBoundary[2], 0.0f, 1.0f);
    const float top = std::clamp(clipBoundary[3], 0.0f, 1.0f);
    // The negated tests also catch NaN, which clamp lets through.
    if (!(left < right) || !(bottom < top))
        return p;
    // Both edges are cut to integers before the width is taken, so viewports that share a fraction
    // share an edge. A parent at x 100 and 800 wide, clipped from 0.25 to 0.75, gives x0 300, x1
    // 700 and a width of 400.
    const int x0 = p.x + int(float(p.width) * left), x1 = p.x + int(float(p.width) * right);
    const int y0 = p.y + int(float(p.height) * bottom), y1 = p.y + int(float(p.height) * top);
    return GRectInt(x0, y0, x1 - x0, y1 - y0);
}
