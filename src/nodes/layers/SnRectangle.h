#pragma once
// SnRectangle: the node "Rectangle": a flat rectangle of the given size centred at the origin,
// its texture mapped corner to corner.

#include "nodes/layers/SnGeometryNode2D.h"
#include "scenegraph/SnSFVec.h"

class SnRectangle : public SnGeometryNode2D {
    SN_NODE_DECLARE(SnRectangle);

public:
    SnRectangle();

    int BuildShell(GTraversal& t) override;  // always 1

    SnSFVec2f size {2, 2};

    // The quad's texture coordinates in vertex order; 511/512 keeps the far edge off the wrap.
    static std::vector<Point3<float>> cornerTexCoords();
    // The quad of half sizes w and h, counter-clockwise from the lower left.
    static std::vector<Point3<float>> quad(float w, float h);
};
