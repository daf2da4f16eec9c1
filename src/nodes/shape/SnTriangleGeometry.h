#pragma once
// SnTriangleGeometry: what the six triangle-set nodes share: their property-node fields and
// switches. SnIndexedTriangleGeometry adds the index list of the indexed three. Neither is a node
// type of its own: the type records name SnGeometryNode as the base.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class SnFieldRegistration;

class SnTriangleGeometry : public SnGeometryNode {
public:
    bool isSolid() const override { return solid.getValue(); }
    bool getModeCCW() const override { return ccw.getValue(); }

    SnSFNode color;
    SnSFNode coord;
    SnSFNode normal;
    SnSFNode texCoord;
    SnSFBool ccw{true};
    SnSFBool colorPerVertex{true};
    SnSFBool normalPerVertex{true};

protected:
    // The table of TriangleSet; a strip or fan set passes its count field, entered after solid.
    void registerFields(SnFieldRegistration& r, const char* countName, SnMFInt32* count);
};

class SnIndexedTriangleGeometry : public SnTriangleGeometry {
public:
    // eventIn handler: sets index.
    void set_index(SnField* value);

    SnSFNode fogCoord;                     // kept and written; takes no part in building
    SnMFInt32 index;

protected:
    // The table the three indexed classes share.
    void registerFields(SnFieldRegistration& r);
};
