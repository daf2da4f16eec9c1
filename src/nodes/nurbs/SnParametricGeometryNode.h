#pragma once
// SnParametricGeometryNode: the base of the NURBS geometry nodes (surfaces and the curve).
// SnNurbsSurfaceGeometryNode: the base of the two surface nodes, NurbsSurface (control points
// inline, single precision) and NurbsPatchSurface (control points in a Coordinate node, double
// precision). It verifies the fields once per change, builds one GNurbsShell and pushes later
// changes of control points, weights and tessellation into that shell instead of building anew.

#include <cstdint>
#include <vector>

#include "nodes/shape/SnGeometryNode.h"

class GNurbsShell;
class GReporter;

class SnParametricGeometryNode : public SnGeometryNode {
    SN_NODE_DECLARE_ABSTRACT(SnParametricGeometryNode);

public:
    SnParametricGeometryNode();
};

class SnNurbsSurfaceGeometryNode : public SnParametricGeometryNode {
    SN_NODE_DECLARE_ABSTRACT(SnNurbsSurfaceGeometryNode);

public:
    SnNurbsSurfaceGeometryNode();

    using SnGeometryNode::Do;
    // The shell's box, else the box of the control points; never tessellates.
    int Do(GBBoxTraversal& t) override;
    // The render road with the traversal's tessellation quality handed to the shell; -1 while
    // the fields are invalid.
    int Do(GglRenderTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;
    // Control points, weights and tessellation reach a built shell as pending changes; any
    // other field (solid and ccw aside) drops it.
    int OnFieldChanged(SnField* field) override;
    bool isSolid() const override { return solid.getValue(); }
    bool getModeCCW() const override { return ccw.getValue(); }

    // Verifies (once per change) and builds the shell: 1 when built, 0 when invalid.
    int BuildShell(GTraversal& t) override;
    // The shell, built when missing and with the pending changes pushed; null when invalid.
    GNurbsShell* getNurbsShell(GTraversal& t);
    // Checks the fields and reports what is wrong; answers whether the surface may be built.
    bool Verify(GReporter* reporter);

    // Whether the last verification found the fields invalid.
    bool isInvalid() const { return verified && invalid; }
    // Triangles the last draw added to the render state, and its frame.
    int32_t lastDrawFrame = 0, lastDrawTriangles = 0;
    bool drawn = false;

    SnSFInt32 uDimension, vDimension;
    SnSFNode texCoord;
    SnSFInt32 uOrder {3}, vOrder {3};
    SnSFInt32 uTessellation, vTessellation;
    SnSFBool ccw {true};

    // The most control points a surface may have.
    static constexpr int64_t maxControlPoints = int64_t(1) << 24;

protected:
    // What the two node types differ in.
    virtual const char* typeLabel() const = 0;
    // The control points (null with count 0 when there are none).
    virtual const Point3<float>* controlPoints(int& count) const = 0;
    virtual void getWeights(std::vector<float>& weights) const = 0;
    // The knots of direction 0 (u) or 1 (v).
    virtual void getKnots(int direction, std::vector<float>& knots) const = 0;
    // The fields that hold points, weights and knots.
    virtual bool isPointField(const SnField* field) const = 0;
    virtual bool isWeightField(const SnField* field) const = 0;

private:
    // Pushes the pending changes into the shell, or drops the shell when the new values no
    // longer fit it.
    void pushPending();
    int64_t gridSize() const;

    enum Pending : uint32_t { pendingPoints = 1, pendingWeights = 2, pendingTessellation = 4 };
    uint32_t pending = 0;
    bool verified = false, invalid = false;
    // Whether each direction uses its own knots (else the default vector).
    bool ownKnots[2] = {false, false};
};
