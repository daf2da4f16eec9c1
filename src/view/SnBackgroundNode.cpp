#include "view/SnBackgroundNode.h"

#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnShape.h"
#include "nodes/texture/SnImageTexture.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/INavigationContext.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnBackgroundNode, SnBindableNode)

SnBackgroundNode::SnBackgroundNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
}

void SnBackgroundNode::set_bind(SnField* value)
{
    if (INavigationContext* player = INavigationContext::From(getBrowser()))
        player->BindBackground(this, static_cast<SnSFBool*>(value)->getValue());
}

int SnBackgroundNode::Apply(INavigationContext* player)
{
    if (!player)
        return 1;
    player->SetBackground(nullptr);
    Point3<float> color(0, 0, 0);
    GetBackgroundColor(color);
    player->SetBackgroundColor(color);
    return 1;
}

namespace {

// The depth range of the camera the built shapes are drawn with.
constexpr double kBackgroundNear = 0.1, kBackgroundFar = 5.0;

// The picture texture of a face shape; null for the sky and ground shapes.
SnImageTexture* FaceTexture(SnNode* node)
{
    if (!node || !node->IsA(SnShape::info))
        return nullptr;
    SnNode* appearance = static_cast<SnShape*>(node)->appearance.getValue();
    if (!appearance || !appearance->IsA(SnAppearance::info))
        return nullptr;
    SnNode* texture = static_cast<SnAppearance*>(appearance)->texture.getValue();
    return texture && texture->IsA(SnImageTexture::info) ? static_cast<SnImageTexture*>(texture)
                                                         : nullptr;
}

}  // namespace

int SnBackgroundNode::drawBuilt(GglRenderTraversal& t, Matrix (*place)(GCamera& camera))
{
    GglRenderState* rs = t.renderState;
    GCamera* camera = t.camera;
    GCamera* physical = t.physicalCamera;
    const GDrawBuffer buffer = t.drawBuffer;
    if (!rs || !physical)
        return 0;

    // A camera of the same view whose depth range holds just the caps.
    GCamera near = *physical;
    near.zNear = kBackgroundNear;
    near.zFar = kBackgroundFar;
    near.UpdateViewProjectionMatrix();
    rs->SetCamera(&near, GDB_BACK);
    t.SetCamera(&near);
    t.SetPhysicalCamera(&near, GDB_BACK);

    t.level++;
    GMatrixStack::Push(t, place(near));
    const bool viewCulling = t.viewCulling;
    t.viewCulling = false;
    // Back faces culled, counter-clockwise in front; the render state hears it only where the
    // shapes set their own culling, so it stays with the world's shapes otherwise.
    t.currentSolid = true;
    t.currentClockwise = false;
    if (t.flag80)
        rs->SetCulling(true, false);

    const bool depthWrite = rs->depthWrite, depthTest = rs->depthTest;
    const GCMPFUNC depthFunc = rs->depthFunc;
    const bool lighting = rs->lighting, fog = rs->fogOn;
    const bool litBit = (rs->faceFlags & RenderFlags::LIT) != 0;
    rs->depthWrite = false;
    rs->SetZWrite();
    rs->depthTest = false;
    rs->SetZBuffer();
    rs->SetDepthFunc(GCMP_ALWAYS);
    rs->lighting = false;
    rs->SetLighting();
    rs->SetAnyLighting(0);
    rs->fogOn = false;
    rs->SetFogEnable();

    int answer = 0;
    for (int i = 0; i < builtNodes.getNum(); ++i) {
        SnNode* node = builtNodes.get1(i);
        if (!node)
            continue;
        // A picture still loading, or one that cannot load, leaves the sky showing instead of
        // an untextured face.
        if (SnImageTexture* texture = FaceTexture(node)) {
            texture->Do(t);
            if (!texture->isLoaded.getValue())
                continue;
        }
        answer = static_cast<GNode*>(node)->Do(t);
    }

    rs->depthWrite = depthWrite;
    rs->SetZWrite();
    rs->depthTest = depthTest;
    rs->SetZBuffer();
    rs->SetDepthFunc(depthFunc);
    if (lighting || litBit || rs->litMaterialsAllowed)
        rs->SetAnyLighting(1);
    rs->lighting = lighting;
    rs->SetLighting();
    rs->fogOn = fog;
    rs->SetFogEnable();

    t.Unwind();
    t.viewCulling = viewCulling;
    t.SetCamera(camera);
    rs->SetCamera(physical, buffer);
    t.SetPhysicalCamera(physical, buffer);
    return answer;
}
