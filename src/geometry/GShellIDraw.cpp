// Drawing indexed shells: every corner's attributes are fetched through its
// tuple, so faces, edges and vertices are sent corner by corner.

#include "geometry/GShellI.h"

#include "geometry/ShellDrawing.h"
#include "render/GRenderStateScope.h"
#include "render/GglRenderState.h"

#include <algorithm>

using ShellDrawing::CornerSender;

// Copies tuple i into corner; an index outside the tuple list answers false and leaves corner as
// it was, so callers must test the result before using it.
bool GShellI::CornerOf(int i, GVertexI& corner) const
{
    Array<GVertexI> const& vi = Tuples();
    if (i < 0 || i >= vi.getLength())
        return false;
    corner = vi[i];
    return true;
}

namespace {

// Vertex colours of an indexed shell: RGB first, else RGBA; answers whether any.
bool TupleColors(GShellI const& s, CornerSender& sender)
{
    if (s.vc.getLength())
        sender.colors = &s.vc;
    else if (s.vcrgba.getLength())
        sender.rgba = &s.vcrgba;
    return sender.colors || sender.rgba;
}

// Colours reach OpenGL per vertex only with smooth shading.
void Gouraud(GRenderStateScope& restore)
{
    restore.Set(GRV_SHADEMODE, GSHADE_GOURAUD);
}

}  // namespace

void GShellI::RenderGlEdges(GglRenderState& state, int normals, int colours, int textures)
{
    CornerSender sender(state);
    sender.positions = &v;
    // Set only for clockwise fronts under one-sided lighting; with two-sided lighting the flag
    // stays off whatever the winding.
    sender.negate = state.frontClockwise && !state.twoSidedLighting;
    RestoreVertexNormals();
    if (normals && vn.getLength())
        sender.normals = &vn;
    bool vertexColors = colours && TupleColors(*this, sender);
    // At least one and at most numTexUnits units are fed: with 0 in use and 2 on the shell this
    // gives 1, with 4 in use it gives 2.
    if (textures && vp[0].getLength())
        SetTextureSources(sender, std::min(int(numTexUnits), std::max(1, int(state.texUnitsInUse))),
                          false);
    // Face colours need a walk by faces, so the faces themselves are drawn as outlines; fill mode
    // is set again before returning, or later faces would come out as lines too.
    if (!vertexColors && fc.getLength()) {
        state.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        RenderGlFaces(state, 0, normals, 1, textures);
        state.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        return;
    }
    if (!(flags & EdgeListFlag))
        ComputeEdgeList(false);
    if (edgeCount == 0 || !edgeList)
        return;
    GRenderStateScope restore(&state);
    if (vertexColors)
        Gouraud(restore);
    DrawLinePairs(sender, edgeList.get(), edgeCount);
}

void GShellI::RenderGlVertices(GglRenderState& state, int normals, int colours)
{
    CornerSender sender(state);
    sender.positions = &v;
    sender.negate = state.frontClockwise && !state.twoSidedLighting;
    RestoreVertexNormals();
    if (normals && vn.getLength())
        sender.normals = &vn;
    bool vertexColors = colours && TupleColors(*this, sender);
    GRenderStateScope restore(&state);
    if (vertexColors)
        Gouraud(restore);
    // Declared after restore and so destroyed before it: the point blocks are finished with while
    // the shade mode set above still holds.
    ShellDrawing::Blocks points(state, GL_POINTS);
    GVertexI corner;
    for (int i = 0; i < TupleCount(); ++i)
        if (CornerOf(i, corner)) {
            sender.Send(corner);
            points.Item();
        }
}
