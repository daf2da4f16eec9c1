/*
 * Multiplies the quality value carried by the traversal, runs the ordinary group render below it
 * and then puts the old quality back. The growth of the traversal's triangle and surface counters
 * during that render is kept as the subtree's totals.
 */
#include "nodes/nurbs/SnNurbsGroup.h"

#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnNurbsGroup, SnGroup)

SnNurbsGroup::SnNurbsGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    r.field("tessellationScale", tessellationScale, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
}

int SnNurbsGroup::Do(GglRenderTraversal& t)
{
    const float quality = t.nurbsQuality;
    const int shapes = t.nurbsSurfacesDrawn;
    const int triangles = t.renderState ? t.renderState->triangles : 0;
    const float scale = tessellationScale.getValue();
    // A scale of 0 or below leaves the quality as it arrived.
    if (scale > 0) {
        t.nurbsQuality *= scale;
        t.nurbsTessellationScale = scale;
    }
    const int answer = SnGroup::Do(t);
    t.nurbsQuality = quality;
    lastTriangles = (t.renderState ? t.renderState->triangles : 0) - triangles;
    lastShapes = t.nurbsSurfacesDrawn - shapes;
    return answer;
}
