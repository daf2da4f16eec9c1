/*
 * Builds a point shell from a Coordinate node and draws it through the shared render road.
 * BuildShell replaces the shell as a whole, and OnFieldChanged goes past SnLineGeometry straight
 * to SnGeometryNode, so that a replaced property node is not patched in. A change of the colours
 * inside the current node can still be patched through OnColorChanged.
 */
#include "nodes/shape/SnPointSet.h"

#include "geometry/GPoints.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnPointSet, SnGeometryNode)

SnPointSet::SnPointSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("color", color, SnFieldKindExposedField, kVrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, kVrml97Field);
    addMetadataField(r);
    markBuiltIn();
}

int SnPointSet::Do(GglRenderTraversal& t)
{
    RenderRoadOptions options;
    options.points = true;
    options.occlusion = true;
    return RenderRoad(t, options);
}

int SnPointSet::OnFieldChanged(SnField* field)
{
    return SnGeometryNode::OnFieldChanged(field);
}

int SnPointSet::BuildShell(GTraversal& t)
{
    SetShell(nullptr);
    SnCoordinate* points = usableCoord(&t);
    if (!points)
        return 0;
    const int p = points->point.getNum();
    auto* shell = new GPoints(p, points->point.getValues());
    SetShell(shell);
    const Colours colours = usableColor(&t);
    // With 3 points, 5 colours give their first 3, while 2 colours are left out as a whole and
    // without a warning.
    if (colours && colours.count >= p)
        shell->SetVC(p, colours.rgb);
    splitForDrawing(shell, t, false);
    return 1;
}

int SnPointSet::OnColorChanged()
{
    return patchColours(true);
}
