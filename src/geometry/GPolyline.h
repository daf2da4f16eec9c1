#pragma once
// GPolyline: a shell whose runs are open line strips. A non-negative run
// starts a polyline; a hole run continues the one before as a separate strip.
// Without runs the positions form one polyline.

#include "geometry/GShell.h"

class GPolyline : public GShell {
    SN_NODE_DECLARE(GPolyline);

public:
    GPolyline() : GPolyline(0, nullptr) { }
    // One polyline through the n points.
    GPolyline(int n, Point3<float> const* points);
    // Positions and polyline runs.
    GPolyline(int n, Point3<float> const* points, int length, int const* runs);
    ~GPolyline() override;

    // The two-index segments of the runs.
    int GetFaceList(GFaceList& out, IntArray* faceOf = nullptr) override;

    // Drawing: the runs as line strips in the face pass (else the edge pass).
    int glRender(GglRenderTraversal& t, GglRenderState& state) override;
    void RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals, int colours,
                       int textures) override;

    // Picking: segments passed within a small distance of the ray (boxes without exact picking;
    // nothing in ground detection and collision).
    int Do(GRaySelectTraversal& t) override;
    bool HasOpenRuns() const override { return true; }
    GShell* NewSubMeshShell() const override;
};
