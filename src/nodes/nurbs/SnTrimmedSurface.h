#pragma once
// SnTrimmedSurface: the TrimmedSurface node: a NurbsSurface cut by trimming contours (Contour2D
// groups of NurbsCurve2D and Polyline2D nodes, or lone NurbsCurve2D nodes) in the surface's
// parameter plane. It checks each curve, hands the base surface's shell and every accepted
// curve to a GTrimmedNurbsShell and draws, bounds and picks through it.

#include <cstdint>

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNode.h"

class GReporter;
class GTrimmedNurbsShell;
class SnNurbsCurve2D;
class SnNurbsSurface;

class SnTrimmedSurface : public SnGeometryNode {
    SN_NODE_DECLARE(SnTrimmedSurface);

public:
    SnTrimmedSurface();

    using SnGeometryNode::Do;
    int Do(GBBoxTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Do(GRaySelectTraversal& t) override;
    int OnFieldChanged(SnField* field) override;
    // A change of the base surface marks the trimmed shell changed.
    int OnChildChanged(SnNode* child) override;
    bool isSolid() const override;
    bool getModeCCW() const override;

    // -1 without a usable base surface, else 0 (with a shell when the base surface is valid).
    int BuildShell(GTraversal& t) override;
    // Whether a trimming curve may be handed to the trimmed shell; reports what is wrong.
    bool Verify(SnNurbsCurve2D* curve, GReporter* reporter);

    // eventIn handlers: add or remove contours (notified; an empty value does nothing).
    void addTrimmingContour(SnField* value);
    void removeTrimmingContour(SnField* value);

    SnMFNode trimmingContour;
    SnSFNode surface;

    int32_t lastDrawFrame = 0, lastDrawTriangles = 0;
    bool drawn = false;

private:
    // The base surface when the field holds a NurbsSurface.
    SnNurbsSurface* baseSurface(GTraversal* t) const;
    GTrimmedNurbsShell* trimmedShell() const;
    bool built = false;
};
