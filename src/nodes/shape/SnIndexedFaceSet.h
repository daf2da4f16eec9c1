#pragma once
// SnIndexedFaceSet: the IndexedFaceSet node: polygons given as runs of indices into a Coordinate
// node, with optional colours, normals and texture coordinates bound per vertex or per face,
// directly or through index lists of their own. The shell is a plain one over the Coordinate's
// points when every attribute follows the coordinate numbering, else an indexed one whose
// corner tuples merge where equal. Property-node changes patch the shell in place when the new
// arrays still cover it.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class SnIndexedFaceSet : public SnGeometryNode {
    SN_NODE_DECLARE(SnIndexedFaceSet);

public:
    SnIndexedFaceSet();

    using SnGeometryNode::Do;
    // With a shell the base's; without one the Coordinate node's points (0 without one).
    int Do(GBBoxTraversal& t) override;
    // A colour, Coordinate, Normal or texture-coordinate node goes into its field (notified,
    // then patched in); metadata to metadata; anything else is refused with 0.
    int addChild(SnNode* child) override;
    bool getBBox(BBox3<float>& box) override;
    int OnFieldChanged(SnField* field) override;
    int OnChildChanged(SnNode* child) override;
    bool isSolid() const override { return solid.getValue(); }
    bool getModeCCW() const override { return ccw.getValue(); }
    // Answers 1 with a shell installed, 0 without usable coordinates or with fewer than 3
    // coordIndex entries.
    int BuildShell(GTraversal& t) override;

    // eventIn handlers: each sets its index field.
    void set_colorIndex(SnField* value);
    void set_coordIndex(SnField* value);
    void set_normalIndex(SnField* value);
    void set_texCoordIndex(SnField* value);

    SnSFNode color;
    SnSFNode coord;
    SnSFNode normal;
    SnSFNode texCoord;
    SnSFBool ccw {true};
    SnMFInt32 colorIndex;
    SnSFBool colorPerVertex {true};
    SnSFBool convex {true};
    SnMFInt32 coordIndex;
    SnSFFloat creaseAngle;
    SnMFInt32 normalIndex;
    SnSFBool normalPerVertex {true};
    SnMFInt32 texCoordIndex;

private:
    // Patch the shell from the changed property node, or drop it when the node no longer
    // covers what the shell reads.
    int OnCoordChanged();
    int OnColorChanged();
    int OnNormalChanged();
    int OnTexCoordChanged();

    static const PropertyChangeRules changeRules;

    static const PropertyPatch<SnIndexedFaceSet> properties[4];
};
