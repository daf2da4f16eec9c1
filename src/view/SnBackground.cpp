#include "view/SnBackground.h"

#include "base/math/Matrix.h"
#include "geometry/GPolygon.h"
#include "geometry/PrimitiveBuilders.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnShape.h"
#include "nodes/texture/SnImageTexture.h"
#include "render/GCamera.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

#include <cmath>

namespace {

// The caps lie on a sphere of this radius around the eye, inside the near/far range of the
// camera the background is drawn with.
constexpr float kBackgroundRadius = 2;
constexpr int kBackgroundSegments = 12;
// The picture's last texel row and column stay off the edge so the faces meet without seams.
constexpr float kFaceTexEnd = 511.0f / 512.0f;

// The corners of one face of the picture cube, counter-clockwise seen from its centre.
struct FaceCorners {
    SnMFUrl SnBackground::*url;
    Point3<float> corners[4];
};

// Each picture is upright looking at it from the centre; the top picture's upper edge lies
// toward +z, the bottom's toward -z.
const FaceCorners kBack {&SnBackground::backUrl, {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}};
const FaceCorners kFront {&SnBackground::frontUrl,
                          {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}};
const FaceCorners kBottom {&SnBackground::bottomUrl,
                           {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}};
const FaceCorners kTop {&SnBackground::topUrl, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}};
const FaceCorners kLeft {&SnBackground::leftUrl,
                         {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}};
const FaceCorners kRight {&SnBackground::rightUrl,
                          {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}}};

}  // namespace

SnShape* newTFace(SnScene*, const Point3<float>* corners, const SnMFUrl& urls)
{
    const Point3<float> texCoords[4] = {
        {0, 0, 0}, {kFaceTexEnd, 0, 0}, {kFaceTexEnd, kFaceTexEnd, 0}, {0, kFaceTexEnd, 0}};
    auto* polygon = new GPolygon(4, corners);
    polygon->SetVP(0, 4, texCoords, 2);
    polygon->flags |= GShell::PlanarFlag | GShell::NoVertexNormalsFlag;
    auto* geometry = new SnGeometryNode;
    geometry->SetShell(polygon);

    auto* texture = new SnImageTexture;
    texture->url = urls;
    texture->repeatS.setValue(false);
    texture->repeatT.setValue(false);
    auto* appearance = new SnAppearance;
    appearance->texture.set(texture, true);

    auto* shape = new SnShape;
    shape->appearance.set(appearance, true);
    shape->geometry.set(geometry, true);
    return shape;
}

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
// A single ground colour fills the lower hemisphere (the sky's single colour is the clear
// colour, so it needs no cap).
SnShape* NewCapShape(bool sky, const SnMFFloat& angles, const SnMFColor& colors,
                     IBrowserContext* player)
{
    const bool oneGroundColour = !sky && colors.getNum() == 1;
    if (!oneGroundColour && (colors.getNum() < 2 || angles.getNum() < 1))
        return nullptr;
    PointArray rgb;
    for (int i = 0; i < colors.getNum(); ++i)
        rgb.Append(colors[i]);
    const float horizon[1] = {float(M_PI / 2)};
    if (oneGroundColour)
        rgb.Append(colors[0]);
    GShellI* shell =
        NewSkySphere(sky ? 1 : 0, 0, 0, 0, kBackgroundRadius, kBackgroundSegments,
                     oneGroundColour ? 1 : angles.getNum(),
                     oneGroundColour ? horizon : angles.getValues(), rgb.getLength(), rgb, nullptr);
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
        fillsView = double(skyAngle[skyAngle.getNum() - 1]) >= M_PI -
                (groundColor.getNum() == 1 ? M_PI / 2
                                           : double(groundAngle[groundAngle.getNum() - 1]));
    // A front picture alone lies under the caps; with other pictures it joins them over the caps.
    const bool frontFirst = frontUrl.getNum() > 0 &&
        !(backUrl.getNum() || bottomUrl.getNum() || topUrl.getNum() || leftUrl.getNum() ||
          rightUrl.getNum());
    if (frontFirst)
        builtNodes.append(newTFace(nullptr, kFront.corners, frontUrl));
    for (SnShape* shape : {sky, ground})
        if (shape)
            builtNodes.append(shape);
    for (const FaceCorners* face : {&kBack, &kFront, &kBottom, &kTop, &kLeft, &kRight}) {
        const SnMFUrl& urls = this->*(face->url);
        if (urls.getNum() > 0 && !(face == &kFront && frontFirst))
            builtNodes.append(newTFace(nullptr, face->corners, urls));
    }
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
    // The caps and the picture cube are centred on the eye.
    return drawBuilt(t, [](GCamera& camera) { return TranslationMatrix(camera.position); });
}
