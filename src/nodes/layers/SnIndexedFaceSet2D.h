#pragma once
// SnIndexedFaceSet2D: the node "IndexedFaceSet2D": flat polygons through Coordinate2D points,
// given by runs of coordIndex (all points in order when it is empty), with colours per vertex
// or per face and texture coordinates (the bounding square's mapping without any). Faces with
// fewer than 3 corners and indices past the points are skipped with a warning; every face,
// convex or not, is triangulated, and the outline follows the polygon boundaries.

#include "nodes/layers/SnIndexedGeometry2D.h"

class SnIndexedFaceSet2D : public SnIndexedGeometry2D {
    SN_NODE_DECLARE(SnIndexedFaceSet2D);

public:
    SnIndexedFaceSet2D();

    // 1 with a shell built, 0 without a usable coord node.
    int BuildShell(GTraversal& t) override;
    using SnIndexedGeometry2D::Do;
    // As the other flat shapes, but an invisible material draws nothing at all (answer 0).
    int Do(GglRenderTraversal& t) override;

    // coord, color and texCoord patch the shell in place (below); any other field rebuilds it.
    int OnFieldChanged(SnField* field) override;
    // A change inside the node held in coord, color or texCoord patches the shell as its field
    // does; any other child is not the set's concern.
    int OnChildChanged(SnNode* child) override;

    void set_texCoordIndex(SnField* value);

    SnSFNode texCoord;
    SnSFBool convex {true};
    SnMFInt32 texCoordIndex;

private:
    // New points move a convex set's corners in place (and its default texture mapping with
    // them); a concave set, another point count or another kind of node rebuilds the shell.
    int OnCoordChanged();
    // Vertex colours are copied in; face colours, or too few vertex colours for the corners,
    // rebuild the shell (which warns); no Color node removes the colours.
    int OnColorChanged();
    // A TextureCoordinate covering the corners fills unit 0; none empties it; anything else
    // rebuilds the shell.
    int OnTexCoordChanged();

    static const PropertyPatch<SnIndexedFaceSet2D> properties[];
    static const PropertyChangeRules changeRules;
};
