#pragma once
// SnIndexedGeometry2D: what the flat point, line and face sets share: a Coordinate2D, an
// optional Color, their index lists and the events that replace those lists. Each class
// registers the fields it lists.

#include "nodes/layers/SnGeometryNode2D.h"
#include "scenegraph/SnMFNumber.h"

class SnColor;
class SnCoordinate2D;
class SnFieldRegistration;

class SnIndexedGeometry2D : public SnGeometryNode2D {
    SN_NODE_DECLARE_ABSTRACT(SnIndexedGeometry2D);

public:
    using SnGeometryNode2D::Do;
    // With a shell its box; without one the coord node's points; 0 without either.
    int Do(GBBoxTraversal& t) override;

    // A change inside the node held in coord or color builds the shell again, which holds
    // copies of their values; any other child is not the set's concern.
    int OnChildChanged(SnNode* child) override;

    void set_colorIndex(SnField* value);
    void set_coordIndex(SnField* value);

    SnSFNode color;
    SnSFNode coord;
    SnMFInt32 colorIndex;
    SnSFBool colorPerVertex {true};
    SnMFInt32 coordIndex;

protected:
    SnIndexedGeometry2D() = default;
    // The two eventIns, then color and coord.
    void registerEventsAndNodes(SnFieldRegistration& r);
    // coord when it yields a Coordinate2D with points; color when it yields a Color with colours.
    SnCoordinate2D* coordinate(GTraversal& t) const;
    SnColor* colours(GTraversal& t) const;
};
