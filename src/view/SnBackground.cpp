#include "view/SnBackground.h"

#include "base/math/Matrix.h"
#include "geometry/PrimitiveBuilders.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnShape.h"
#include "player/GPlayer.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/GCamera.h"

#include <cmath>

namespace {

// The caps lie on a sphere of this radius around the eye, inside the near/far range of the
// camera the background is drawn with.
constexpr float kBackgroundRadius = 2;
constexpr int kBackgroundSegments = 12;
constexpr double kBackgroundNear = 0.1, kBackgroundFar = 5.0;

}  // namespace

SN_NODE_IMPLEMENT(SnBackground, SnBackgroundNode)

SnBackground::SnBackground()
{
    skyColor.editValues().Append(Point3<float>(0, 0, 0));

    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addSetBind(r);
    r.field("groundAngle", groundAngle, SnFieldKindExposedField);
    r.field("groundColor", groundColor, SnFieldKindExposedField);
    r.field("backUrl", backUrl, SnFieldKindExposedField);
    r.field("bottomUrl", bottomUrl, SnFieldKindExposedField);
    r.field("frontUrl", frontUrl, SnFieldKindExposedField);
    r.field("leftUrl", leftUrl, SnFieldKindExposedField);
    r.field("rightUrl", rightUrl, SnFieldKindExposedField);
    r.field("topUrl", topUrl, SnFieldKindExposedField);
    r.field("skyAngle", skyAngle, SnFieldKindExposedField);
    r.field("skyColor", skyColor, SnFieldKindExposedField);
    addIsBound(r);
    addMetadataField(r);
}

void SnBackground::GetBackgroundColor(Point3<float>& color)
{
    const int n = skyColor.getNum();
    color = n > 0 ? skyColor[n - 1] : Point3<float>(0, 0, 0);
}

int SnBackground::OnFieldChanged(SnField* field)
{
    redrawWhileBound(field);
    childrenBuilt = false;
    return SnBackgroundNode::OnFieldChanged(field);
}

namespace {

// A shape without appearance holding a colour-banded cap; null when the fields give none.
SnShape* NewCapShape(bool sky, const SnMFFloat& angles, const SnMFColor& colors, GPlayer* player)
{
    if (colors.getNum() < 2 || angles.getNum() < 1)
        return nullptr;
    PointArray rgb;
    for (int i = 0; i < colors.getNum(); ++i)
        rgb.Append(colors[i]);
    GShellI* shell =
        NewSkySphere(sky ? 1 : 0, 0, 0, 0, kBackgroundRadius, kBackgroundSegments, angles.getNum(),
                     angles.getValues(), rgb.getLength(), rgb, nullptr);
    if (!shell)
        return nullptr;
    auto* geometry = new SnGeometryNode;
    geometry->SetShell(shell);
    auto* shape = new SnShape;
    // An appearance without material: the caps are unlit and take their vertex colours.
    shape->appearance.set(new SnAppearance, true);
    shape->geometry.set(geometry, true);
    if (player) {
        geometry->setBrowser(player);
        shape->setBrowser(player);
    }
    return shape;
}

}  // namespace

void SnBackground::build(GglRenderTraversal& t)
{
    childrenBuilt = true;
    fillsView = false;
    builtNodes.deleteAll();
    SnShape* sky = NewCapShape(true, skyAngle, skyColor, t.player);
    SnShape* ground = NewCapShape(false, groundAngle, groundColor, t.player);
    if (sky && ground)
        fillsView = double(skyAngle[skyAngle.getNum() - 1]) >=
            M_PI - double(groundAngle[groundAngle.getNum() - 1]);
    for (SnShape* shape : {sky, ground})
        if (shape)
            builtNodes.append(shape);
}

int SnBackground::draw(GglRenderTraversal& t)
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
    GMatrixStack::Push(t, TranslationMatrix(near.position));
    const bool viewCulling = t.viewCulling;
    t.viewCulling = false;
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
    for (int i = 0; i < builtNodes.getNum(); ++i)
        if (SnNode* node = builtNodes.get1(i))
            answer = static_cast<GNode*>(node)->Do(t);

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

int SnBackground::Apply(GglRenderTraversal& t, bool colorOnly)
{
    if (skyColor.getNum() > 0 && t.renderState) {
        const Point3<float>& c = skyColor[skyColor.getNum() - 1];
        t.renderState->SetBackgroundColor(RGBAColor(c.x, c.y, c.z, 1));
    }
    if (colorOnly)
        return 1;
    if (!childrenBuilt)
        build(t);
    if (builtNodes.getNum() == 0)
        return 0;
    return draw(t);
}
