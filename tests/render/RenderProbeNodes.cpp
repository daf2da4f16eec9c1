/*
 * A render visit either queues the probe for later or logs it in a list shared by all probes and
 * then, if asked, draws its quad.
 */
#include "RenderProbeNodes.h"

#include "render/GMatrixStack.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTransparentElement.h"
#include "render/GVertexArray.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(ProbeNode, SnNode)

ProbeNode::ProbeNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

std::vector<ProbeNode::Visit>& ProbeNode::visits()
{
    // The list lives until the program ends, so visits from earlier walks remain until a caller
    // clears it through the returned reference.
    static std::vector<Visit> v;
    return v;
}

int ProbeNode::Do(GglRenderTraversal& t)
{
    // With deferral at zero, a transparent probe falls through and is logged and drawn like an
    // opaque one.
    if (transparent && t.transparencyDeferral > 0 && t.IsA(GSnglRenderTraversal::info)) {
        GMatrixStack* m = GMatrixStack::Current(t);
        const BBox3<float> box(Point3<float>(-1, -1, z), Point3<float>(1, 1, z));
        static_cast<GSnglRenderTraversal&>(t).AddTransparentElement(
            new GTransparentElement(nullptr, this, box, m ? m->transformation : Matrix(), 1.0f));
        // Leaves before the visit is logged, so queueing adds no entry.
        return -3;
    }
    visits().push_back({this, t.layerMode, t.viewport});
    if (drawQuad && t.renderState) {
        GglRenderState& rs = *t.renderState;
        if (rs.lighting) {
            rs.lighting = false;
            rs.SetLighting();
        }
        rs.SetCurrentColor(color);
        const float quad[4][3] = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
        GVertexArray va;
        va.data = quad;
        va.stride = sizeof(quad[0]);
        va.flags = GVertexArray::POSITION;
        va.vertexCount = 4;
        // Two triangles share the diagonal 0-2, both counterclockwise seen from positive z.
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        rs.RenderIndexedPrimitive(va, D3DPT_TRIANGLELIST, 6, indices);
    }
    return answer;
}
