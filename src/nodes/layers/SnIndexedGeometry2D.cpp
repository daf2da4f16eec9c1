/*
 * Holds what the flat indexed sets have in common: finding usable points and colours, replacing
 * the index lists by event, and measuring the bounding box. The shell serves as a cache: a change
 * in the coord or color node drops it, and a later traversal that needs it calls BuildShell again.
 * The lookups treat an empty node like a missing one, so builders need no separate test for zero
 * values.
 */
#include "nodes/layers/SnIndexedGeometry2D.h"

#include "nodes/layers/SnCoordinate2D.h"
#include "nodes/shape/SnColor.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnIndexedGeometry2D, SnGeometryNode2D)

void SnIndexedGeometry2D::registerEventsAndNodes(SnFieldRegistration& r)
{
    const TypeId indices = &SnMFInt32::info;
    r.eventIn("set_colorIndex", SN_FIELD_HANDLER(SnIndexedGeometry2D::set_colorIndex), indices,
              SnMFInt32Class);
    r.eventIn("set_coordIndex", SN_FIELD_HANDLER(SnIndexedGeometry2D::set_coordIndex), indices,
              SnMFInt32Class);
    r.field("color", color, SnFieldKindExposedField);
    r.field("coord", coord, SnFieldKindExposedField);
}

int SnIndexedGeometry2D::OnChildChanged(SnNode* child)
{
    // The null test comes first because an unset coord or color is null too and would match a null
    // child.
    if (!child || (child != coord.getValue() && child != color.getValue()))
        return 0;
    SetShell(nullptr);
    // New points can change the extent as well as the look, so the box is refreshed along with the
    // picture.
    setRedrawBBox();
    return 1;
}

void SnIndexedGeometry2D::set_colorIndex(SnField* value)
{
    assignFromEvent(colorIndex, value);
}

void SnIndexedGeometry2D::set_coordIndex(SnField* value)
{
    assignFromEvent(coordIndex, value);
}

SnCoordinate2D* SnIndexedGeometry2D::coordinate(GTraversal& t) const
{
    auto* node = static_cast<SnCoordinate2D*>(propertyNode(coord, &t, {SnCoordinate2D::info}));
    return node && node->point.getNum() > 0 ? node : nullptr;
}

SnColor* SnIndexedGeometry2D::colours(GTraversal& t) const
{
    auto* node = static_cast<SnColor*>(propertyNode(color, &t, {SnColor::info}));
    return node && node->color.getNum() > 0 ? node : nullptr;
}

int SnIndexedGeometry2D::Do(GBBoxTraversal& t)
{
    // BuildShell runs only when no shell is held. If it fails, whatever node coord holds is
    // traversed itself, even one that coordinate() would refuse.
    if (getShell() || BuildShell(t))
        return SnGeometryNode2D::Do(t);
    SnNode* node = coord.getValue();
    return node ? node->Traverse(t) : 0;
}
