#pragma once
// SnIndexedFaceSet: the IndexedFaceSet node: polygons given as runs of indices into a Coordinate
// node, with optional colours, normals and texture coordinates bound per vertex or per face,
// directly or through index lists of their own. The shell is a plain one over the Coordinate's
// points when every attribute follows the coordinate numbering, else an indexed one whose
// corner tuples merge where equal. Property-node changes patch the shell in place when the new
// arrays still cover it.

#include "geometry/GTopologySource.h"
#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class GShellI;
struct GCreaseNormalJob;

class SnIndexedFaceSet : public SnGeometryNode, public GTopologySource {
    SN_NODE_DECLARE(SnIndexedFaceSet);

public:
    SnIndexedFaceSet();
    ~SnIndexedFaceSet() override;

    using SnGeometryNode::Do;
    // With a shell the base's; without one the Coordinate node's points (0 without one).
    int Do(GBBoxTraversal& t) override;
    // The render road with face culling by solid and ccw; a ColorRGBA makes it translucent.
    int Do(GglRenderTraversal& t) override;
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
    // Without a shell, the crease-normal computation the next build makes, from the fields'
    // nodes as they are; false when it takes none.
    bool CreaseNormalJob(GCreaseNormalJob& job);

    // The tuples and faces of the shell built from the fields as they are, when it took its
    // tuples by crease group; what the shell let go is checked against them.
    bool RemakeTopology(GShell const& shell, GFaceList& faces, Array<GVertexI>* tuples) override;
    void TopologyNotRemade(GShell const& shell) override;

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

    // The shell build, step by step.
    struct Build;
    // Where a corner takes its normal or colour index from.
    enum class Binding : int32_t {
        coordIndex = 0,     // the corner's coordinate index
        indexAtCorner = 1,  // the index list's entry at the corner's position
        indexAtFace = 2,    // the index list's entry at the face number
        faceNumber = 3,     // the face number
    };
    // The property nodes and their value counts; a node without values counts as none.
    // t null: the fields' nodes as they are, no prototype instance expanded.
    void resolveProperties(GTraversal* t, Build& b);
    // Flat, crease or given normals; the normal and colour bindings; plain or indexed shell.
    void chooseBindings(Build& b);
    // Its decisions before the crease normals are computed, and the call that computes them.
    void chooseFirstBindings(Build& b);
    GCreaseNormalJob creaseJob(const Build& b) const;
    // A shell over the coordinate numbering, or one of merged corner tuples; either installed.
    GShell* makeDirectShell(Build& b);
    GShell* makeIndexedShell(Build& b);
    // Whether every corner's tuple is its position with its crease group (colours and texture
    // coordinates by position), each first made by the first corner of its position and group.
    bool tuplesByGroup(const Build& b) const;
    // The tuples and faces of that case, as the shell takes them; answers whether the walk took
    // every entry, each corner its position's tuple in its group.
    bool walkTuplesByGroup(Build& b, Array<GVertexI>& tuples, GFaceList& faces);
    // Whether the fields' nodes, read without the walk, are those the build read.
    bool sameAsPlain(const Build& b);
    // Hands the crease normals to the shell when its faces are the index list's own.
    void adoptCreaseNormals(GShellI& shell, Build& b) const;
    // The index a binding gives the corner at position p of face `face`. A list entry outside
    // the list, negative, or at limit or beyond (when limit is 0 or more) keeps start.
    static int32_t bound(Binding binding, const SnMFInt32& list, int p, int face, int limit,
                         int32_t start);
    void applyNormals(GShell& shell, const Build& b);
    void applyColours(GShell& shell, const Build& b);
    void applyTexCoords(GTraversal& t, GShell& shell, const Build& b);

    static const PropertyPatch<SnIndexedFaceSet> properties[4];
    // Lists the fields made again once did not come back as the shell let them go: shells
    // built later keep theirs.
    bool remakesTopology = true;
};
