#pragma once
// SnElevationGrid: the ElevationGrid node: a height field of xDimension by zDimension vertices in
// the local x-z plane, vertex (x, z) at (x * xSpacing, height[x + z * xDimension], z * zSpacing),
// with optional colour, normal and texture-coordinate nodes.

#include "base/math/PointArray.h"
#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class GShell;

class SnElevationGrid : public SnGeometryNode {
    SN_NODE_DECLARE(SnElevationGrid);

public:
    SnElevationGrid();

    using SnGeometryNode::Do;
    // The shell's box, built on demand; without one a fallback box of the grid's extent (100
    // cells on a dimension below 1) and height 1.
    int Do(GBBoxTraversal& t) override;
    // The render road with face culling from solid and ccw.
    int Do(GglRenderTraversal& t) override;
    // Heights and spacings move the shell's vertices in place; the rest goes to the base.
    int OnFieldChanged(SnField* field) override;
    int OnChildChanged(SnNode* child) override;
    // A Color or ColorRGBA goes into color, a Normal into normal, a TextureCoordinate or
    // MultiTextureCoordinate into texCoord (notified, then patched in); metadata to metadata;
    // anything else is refused with 0.
    int addChild(SnNode* child) override;
    bool isSolid() const override { return solid.getValue(); }
    bool getModeCCW() const override { return ccw.getValue(); }

    // Builds the grid when the dimensions are positive and there are enough heights (a zero
    // spacing becomes 1/dimension in its field): a plain shell of shared vertices, or an
    // indexed one for flat shading, per-face colours or crease-angle normals. Answers 0.
    int BuildShell(GTraversal& t) override;
    // One colour per grid vertex for a grid without a colour node; answers how many were made.
    virtual int ComputeVertexColors(GTraversal& t, PointArray& colors);

    // eventIn handler: sets height.
    void set_height(SnField* value);

    SnSFNode color;
    SnSFNode normal;
    SnSFNode texCoord;
    SnMFFloat height;
    SnSFBool ccw {true};
    SnSFBool colorPerVertex {true};
    SnSFFloat creaseAngle;
    SnSFBool normalPerVertex {true};
    SnSFInt32 xDimension;
    SnSFFloat xSpacing;
    SnSFInt32 zDimension;
    SnSFFloat zSpacing;

    // The most vertices a grid may have: its face list of four entries per triangle, two
    // triangles per cell, must stay within a 32-bit length.
    static constexpr int64_t maxGridVertices = int64_t(1) << 28;

private:
    // Whether the dimensions are positive, their product (in 64 bits) is at most
    // maxGridVertices and height covers it.
    bool hasGrid() const;
    // A zero spacing becomes 1/dimension, written into its field.
    void fillZeroSpacings();
    // The grid's vertex positions.
    void gridPoints(PointArray& points) const;
    int OnHeightChanged();
    int OnColorChanged();
    int OnNormalChanged();
    int OnTexCoordChanged();
    // Colours per vertex (by reference) or per cell (each written for both triangles) when the
    // node has enough; answers whether it had.
    bool applyColors(GShell* shell, SnNode* rgb, SnNode* rgba);
    // Normals per vertex (copied) or per cell when the node has enough; answers whether it had.
    bool applyNormals(GShell* shell, SnNode* normals);

    static const PropertyPatch<SnElevationGrid> properties[3];
};
