/*
 * Runs a render method's passes over a node and implements the two-pass edge drawing. Traverse
 * puts Begin and End around the whole and BeginPath and EndPath around each pass. The edge method
 * changes the render state in BeginPath and has no EndPath of its own, so what pass 0 sets is
 * still in force when pass 1 starts and the order of the passes matters.
 */
#include "render/GRenderMethod.h"

#include "render/GRenderStateScope.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

RT_IMPLEMENT_TYPE(GRenderMethod, GNode)
RT_IMPLEMENT_TYPE(GRenderMethodDummy, GRenderMethod)
RT_IMPLEMENT_TYPE(GRenderMethodSolidEdges, GRenderMethod)

namespace {

// Bits of the face, edge and silhouette drawing records.
constexpr uint32_t kDraw = RenderFlags::DRAW;
constexpr uint32_t kOwnColor = RenderFlags::OWN_COLOR;

}  // namespace

int GRenderMethod::SetCamera(GglRenderTraversal& t, GCamera* camera)
{
    t.SetCamera(camera);
    return 0;
}

int GRenderMethod::SetPhysicalCamera(GglRenderTraversal& t, GCamera* camera)
{
    t.SetPhysicalCamera(camera, GDB_BACK);
    if (t.renderState)
        t.renderState->SetCamera(camera, GDB_BACK);
    return 0;
}

int GRenderMethod::Do(GglRenderTraversal& t, GNode* node)
{
    return t.Do(node);
}

int GRenderMethod::Traverse(GglRenderTraversal& t, GNode* node)
{
    Begin(t);
    int result = 0;
    // The count is asked again before each pass; when it is 0 the node is not walked and the
    // answer stays 0.
    for (int pass = 0; pass < GetNumPathes(); ++pass) {
        BeginPath(t, pass);
        result = Do(t, node);
        EndPath(t);
    }
    End(t);
    return result;
}

int GRenderMethodSolidEdges::Begin(GglRenderTraversal& t)
{
    if (GglRenderState* rs = t.renderState) {
        savedColorWriteMask = rs->colorWriteMask;
        savedDepthFunc = rs->depthFunc;
    }
    return 0;
}

int GRenderMethodSolidEdges::End(GglRenderTraversal& t)
{
    if (GglRenderState* rs = t.renderState) {
        rs->SetColorWriteMask(savedColorWriteMask);
        rs->SetDepthFunc(savedDepthFunc);
        rs->SetPolygonOffsetFill(false);
        rs->SetPolygonOffsetLine(false);
    }
    return 0;
}

int GRenderMethodSolidEdges::BeginPath(GglRenderTraversal& t, int pass)
{
    GglRenderState* rs = t.renderState;
    if (!rs || (pass != 0 && pass != 1))
        return 0;
    if (variant == FACES_WITH_EDGES) {
        if (pass == 0) {
            // Faces pushed back, without edges.
            rs->SetPolygonOffset(1.0f, 1.0f);
            rs->SetPolygonOffsetFill(true);
            rs->faceFlags |= kDraw | kOwnColor;
            rs->edges.flags &= ~kDraw;
        } else {
            // Only the edges, pulled forward.
            rs->SetPolygonOffsetFill(false);
            // Negative values bring the lines nearer while the faces were pushed away by positive
            // ones, so an edge wins over the face it borders instead of flickering against it.
            rs->SetPolygonOffset(-2.0f, -1.0f);
            rs->SetPolygonOffsetLine(true);
            // An edge whose depth ties with the stored one still passes.
            rs->SetDepthFunc(GCMP_LESSEQUAL);
            rs->edges.flags = (rs->edges.flags | kDraw) & ~kOwnColor;
            rs->faceFlags &= ~kDraw;
        }
        return 0;
    }
    if (pass == 0) {
        // The lines, depth-tested against each other.
        SetRenderValue(*rs, GRV_ZENABLE, true);
        rs->SetDepthFunc(GCMP_LESSEQUAL);
        SetRenderValue(*rs, GRV_FILLMODE, GFILL_WIREFRAME);
        rs->faceFlags &= ~kDraw;
        RenderFlags& lines = silhouette ? rs->silhouettes : rs->edges;
        lines.flags = (lines.flags | kDraw) & ~kOwnColor;
    } else {
        // The faces filled in the background colour behind the lines hide those behind them.
        SetRenderValue(*rs, GRV_FILLMODE, GFILL_SOLID);
        rs->SetCurrentColor(rs->backgroundColor);
        rs->SetPolygonOffset(1.0f, 1.0f);
        rs->SetPolygonOffsetFill(true);
        // The lines have left their depths behind. A line at depth 0.5 survives its own face,
        // which is pushed back beyond 0.5 and fails the test, but a face at 0.3 passes and paints
        // over it.
        rs->SetDepthFunc(GCMP_LESS);
        rs->faceFlags |= kDraw;
        rs->edges.flags &= ~kDraw;
        // Pass 0 turned on one of the two line sets, depending on silhouette; clearing both covers
        // either case.
        rs->silhouettes.flags &= ~kDraw;
    }
    // Reached by the hidden-line variant alone, in both passes.
    t.facesFilled = false;
    return 0;
}
