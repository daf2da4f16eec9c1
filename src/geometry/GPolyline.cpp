/*
 * Builds shells of open strips, from bare points or from given runs, and hands listing and drawing
 * to shared line code. Cut pieces are polylines again, so HasOpenRuns holds for them too.
 */
#include "geometry/GPolyline.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(GPolyline, GShell)

GPolyline::GPolyline(int n, Point3<float> const* points)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    if (n < 0 || !points)
        n = 0;
    GShell::SetV(n, points);
    FacesToChange().SetPolygon(n);
    // Makes the next UpdateActions recount the faces and queue a rebuild.
    edit_flags = EditFaces;
    faceCount = 0;
    indexType = D3DPT_LINELIST;
}

GPolyline::GPolyline(int n, Point3<float> const* points, int length, int const* runs)
    : GShell(n, points, length, runs)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

GPolyline::~GPolyline() = default;

int GPolyline::GetFaceList(GFaceList& out, IntArray* faceOf)
{
    // Strips stay open: a run of four positions gives three segments, with none from last to
    // first.
    out.SetPolyline(Faces(), 0, faceOf);
    return out.getLength();
}

GShell* GPolyline::NewSubMeshShell() const
{
    return new GPolyline;
}

int GPolyline::glRender(GglRenderTraversal& t, GglRenderState& state)
{
    // False selects lines; GPoints passes true.
    return RenderLineOrPointShell(t, state, false);
}

void GPolyline::RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals,
                              int colours, int textures)
{
    RenderPolylines(state, faceNormals, vertexNormals, colours, textures);
}
