/*
 * Gives an indexed shell the behaviour of GPolyline: runs are listed as segments and drawn as
 * strips by the same helpers, while positions and tuples stay with GShellI.
 */
#include "geometry/GPolylineI.h"

#include "geometry/GPolyline.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(GPolylineI, GShellI)

GPolylineI::GPolylineI()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // A line list takes two indices per segment, so strips are not joined to each other.
    indexType = D3DPT_LINELIST;
}

GPolylineI::~GPolylineI() = default;

int GPolylineI::GetFaceList(GFaceList& out, IntArray* faceOf)
{
    // A run of three entries gives two segments; the answer is the length of the list, not the
    // number of segments.
    out.SetPolyline(Faces(), 0, faceOf);
    return out.getLength();
}

GShell* GPolylineI::NewSubMeshShell() const
{
    return new GPolyline;
}

int GPolylineI::glRender(GglRenderTraversal& t, GglRenderState& state)
{
    return RenderLineOrPointShell(t, state, false);
}

void GPolylineI::RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals,
                               int colours, int textures)
{
    RenderPolylines(state, faceNormals, vertexNormals, colours, textures);
}
