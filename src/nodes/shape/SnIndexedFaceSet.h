#pragma once
// SnIndexedFaceSet: the IndexedFaceSet node: polygons given as runs of indices into a Coordinate
// node, with optional colours, normals and texture coordinates bound per vertex or per face,
// directly or through index lists of their own. The index eventIns assign their fields, and any
// change of an index list drops the cached shell.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class SnIndexedFaceSet : public SnGeometryNode {
    SN_NODE_DECLARE(SnIndexedFaceSet);

public:
    SnIndexedFaceSet();

    bool isSolid() const override { return solid.getValue(); }
    bool getModeCCW() const override { return ccw.getValue(); }

    // eventIn handlers: each sets its index field.
    void set_colorIndex(SnField* value);
    void set_coordIndex(SnField* value);
    void set_normalIndex(SnField* value);
    void set_texCoordIndex(SnField* value);

    SnSFNode color;
    SnSFNode coord;
    SnSFNode normal;
    SnSFNode texCoord;
    SnSFBool ccw{true};
    SnMFInt32 colorIndex;
    SnSFBool colorPerVertex{true};
    SnSFBool convex{true};
    SnMFInt32 coordIndex;
    SnSFFloat creaseAngle;
    SnMFInt32 normalIndex;
    SnSFBool normalPerVertex{true};
    SnMFInt32 texCoordIndex;
};
