/*
 * Makes shells of loose vertices and sends them down the drawing path GPolyline also uses, with
 * the last argument telling points from lines. The face list is made up on request from the
 * position count alone, whatever runs the shell holds.
 */
#include "geometry/GPoints.h"

#include "render/GRenderStateScope.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(GPoints, GShell)

GPoints::GPoints(int n, Point3<float> const* points)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // A negative count or a null array gives an empty point set.
    if (n < 0 || !points)
        n = 0;
    GShell::SetV(n, points);
    indexType = D3DPT_POINTLIST;
}

GPoints::~GPoints() = default;

int GPoints::GetFaceList(GFaceList& out, IntArray* faceOf)
{
    int n = v.getLength();
    if (faceOf) {
        faceOf->Resize(n);
        // A point belongs to no face, so each entry maps to -1.
        for (int i = 0; i < n; ++i)
            (*faceOf)[i] = -1;
    }
    // Two entries per point: three points give 1 0 1 1 1 2, and the answer is 6.
    out.Resize(2 * n);
    for (int i = 0; i < n; ++i) {
        out[2 * i] = 1;
        out[2 * i + 1] = i;
    }
    return out.getLength();
}

GShell* GPoints::NewSubMeshShell() const
{
    return new GPoints;
}

int GPoints::glRender(GglRenderTraversal& t, GglRenderState& state)
{
    return RenderLineOrPointShell(t, state, true);
}

void GPoints::RenderGlFaces(GglRenderState& state, int, int vertexNormals, int colours, int)
{
    GRenderStateScope restore(&state);
    // Colours asked for without any in vc count as none, so the shade mode is not set.
    colours = colours && vc.getLength();
    if (colours)
        restore.Set(GRV_SHADEMODE, GSHADE_GOURAUD);
    RenderGlVertices(state, vertexNormals, colours);
}
