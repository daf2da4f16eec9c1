/*
 * Turns the size field into a flat four-cornered polygon and hands it over as the node's shell.
 */
#include "nodes/layers/SnRectangle.h"

#include "geometry/GShell.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnRectangle, SnGeometryNode)

SnRectangle::SnRectangle()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("size", size, SnFieldKindExposedField);
}

std::vector<Point3<float>> SnRectangle::cornerTexCoords()
{
    constexpr float e = 511.0f / 512.0f;
    return {{0, 0, 0}, {e, 0, 0}, {e, e, 0}, {0, e, 0}};
}

std::vector<Point3<float>> SnRectangle::quad(float w, float h)
{
    return {{-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}};
}

int SnRectangle::BuildShell(GTraversal&)
{
    const Point2d<float>& s = size.getValue();
    // The quad takes half sizes, so the default size of 2 by 2 gives corners from (-1, -1) to (1,
    // 1); both lists run in the same vertex order.
    Ref<GShell> shell(flatPolygon(quad(0.5f * s.x, 0.5f * s.y), cornerTexCoords()));
    SetShell(shell.get());
    return 1;
}
