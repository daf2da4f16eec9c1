#pragma once
// GPoints: a point set. Runs, if any, are ignored when it is drawn.

#include "geometry/GShell.h"

class GPoints : public GShell {
    SN_NODE_DECLARE(GPoints);

public:
    GPoints() : GPoints(0, nullptr) { }
    GPoints(int n, Point3<float> const* points);
    ~GPoints() override;

    // One run [1, i] per vertex.
    int GetFaceList(GFaceList& out, IntArray* faceOf = nullptr) override;

    GShell* NewSubMeshShell() const override;

    // Picking: only by the box, and never in ground detection.
    int Do(GRaySelectTraversal& t) override;

    // Drawing: the points in the face pass (else the vertex pass).
    int glRender(GglRenderTraversal& t, GglRenderState& state) override;
    void RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals, int colours,
                       int textures) override;
};
