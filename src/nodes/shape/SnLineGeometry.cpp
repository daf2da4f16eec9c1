#include "nodes/shape/SnLineGeometry.h"

#include "geometry/GShell.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"

int SnLineGeometry::Do(GBBoxTraversal& t)
{
    if (getShell())
        return SnGeometryNode::Do(t);
    SnNode* points = coord.getValue();
    return points ? points->Traverse(t) : 0;
}

int SnLineGeometry::addChild(SnNode* child)
{
    if (child && child->IsA(SnColor::info)) {
        color.set(child, true);
        OnColorChanged();
        return 1;
    }
    if (child && child->IsA(SnCoordinate::info)) {
        coord.set(child, true);
        OnCoordChanged();
        return 1;
    }
    return SnGeometryNode::addChild(child);
}

int SnLineGeometry::OnChildChanged(SnNode* child)
{
    if (!child)
        return 0;
    if (child == color.getValue())
        return OnColorChanged();
    if (child == coord.getValue())
        return OnCoordChanged();
    return 0;
}

SnCoordinate* SnLineGeometry::usableCoord(GTraversal* t) const
{
    auto* node = static_cast<SnCoordinate*>(propertyNode(coord, t, {SnCoordinate::info}));
    return node && node->point.getNum() > 0 ? node : nullptr;
}

SnColor* SnLineGeometry::usableColor(GTraversal* t) const
{
    auto* node = static_cast<SnColor*>(propertyNode(color, t, {SnColor::info}));
    return node && node->color.getNum() > 0 ? node : nullptr;
}

void SnLineGeometry::splitForDrawing(GShell* shell, GTraversal& t, bool faceListTest)
{
    const int limit = t.player ? 2147483647 : GShell::maxSubMeshVertices;
    const int vertices = shell->GetVertexCnt();
    const bool wanted = vertices > limit || (faceListTest && shell->f.getLength() < vertices);
    if (wanted && !shell->subMeshes)
        shell->CreateSubMeshes(GShell::maxSubMeshVertices);
}

int SnLineGeometry::dropShell()
{
    SetShell(nullptr);
    setRedrawBBox();
    return 1;
}

int SnLineGeometry::OnCoordChanged()
{
    GShell* shell = getShell();
    if (!shell)
        return 1;
    SnCoordinate* points = usableCoord(nullptr);
    const int count = points ? points->point.getNum() : 0;
    const int colours = shell->vc.getLength();
    if (partNodes.getNum() > 0 || count == 0 || count < shell->v.getLength() ||
        (colours > 0 && colours < count))
        return dropShell();
    shell->SetVByRef(points->point.getNum(), points->point.getValues());
    shell->UpdateActions();
    setRedrawBBox();
    return 1;
}
