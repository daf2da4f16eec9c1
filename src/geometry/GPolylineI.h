#pragma once
// GPolylineI: an indexed shell whose runs are polylines.

#include "geometry/GShellI.h"

class GPolylineI : public GShellI {
    SN_NODE_DECLARE(GPolylineI);

public:
    GPolylineI();
    ~GPolylineI() override;

    // The two-index segments of the runs.
    int GetFaceList(GFaceList& out, IntArray* faceOf = nullptr) override;

    // Drawing: the runs as line strips through the tuples.
    int glRender(GglRenderTraversal& t, GglRenderState& state) override;
    void RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals, int colours,
                       int textures) override;

    // Picking: segments passed within a small distance of the ray (boxes without exact picking;
    // nothing in ground detection and collision).
    int Do(GRaySelectTraversal& t) override;
    bool HasOpenRuns() const override { return true; }
    // Pieces of a cut polyline are plain polylines.
    GShell* NewSubMeshShell() const override;
};
