// Drawing shells through the OpenGL render state: the passes of a render
// mode, and for each the way of feeding OpenGL (strips, vertex arrays with
// an index list, or immediate mode).

#include "geometry/GShell.h"

#include "geometry/GSubMesh.h"
#include "geometry/GTexCoordGen.h"
#include "geometry/ShellDrawing.h"
#include "render/GMatrixStack.h"
#include "render/GRenderStateScope.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

#include <algorithm>
#include <iterator>
#include <vector>

using ShellDrawing::Blocks;
using ShellDrawing::CornerSender;

typedef Point3<float> P3;

// The primitive list: an opening code, then its vertices; kPrimitivesEnd ends the list.
constexpr int kPrimitivesEnd = -1;
// After this code come two plain vertex indices and then pairs of face index and vertex index, so
// that every triangle of the strip can name its face. The other codes are followed by plain vertex
// indices.
constexpr int kTriangleStripOpens = -12;

// One index serves for position, normal, colour and texture coordinates alike here, hence the same
// value four times. An index outside the positions gives false and leaves corner as it was; the
// drawing loops then skip that vertex.
bool GShell::CornerOf(int i, GVertexI& corner) const
{
    if (i < 0 || i >= v.getLength())
        return false;
    corner = GVertexI {i, i, i, i};
    return true;
}

// Joins the answers of all units into one set of bits. That set decides whether generation runs
// again next frame, and Do passes it on to the draw and to TexGenOff.
int GShell::RunTexGen(GglRenderTraversal& t)
{
    int answer = 0;
    auto const& generators = texGen;  // read only: no block for units never given one
    for (int unit = 0; unit < GShellMaxTexUnits; ++unit)
        if (generators[unit])
            answer |= generators[unit]->Apply(t, this, unsigned(unit));
    // Static software results are kept; device and view-dependent ones run every frame.
    if (!(answer & (GTexCoordGen::hardware | GTexCoordGen::viewDependent)))
        action_flags &= ~ActionTexGen;
    return answer;
}

// Takes the joined answer of RunTexGen, so one unit that generated on the device is enough to have
// ApplyOff called for all units that have a generator. With an answer of 0 nothing is undone.
void GShell::TexGenOff(GglRenderTraversal& t, int answer)
{
    if (!(answer & GTexCoordGen::hardware))
        return;
    auto const& generators = texGen;
    for (int unit = 0; unit < GShellMaxTexUnits; ++unit)
        if (generators[unit])
            generators[unit]->ApplyOff(t, unsigned(unit));
}

// Texture coordinates are made or generated first, then the shell is updated and drawn, and device
// generation is switched off last, because the draw still depends on it. Pieces do not come
// through here: DrawThrough calls itself for them, so the generators run once for the whole shell.
int GShell::Do(GglRenderTraversal& t)
{
    GglRenderState* state = t.renderState;
    // Default coordinates are made only once some texture unit is on, so an untextured draw does
    // not pay for them.
    if ((flags & DefaultTexCoordsFlag) && state &&
        std::any_of(std::begin(state->texturing), std::end(state->texturing),
                    [](bool on) { return on; }))
        MakeDefaultTexCoords();
    int generated = 0;
    if ((flags & TexGenFlag) && (action_flags & ActionTexGen))
        generated = RunTexGen(t);
    Update();
    // Stored before the draw because glRender reads it to decide whether normals must be sent. It
    // is written as 0 too when no generator ran, so the result of the shell drawn before does not
    // linger.
    if (state)
        state->texGenResult = generated;
    const int answer = DrawThrough(t, state);
    TexGenOff(t, generated);
    return answer;
}

// A shell with pieces draws nothing of its own: it brings the pieces up to date and calls this
// method on each piece's shell. A shell without pieces goes on to glRender.
int GShell::DrawThrough(GglRenderTraversal& t, GglRenderState* state)
{
    if (subMeshes) {
        if (action_flags & ActionRebuild) {
            // A rebuild makes the pieces anew from the current data, so a pending refresh of their
            // vertices is dropped along with it.
            CreateSubMeshes(maxSubMeshVertices);
            action_flags &= ~(ActionRebuild | ActionRefresh | ActionRefreshMore);
        } else if (action_flags & (ActionRefresh | ActionRefreshMore)) {
            action_flags &= ~(ActionRefresh | ActionRefreshMore);
            UpdateSubMeshVertices(0);
        }
        edit_flags = 0;
        // A reader between frames took a piece's normals back as floats: drawn, they pack again.
        RepackPieceNormals();
        // The answer is that of the last piece drawn, and stays GDO_NOTHING when no piece has a
        // shell.
        int result = GDO_NOTHING;
        // The pieces have no generators: they are drawn under this shell's generation and
        // keep its result in the render state.
        for (GSubMesh* piece = subMeshes.get(); piece; piece = piece->next.get())
            if (GShell* s = piece->shell.get()) {
                // Pieces are not drawn through Do, which would have updated them, so it is done
                // here before the draw.
                s->Update();
                result = s->DrawThrough(t, state);
            }
        // The pieces hold what is drawn: the shell's own lists wait packed for other readers,
        // deflated between frames rather than in the frame that first shows the shell. Packed at
        // once, the plain lists give their room to the next shell the frame builds.
        PackTopology(Fold::Later);
        RelocatePieceArrays();
        return result;
    }
    edit_flags = 0;
    if (!state || state->GetDeviceType() != 2)
        return GDO_NOTHING;
    const int result = glRender(t, *state);
    HoldFlatNormals();
    return result;
}

// Runs the passes in a fixed order: faces, edges, silhouettes, then vertices, normals and the
// bounding box. Each pass begins only if its Set...Attributes call answers true. The return value
// is 0 whatever was drawn.
int GShell::glRender(GglRenderTraversal& t, GglRenderState& state)
{
    if (action_flags & ActionRebuild) {
        RestoreOwnFaceList();  // the index list is its only copy
        // An empty index list is what makes the next array pass build a new one. The face list has
        // to be restored before this, or there would be nothing left to build from.
        indexList.Clear();
        indexCount = 0;
        action_flags &= ~(ActionRebuild | ActionRefresh);
    }
    // A shader program reads texture coordinates as a texture does, bound or not.
    bool textureOn = state.currentProgram != nullptr ||
        (state.currentTexUnit < unsigned(GRenderState::kMaxTextureUnits) &&
         state.texturing[state.currentTexUnit]);
    bool facesDrawn = false;
    if (state.SetFaceAttributes()) {
        uint32_t F = state.faceFlags;
        // Face normals reach the faces through the vertex normals too: the corners of an indexed
        // shell of face normals name one normal slot per face.
        bool smooth = state.lighting && (F & RenderFlags::SMOOTH);
        bool textured = textureOn && (F & RenderFlags::TEXTURED);
        // The device's normal-based generation reads the normals sent with the vertices.
        const int normalGen = GTexCoordGen::hardware | GTexCoordGen::fromNormals;
        // So does the reflection of a bound cube map.
        if (textured && ((state.texGenResult & normalGen) == normalGen || state.CubeMapTexGenOn()))
            smooth = true;
        // With lighting on, exactly one kind of normal is asked for: vertex normals if smooth,
        // face normals otherwise. Without lighting neither is, unless texture generation or a cube
        // map has forced smooth on above.
        RenderGlFaces(state, state.lighting && !smooth, smooth,
                      (F & RenderFlags::LOCAL_COLORS) != 0, textured);
        facesDrawn = true;
    }
    if (state.SetEdgeAttributes()) {
        uint32_t E = state.edges.flags;
        // Edges lie in the planes of the faces just drawn, so their depths would compete. The
        // offset is needed only when the face pass ran, and is taken back after the edges so that
        // later passes are not shifted.
        if (facesDrawn)
            state.SetPolygonOffsetLine(true);
        RenderGlEdges(state, state.lighting && (E & RenderFlags::LIT),
                      (E & RenderFlags::LOCAL_COLORS) != 0,
                      textureOn && (E & RenderFlags::TEXTURED));
        if (facesDrawn)
            state.SetPolygonOffsetLine(false);
    }
    if (state.SetSilhouetteEdgeAttributes()) {
        uint32_t S = state.silhouettes.flags;
        int lit = state.lighting && (S & RenderFlags::LIT);
        int colours = (S & RenderFlags::LOCAL_COLORS) != 0;
        int textured = textureOn && (S & RenderFlags::TEXTURED);
        // For a shell with open runs the ordinary edges stand in for silhouettes. If the edge pass
        // is switched on they have been drawn already and are not drawn twice.
        if (HasOpenRuns()) {
            if (!(state.edges.flags & RenderFlags::DRAW))
                RenderGlEdges(state, lit, colours, textured);
        } else if (GMatrixStack* element = GMatrixStack::Current(t)) {
            // Silhouettes depend on the viewpoint, so the eye is taken in the shell's own space
            // from the current matrix stack element. Without such an element this pass is left
            // out.
            RenderGlSilhouetteEdges(state, element->GetLocalEye(t), lit, colours, textured);
        }
    }
    RenderDebugPasses(state);
    return 0;
}

// Shared by glRender and RenderLineOrPointShell, and run after their main passes.
void GShell::RenderDebugPasses(GglRenderState& state)
{
    if (state.SetVertexAttributes())
        RenderGlVertices(state, state.lighting && (state.vertices.flags & RenderFlags::LIT),
                         (state.vertices.flags & RenderFlags::LOCAL_COLORS) != 0);
    if (state.SetNormalAttributes()) {
        BBox3<float> const& box = *GetBBox();
        // Normals are drawn a tenth of the box diagonal long, so they stay in proportion to the
        // shell. A box of 3 by 4 by 0 has a diagonal of 5 and gets lines of 0.5; an empty box has
        // no usable diagonal and gives 0.
        float length = box.IsEmpty() ? 0.0f : 0.1f * (box.max - box.min).Length();
        RenderGlNormals(state, length, 1, 0);
    }
    if (state.SetBBoxAttributes())
        RenderBBox(state);
}

// Draws the shell once through RenderGlFaces, under the first pass that is switched on: the face
// pass, or failing that the edge pass for lines and the vertex pass for points. The flags of the
// chosen pass supply smoothing, colours and textures.
int GShell::RenderLineOrPointShell(GglRenderTraversal&, GglRenderState& state, bool points)
{
    // Lighting needs the normals the pass would use.
    uint32_t saved = state.faceFlags;
    if (state.faceFlags & RenderFlags::LIT) {
        bool vertexNormals = (state.faceFlags & RenderFlags::SMOOTH) != 0;
        int have = !vertexNormals         ? GetFN()->getLength()
            : (flags & NormalsPackedFlag) ? drawNormals.getLength()
                                          : GetVN()->getLength();
        // Lit without any normal, the shell would be shaded by whatever normal was current, so
        // lighting is left out of the face flags for this draw. The bit is put back at the end.
        if (have == 0)
            state.faceFlags &= ~RenderFlags::LIT;
    }
    uint32_t R = 0;
    bool on = false;
    if (state.SetFaceAttributes()) {
        R = state.faceFlags;
        on = true;
    } else if (!points && state.SetEdgeAttributes()) {
        R = state.edges.flags;
        on = true;
    } else if (points && state.SetVertexAttributes()) {
        R = state.vertices.flags;
        on = true;
    }
    if (on) {
        // A shell marked as having no vertex normals falls back to face normals even when the pass
        // asks for smooth shading.
        bool smooth = (R & RenderFlags::SMOOTH) && !(flags & NoVertexNormalsFlag);
        RenderGlFaces(state, !smooth, smooth, (R & RenderFlags::LOCAL_COLORS) != 0,
                      (R & RenderFlags::TEXTURED) != 0);
    }
    // Just the lighting bit is put back from the saved flags; the other bits keep the values they
    // have now. This comes before the debug passes.
    state.faceFlags = (state.faceFlags & ~RenderFlags::LIT) | (saved & RenderFlags::LIT);
    RenderDebugPasses(state);
    return 0;
}

// Gives the sender one source of normals, trying the packed ones first, then the single flat
// normal, then the full array. False means that there are none to send and the sender is
// unchanged. EveryVertex accepts a source only if it covers all positions.
bool GShell::SetNormalSource(CornerSender& sender, NormalSource source)
{
    const int n = v.getLength();
    const bool wholeOnly = source == NormalSource::EveryVertex;
    // Packed normals come first because taking them avoids asking for the float array at all.
    if ((flags & NormalsPackedFlag) && drawNormals.getLength() &&
        (!wholeOnly || drawNormals.getLength() >= n)) {
        sender.packedNormals = &drawNormals;
        return true;
    }
    // A flat shell's one normal, while it is current, stands for the whole array.
    if ((flags & VertexNormalsFlatFlag) && !(action_flags & ActionVertexNormals) &&
        vn.getLength() == 1 && (!wholeOnly || flatNormalCount >= n)) {
        sender.flatNormal = &vn[0];
        sender.flatCount = flatNormalCount;
        return true;
    }
    if (source == NormalSource::Current)
        GetVN();
    else
        RestoreVertexNormals();
    // With EveryVertex the caller goes through the vertices by number, so an array shorter than
    // the positions is refused instead of being used for part of them.
    if (!vn.getLength() || (wholeOnly && vn.getLength() < n))
        return false;
    sender.normals = &vn;
    return true;
}

// A unit without coordinates of its own takes those of the unit before it. With three units and
// coordinates in units 0 and 2, unit 1 uses those of unit 0 and unit 2 its own. Unit 0 falls back
// to the positions if allowed, or else to none.
void GShell::SetTextureSources(CornerSender& sender, int units, bool allowPositions) const
{
    // Held between 1 and GShellMaxTexUnits: unit 0 is set up even for a count of 0, and the loop
    // stays inside vp and texGen.
    sender.unitCount = std::max(1, std::min(units, int(GShellMaxTexUnits)));
    CornerSender::Unit previous;
    if (allowPositions) {
        previous.coords = &v;
        previous.byVertex = true;
    }
    for (int u = 0; u < sender.unitCount; ++u) {
        if (vp[u].getLength()) {
            previous.coords = &vp[u];
            previous.byVertex = texGen[u] != nullptr;
        }
        sender.units[u] = previous;
    }
}

// Faces

void GShell::DrawFacesImmediate(CornerSender& sender, PointArray const* faceNormals,
                                PointArray const* faceColors)
{
    GglRenderState& gl = sender.gl;
    // Filled, a polygon is the fan of triangles the driver makes of it, each sent in the
    // driver's order (i+1, i+2, 0): one batch of triangles for all faces draws the same pixels
    // as a batch for each face, and much faster. Outlines keep their polygons (no inner edges).
    GLint modes[2] = {0, 0};
    // OpenGL answers with two values, the front mode and the back mode. Both must be filled before
    // polygons may be split into triangles.
    gl.glGetIntegerv(GL_POLYGON_MODE, modes);
    const bool fanned = modes[0] == GL_FILL && modes[1] == GL_FILL;
    bool triangles = false;
    std::vector<GVertexI> corners;
    Faces().ForEachRun([&](FaceRun const& run) {
        // A triangle has no inner edges, so it can join the batch even when outlines are drawn.
        // The variable triangles tells whether a GL_TRIANGLES block is open; it must be closed
        // before a GL_POLYGON block begins, since glBegin cannot be nested.
        bool batched = run.size == 3 || fanned;
        if (!batched && triangles) {
            gl.glEnd();
            triangles = false;
        }
        if (batched && !triangles) {
            gl.glBegin(GL_TRIANGLES);
            triangles = true;
        }
        if (!batched)
            gl.glBegin(GL_POLYGON);
        // Normal and colour go ahead of the corners because OpenGL gives each vertex the values
        // current when it is sent. A face index outside the normals sends no normal.
        if (faceNormals && run.face >= 0 && run.face < faceNormals->getLength())
            sender.FaceNormal((*faceNormals)[run.face]);
        if (faceColors)
            if (P3 const* c = FaceColor(*faceColors, run.face))
                sender.FaceColor(*c);
        GVertexI corner;
        if (run.size == 3 || !batched) {
            for (int k = 0; k < run.size; ++k)
                if (CornerOf(run.index[k], corner))
                    sender.Send(corner);
        } else {
            // Usable corners are gathered first, so the fan is built over those that remain and an
            // index out of range cannot shift the triangles after it. Fewer than three corners
            // send nothing.
            corners.clear();
            for (int k = 0; k < run.size; ++k)
                if (CornerOf(run.index[k], corner))
                    corners.push_back(corner);
            // Five corners give (1, 2, 0), (2, 3, 0) and (3, 4, 0). Corner 0 is sent last because
            // flat shading colours a separate triangle from its last vertex but a polygon from its
            // first.
            for (size_t k = 1; k + 1 < corners.size(); ++k) {
                sender.Send(corners[k]);
                sender.Send(corners[k + 1]);
                sender.Send(corners[0]);
            }
        }
        if (!batched)
            gl.glEnd();
    });
    if (triangles)
        gl.glEnd();
}

namespace {

// Follows the width at which the list is stored, because OpenGL reads the indices with exactly
// this type.
GLenum glIndexType(GIndexList const& list)
{
    return list.isShort() ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

// Whether the material's alpha, which the colour arrays do not carry, differs from 1.
bool Faded(GglRenderState const& state)
{
    return state.materialAlpha != 1;
}

}  // namespace

// Draws from client arrays and answers false when they cannot serve the sender's sources. All
// refusals come before the first OpenGL call, so after false the state is untouched and the caller
// can draw another way.
bool GShell::DrawIndexedArrays(GglRenderState& gl, unsigned mode, CornerSender const& sender,
                               void const* indices, int count, unsigned type)
{
    int n = v.getLength();
    // Arrays are read at every index: each one must cover all vertices.
    auto covers = [n](auto const* a) { return !a || a->getLength() >= n; };
    // The flat normal counts only when there is no array of normals, in the same order of
    // preference as the pointers set below.
    const bool flat = !sender.normals && !sender.packedNormals && sender.flatNormal;
    // RGBA colours are refused when there is no float colour array, as no pointer is set for them
    // here. The vertex count is also held to the device's limit for ranged draws.
    if (n == 0 || count <= 0 || n > gl.maxElementsVertices || !covers(sender.normals) ||
        (!sender.normals && !covers(sender.packedNormals)) || (flat && sender.flatCount < n) ||
        !covers(sender.colors) || (!sender.colors && sender.rgba))
        return false;
    for (int u = 0; u < sender.unitCount; ++u)
        if (!covers(sender.units[u].coords))
            return false;
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(3, GL_FLOAT, 0, v.getData());
    const bool normalArray = sender.normals || sender.packedNormals;
    if (sender.normals) {
        gl.glEnableClientState(GL_NORMAL_ARRAY);
        gl.glNormalPointer(GL_FLOAT, 0, sender.normals->getData());
    } else if (sender.packedNormals) {
        gl.glEnableClientState(GL_NORMAL_ARRAY);
        // OpenGL scales signed shorts to the range -1 to 1 when it reads them as normals, so they
        // need no unpacking.
        gl.glNormalPointer(GL_SHORT, 0, sender.packedNormals->getData());
    }
    // The one normal is the current one for the draw; the current normal is given back after,
    // as a draw from a normal array leaves it.
    float current[4] = {0, 0, 0, 0};
    if (flat) {
        gl.glGetFloatv(GL_CURRENT_NORMAL, current);
        gl.glNormal3fv(&sender.flatNormal->x);
    }
    if (sender.colors) {
        gl.glEnableClientState(GL_COLOR_ARRAY);
        gl.glColorPointer(3, GL_FLOAT, 0, sender.colors->getData());
    }
    // Texture coordinate pointers belong to the client unit that is active, so the unit is chosen
    // before its array is set. Without that entry point only unit 0 can be reached and calls for
    // higher units do nothing. A unit without coordinates has its array switched off.
    auto unitArray = [&](int u, bool enable) {
        if (gl.glClientActiveTextureARB)
            gl.glClientActiveTextureARB(GL_TEXTURE0 + u);
        else if (u > 0)
            return;
        if (!enable) {
            gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        } else if (Array<P3> const* coords = sender.units[u].coords) {
            gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl.glTexCoordPointer(3, GL_FLOAT, 0, coords->getData());
        } else {
            gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    };
    for (int u = 0; u < sender.unitCount; ++u)
        unitArray(u, true);
    if (sender.unitCount > 0)
        unitArray(0, true);  // unit 0 active again for the draw
    // The range includes its last index: 8 vertices give 0 to 7. All indices in the list have to
    // lie within it.
    GLuint last = GLuint(n - 1);
    if (gl.hasVersion12 && gl.glDrawRangeElements)
        gl.glDrawRangeElements(mode, 0, last, count, type, indices);
    else if (gl.hasDrawRangeElementsEXT && gl.drawRangeElementsEXT)
        gl.drawRangeElementsEXT(mode, 0, last, count, type, indices);
    else
        gl.glDrawElements(mode, count, type, indices);
    // Going down from the highest unit leaves unit 0 as the active client unit once all arrays are
    // off.
    for (int u = sender.unitCount - 1; u >= 1; --u)
        unitArray(u, false);
    if (sender.unitCount > 0)
        unitArray(0, false);
    if (sender.colors)
        gl.glDisableClientState(GL_COLOR_ARRAY);
    if (normalArray)
        gl.glDisableClientState(GL_NORMAL_ARRAY);
    if (flat)
        gl.glNormal3fv(current);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    return true;
}

// Sets what the face and polyline passes share: positions, the negation of normals for clockwise
// fronts, and the vertex normals. It can clear arrays but does not set it. The result is the face
// normals to send, or null when they are not wanted or there are none.
PointArray const* GShell::PrepareCornerPass(GglRenderState& state, CornerSender& sender,
                                            int faceNormals, int vertexNormals, bool& arrays)
{
    sender.positions = &v;
    sender.negate = state.frontClockwise;
    if (vertexNormals && SetNormalSource(sender, NormalSource::Current) && sender.negate)
        arrays = false;  // arrays cannot negate
    return faceNormals && GetFN()->getLength() ? &fn : nullptr;
}

void GShell::RenderGlFaces(GglRenderState& state, int faceNormals, int vertexNormals, int colours,
                           int textures)
{
    // The pass picks one of three ways to draw: the primitive list if there is one, else an index
    // list with vertex arrays, else immediate mode. Immediate mode also takes over when
    // DrawIndexedArrays refuses.
    GRenderStateScope restore(&state);
    bool arrays = state.useDrawRangeElements && UsesVertexArrays();
    CornerSender sender(state);
    PointArray const* faceNormalArray =
        PrepareCornerPass(state, sender, faceNormals, vertexNormals, arrays);
    PointArray const* faceColors = nullptr;
    // Vertex colours win over face colours, and float colours over RGBA ones.
    if (colours && (vc.getLength() || vcrgba.getLength())) {
        restore.Set(GRV_SHADEMODE, GSHADE_GOURAUD);
        if (vc.getLength())
            sender.colors = &vc;
        else
            sender.rgba = &vcrgba;
        // The colour arrays carry no alpha: a faded material or RGBA colours go vertex by vertex.
        if (Faded(state) || !vc.getLength())
            arrays = false;
    } else if (colours && fc.getLength()) {
        // An array holds one colour for each vertex, while a vertex shared by two faces may need
        // two, so face colours rule arrays out.
        faceColors = &fc;
        arrays = false;
    }
    if (textures)
        SetTextureSources(sender, int(state.texUnitsInUse), true);

    // The sender prepared above is not used on this path; RenderGlPrimitives sets up its own. Face
    // colours keep a shell away from it.
    if (primitives.getLength() && !faceColors && UsesVertexArrays()) {
        RenderGlPrimitives(state, faceNormals, vertexNormals, colours, textures);
        return;
    }
    // Empty runs alone do not mean an empty shell: with one of these flags set the face list may
    // be held in another form, and the drawing below can still get at it.
    if (faceRuns.getLength() == 0 &&
        !(flags & (FaceListReleasedFlag | TopologyPackedFlag | TopologyLeftFlag)))
        return;
    // Face normals cannot go into arrays, for the same reason as face colours: corners shared
    // between faces would need several.
    if (arrays && !faceNormalArray) {
        // The one index list serves triangles and lines alike, and indexType tells which it holds
        // now. A list of the other kind is replaced.
        if (indexList.getCount() == 0 || indexType != D3DPT_TRIANGLELIST) {
            CreateIndexList(&state, D3DPT_TRIANGLELIST, false);
            indexType = D3DPT_TRIANGLELIST;
        }
        if (DrawIndexedArrays(state, GL_TRIANGLES, sender, indexList.getData(), indexCount,
                              glIndexType(indexList))) {
            // The index list now draws the piece: its face list is a copy until asked for.
            ReleaseFaceList();
            return;
        }
    }
    DrawFacesImmediate(sender, faceNormalArray, faceColors);
}

// Walks the primitive list. Indices are 0 or more and opening codes are negative, so a negative
// value both ends one primitive and opens the next, unless it is kPrimitivesEnd.
void GShell::RenderGlPrimitives(GglRenderState& state, int faceNormals, int vertexNormals,
                                int colours, int textures)
{
    CornerSender sender(state);
    sender.positions = &v;
    sender.negate = state.frontClockwise && !state.twoSidedLighting;
    // Strips name their faces by index, so missing face normals are computed before the walk
    // begins.
    if (faceNormals && fn.getLength() == 0)
        ComputeFaceNormals(0);
    PointArray const* faceNormalArray = faceNormals && fn.getLength() ? &fn : nullptr;
    if (vertexNormals)
        SetNormalSource(sender, NormalSource::Held);
    PointArray const* faceColors = nullptr;
    if (colours && vc.getLength())
        sender.colors = &vc;
    else if (colours && fc.getLength())
        faceColors = &fc;
    if (textures && vp[0].getLength()) {
        sender.unitCount = std::max(1, std::min(int(numTexUnits), int(GShellMaxTexUnits)));
        for (int u = 0; u < sender.unitCount; ++u)
            sender.units[u].coords = &vp[u];
    }
    int n = primitives.getLength();
    int const* p = primitives.getData();
    GVertexI corner;
    auto vertex = [&](int i) {
        if (CornerOf(i, corner))
            sender.Send(corner);
    };
    int k = 0;
    while (k < n && p[k] != kPrimitivesEnd) {
        int code = p[k++];
        if (code >= 0)
            continue;  // not a primitive opening: skip to the next one
        if (code == kTriangleStripOpens) {
            state.glBegin(GL_TRIANGLE_STRIP);
            // The list -12, 0, 1, 5, 2, 6, 3, -1 sends vertices 0, 1, 2 and 3. Triangle (0, 1, 2)
            // gets the normal of face 5, and the one that vertex 3 completes gets that of face 6.
            for (int first = 0; first < 2 && k < n && p[k] >= 0; ++first)
                vertex(p[k++]);
            while (k + 1 < n && p[k] >= 0 && p[k + 1] >= 0) {
                int face = p[k], index = p[k + 1];
                k += 2;
                // The face's normal and colour go just before the vertex that completes the
                // triangle, because flat shading takes a strip triangle's values from its last
                // vertex.
                if (faceNormalArray && face < faceNormalArray->getLength())
                    sender.FaceNormal((*faceNormalArray)[face]);
                if (faceColors)
                    if (P3 const* c = FaceColor(*faceColors, face))
                        sender.FaceColor(*c);
                vertex(index);
            }
            state.glEnd();
        } else {
            // The code is the OpenGL mode negated and shifted by 2, which leaves -1 free to end
            // the list: -6 gives 4, GL_TRIANGLES. These primitives hold no face indices, so no
            // face normals or face colours are sent for them.
            state.glBegin(GLenum(-code - 2));
            while (k < n && p[k] >= 0)
                vertex(p[k++]);
            state.glEnd();
        }
    }
}

// Edges

template <class Index>
void GShell::DrawLinePairs(CornerSender& sender, Index const* pairs, int pairCount)
{
    Blocks lines(sender.gl, GL_LINES);
    GVertexI a, b;
    for (int e = 0; e < pairCount; ++e) {
        // A pair with one bad end is dropped whole: a lone vertex would shift the pairing of all
        // lines after it in the block. Item is called after both ends for the same reason, so a
        // line is counted complete.
        if (!CornerOf(int(pairs[2 * e]), a) || !CornerOf(int(pairs[2 * e + 1]), b))
            continue;
        sender.Send(a);
        sender.Send(b);
        lines.Item();
    }
}

// The template's body is in this source, so both index widths are instantiated here for other
// sources to link to.
template void GShell::DrawLinePairs(CornerSender&, int32_t const*, int);
template void GShell::DrawLinePairs(CornerSender&, unsigned short const*, int);

// Tries three ways in turn: outlines of the faces when face colours are to be used, the index list
// as lines, and last the edge list pair by pair.
void GShell::RenderGlEdges(GglRenderState& state, int normals, int colours, int textures)
{
    CornerSender sender(state);
    sender.positions = &v;
    sender.negate = state.frontClockwise;
    if (normals)
        SetNormalSource(sender, NormalSource::Held);
    if (colours && vc.getLength())
        sender.colors = &vc;
    else
        colours = 0;
    if (textures && vp[0].getLength()) {
        sender.unitCount = std::max(1, std::min(int(numTexUnits), int(GShellMaxTexUnits)));
        for (int u = 0; u < sender.unitCount; ++u)
            sender.units[u].coords = &vp[u];
    } else {
        textures = 0;
    }
    if (!colours && fc.getLength()) {
        // The faces' outlines in their face colours.
        state.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        // With the polygon mode set to lines, DrawFacesImmediate finds that polygons are not
        // filled and keeps them whole, so the inner edges of a fan do not show.
        RenderGlFaces(state, 0, normals, 1, textures);
        state.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        return;
    }
    if (state.useDrawRangeElements && UsesVertexArrays()) {
        // This replaces a triangle list left by the face pass. A shell that draws both faces and
        // edges from arrays therefore builds the list anew for each of the two passes.
        if (indexList.getCount() == 0 || indexType != D3DPT_LINELIST) {
            CreateIndexList(&state, D3DPT_LINELIST, false);
            indexType = D3DPT_LINELIST;
        }
        if (DrawIndexedArrays(state, GL_LINES, sender, indexList.getData(), indexCount,
                              glIndexType(indexList)))
            return;
    }
    // Reached when arrays are off or were refused. The edge list is computed the first time it is
    // needed and kept under its flag; a shell without edges draws nothing.
    if (!(flags & EdgeListFlag))
        ComputeEdgeList(false);
    if (edgeCount == 0 || !edgeList)
        return;
    DrawLinePairs(sender, edgeList.get(), edgeCount);
}

void GShell::RenderGlSilhouetteEdges(GglRenderState& state, P3 const& eye, int normals, int colours,
                                     int textures)
{
    CornerSender sender(state);
    sender.positions = &v;
    sender.negate = state.frontClockwise;
    if (normals)
        SetNormalSource(sender, NormalSource::Held);
    if (colours && vc.getLength())
        sender.colors = &vc;
    if (textures && vp[0].getLength()) {
        sender.unitCount = std::max(1, std::min(int(numTexUnits), int(GShellMaxTexUnits)));
        for (int u = 0; u < sender.unitCount; ++u)
            sender.units[u].coords = &vp[u];
    }
    // The edges change with the eye, so they go into a local list on each call and the shell's
    // cached index list is left alone.
    Array<unsigned short> list;
    GetSilhouetteEdges(eye, state.modeSwitch79, list);
    if (list.getLength() == 0)
        return;
    // Silhouette indices are vertex (or tuple) indices: arrays only where
    // each names one vertex.
    if (state.useDrawRangeElements && UsesVertexArrays() &&
        DrawIndexedArrays(state, GL_LINES, sender, list.getData(), list.getLength(),
                          GL_UNSIGNED_SHORT))
        return;
    // The list holds two indices for a line, so half its length is the number of pairs.
    DrawLinePairs(sender, list.getData(), list.getLength() / 2);
}

// Vertices, normals and boxes

void GShell::RenderGlVertices(GglRenderState& state, int normals, int colours)
{
    int n = GetVertexCnt();
    CornerSender sender(state);
    sender.positions = &v;
    sender.negate = state.frontClockwise;
    // Every vertex is sent by its own number here, so normals, like the colours below, are used
    // only when they cover all positions.
    if (normals)
        SetNormalSource(sender, NormalSource::EveryVertex);
    if (colours && vc.getLength() >= v.getLength() && vc.getLength())
        sender.colors = &vc;
    Blocks points(state, GL_POINTS);
    GVertexI corner;
    for (int i = 0; i < n; ++i)
        if (CornerOf(i, corner)) {
            sender.Send(corner);
            points.Item();
        }
}

void GShell::RenderGlNormals(GglRenderState& state, float length, int perVertex, int)
{
    // A piece's packed normals are drawn as they are.
    const bool packed = (flags & NormalsPackedFlag) != 0;
    if (!packed)
        RestoreVertexNormals();
    const int normals = packed ? drawNormals.getLength() : vn.getLength();
    if (!perVertex || normals == 0)
        return;
    int n = GetVertexCnt();
    Blocks lines(state, GL_LINES);
    GVertexI c;
    for (int i = 0; i < n; ++i) {
        // Position and normal are tested apart because a corner may name different slots for the
        // two.
        if (!CornerOf(i, c) || c.vertex < 0 || c.vertex >= v.getLength() || c.normal < 0 ||
            c.normal >= normals)
            continue;
        P3 const& p = v[c.vertex];
        P3 const normal = packed ? drawNormals[c.normal] : vn[c.normal];
        // With length 0.5, a normal of (0, 0, 1) at point (1, 2, 3) ends at (1, 2, 3.5).
        P3 tip = p + normal * length;
        state.glNormal3fv(&normal.x);
        state.glVertex3fv(&p.x);
        state.glNormal3fv(&normal.x);
        state.glVertex3fv(&tip.x);
        lines.Item();
    }
}

void GShell::RenderBBox(GRenderState& state)
{
    BBox3<float> const& box = *GetBBox();
    if (!box.IsEmpty())
        state.RenderCubeEdges(box.min, box.max);
}

// Fills indexList and indexCount for the asked kind of primitive and returns the list, or null
// when it holds no indices. The caller records the kind in indexType, which is not touched here.
GIndexList const* GShell::CreateIndexList(GRenderState*, D3DPRIMITIVETYPE type, bool twoSided)
{
    indexCount = 0;
    Array<uint32_t> list;
    switch (type) {
    case D3DPT_TRIANGLELIST: {
        uint32_t n = uint32_t(GetVertexCnt());
        // With up to 65536 vertices the highest index is 65535, which still fits 16 bits. If the
        // short fill answers false, the list is built again below from 32-bit indices.
        if (!twoSided && n <= 65536u && FillShortTriangles(n))
            return indexCount ? &indexList : nullptr;
        Faces().ForEachRun([&](FaceRun const& run) {
            if (run.IsHole() || run.size < 3)
                return;
            ForEachFanTriangle(run, [&](int a, int b, int c) {
                uint32_t t[3] = {uint32_t(a), uint32_t(b), uint32_t(c)};
                list.Append(3, t);
            });
        });
        // The back sides use a second set of vertices, expected after the first n, with the
        // winding reversed. With n = 8, triangle (0, 1, 2) adds (8, 10, 9). The length is taken
        // beforehand so the loop does not run over its own additions.
        if (twoSided) {
            int single = list.getLength();
            for (int k = 0; k < single; k += 3) {
                uint32_t t[3] = {n + list[k], n + list[k + 2], n + list[k + 1]};
                list.Append(3, t);
            }
        }
        break;
    }
    case D3DPT_LINELIST:
        if (flags & EdgeListFlag) {
            for (int e = 0; e < 2 * edgeCount && edgeList; ++e)
                list.Append(uint32_t(edgeList[e]));
        } else {
            BuildLineList(Faces(), !HasOpenRuns(), list);
        }
        break;
    // Points are drawn without indices, so null here does not mean that there is nothing to draw:
    // indexCount holds the number of vertices.
    case D3DPT_POINTLIST:
        indexList.Clear();
        indexCount = GetVertexCnt();
        return nullptr;
    default:
        indexList.Clear();
        return nullptr;
    }
    indexList.Assign(list.getData(), list.getLength());
    indexCount = indexList.getCount();
    return indexCount ? &indexList : nullptr;
}

bool GShell::FillShortTriangles(uint32_t vertices)
{
    // The runs walked straight through the list, each cut at its end as ForEachRun cuts it:
    // counted first, so the list is made at its size with no wider list on the way, then
    // filled with each face's fan, the largest index kept to test against the vertex count.
    GFaceList const& faces = Faces();
    int const* f = faces.getData();
    const int n = faces.getLength();
    // A negative count marks a hole, which is stepped over by its size. Negating at 64 bits keeps
    // the lowest int from overflowing, and a run reaching past the end is cut to what is left: in
    // 4, 0, 2, 3 the count of 4 becomes 3.
    auto walk = [f, n](auto&& face) {
        for (int p = 0; p < n;) {
            const int c = f[p];
            const int size = int(std::min<int64_t>(c < 0 ? -int64_t(c) : c, int64_t(n) - p - 1));
            if (c >= 0 && size >= 3)
                face(f + p + 1, size);
            p += size + 1;
        }
    };
    int count = 0;
    // A face of n corners makes n - 2 triangles: the run 4, 0, 2, 3, 1 counts 6 indices, filled
    // below as (0, 2, 3) and (0, 3, 1).
    walk([&count](int const*, int size) { count += 3 * (size - 2); });
    // A piece's block keeps room for the list its cut foresaw.
    uint16_t* out = settledArrays && indexRoom == count
        ? indexList.AssignShortAt(settledArrays, count)
        : indexList.AssignShort(count);
    uint32_t largest = 0;
    walk([&out, &largest](int const* run, int size) {
        const uint32_t a = uint32_t(run[0]);
        uint32_t b = uint32_t(run[1]);
        largest = std::max(largest, std::max(a, b));
        for (int k = 2; k < size; ++k) {
            const uint32_t c = uint32_t(run[k]);
            largest = std::max(largest, c);
            out[0] = uint16_t(a);
            out[1] = uint16_t(b);
            out[2] = uint16_t(c);
            out += 3;
            b = c;
        }
    });
    // The narrowing above may have cut indices, 70000 to 4464 for instance, so the test uses the
    // full values. As vertices is at most 65536, it catches all that do not fit, and negative ones
    // too, which are huge when unsigned.
    if (count > 0 && largest >= vertices) {
        indexList.Clear();  // the caller builds the list at full width
        return false;
    }
    indexCount = indexList.getCount();
    return true;
}

// Polylines

void GShell::RenderPolylines(GglRenderState& state, int faceNormals, int vertexNormals, int colours,
                             int textures)
{
    // With a face list each run is a line strip of its own; without one all vertices form a single
    // line in their stored order. Arrays are tried only in the first case.
    GRenderStateScope restore(&state);
    bool arrays = state.useDrawRangeElements && UsesVertexArrays();
    CornerSender sender(state);
    PointArray const* faceNormalArray =
        PrepareCornerPass(state, sender, faceNormals, vertexNormals, arrays);
    PointArray const* faceColors = nullptr;
    if (colours && vc.getLength()) {
        sender.colors = &vc;
        restore.Set(GRV_SHADEMODE, GSHADE_GOURAUD);
        if (Faded(state))
            arrays = false;
    } else if (colours && fc.getLength()) {
        faceColors = &fc;
        arrays = false;
    }
    if (textures && vp[0].getLength()) {
        sender.unitCount = std::max(1, std::min(int(numTexUnits), int(GShellMaxTexUnits)));
        for (int u = 0; u < sender.unitCount; ++u)
            sender.units[u].coords = &vp[u];
    }
    GVertexI corner;
    if (Faces().getLength() == 0) {
        int n = GetVertexCnt();
        state.glBegin(GL_LINE_STRIP);
        for (int i = 0; i < n; ++i) {
            // With a block size of B, the first strip ends at vertex B - 1 and the next starts
            // with it again before sending B, so the segment between the two is not lost.
            if (i > 0 && i % ShellDrawing::BlockSize == 0) {
                // Restart, repeating the last vertex so the line stays connected.
                state.glEnd();
                state.glBegin(GL_LINE_STRIP);
                if (CornerOf(i - 1, corner))
                    sender.Send(corner);
            }
            if (CornerOf(i, corner))
                sender.Send(corner);
        }
        state.glEnd();
    } else {
        bool drawn = false;
        // As with faces, a normal or colour for each run needs immediate mode; otherwise the runs
        // go out together as separate lines from the shared index list.
        if (arrays && !faceNormalArray) {
            if (indexList.getCount() == 0 || indexType != D3DPT_LINELIST) {
                CreateIndexList(&state, D3DPT_LINELIST, false);
                indexType = D3DPT_LINELIST;
            }
            drawn = DrawIndexedArrays(state, GL_LINES, sender, indexList.getData(), indexCount,
                                      glIndexType(indexList));
        }
        if (!drawn)
            Faces().ForEachRun([&](FaceRun const& run) {
                state.glBegin(GL_LINE_STRIP);
                // Sent before the first vertex, the normal and colour hold for the whole strip.
                if (faceNormalArray && run.face >= 0 && run.face < faceNormalArray->getLength())
                    sender.FaceNormal((*faceNormalArray)[run.face]);
                if (faceColors)
                    if (P3 const* c = FaceColor(*faceColors, run.face))
                        sender.FaceColor(*c);
                for (int k = 0; k < run.size; ++k)
                    if (CornerOf(run.index[k], corner))
                        sender.Send(corner);
                state.glEnd();
            });
    }
}
