/*
 * Draws an image as a rectangle turned towards the camera. The size comes from the texture's image
 * through takeImageSize, which drops the shell on a change; BuildShell then makes a new rectangle
 * from that size and scale. Drawing and picking both wrap their work in PushBillboard and Unwind,
 * so the turn applies to this node alone. The shell itself stays unturned, and the box walk uses
 * it that way.
 */
#include "nodes/layers/SnBitmap.h"

#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "nodes/grouping/SnViewerGroup.h"
#include "nodes/layers/SnRectangle.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/texture/SnTexture.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "render/GGeometryTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GTexture.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBitmap, SnGeometryNode)

namespace {

// The texture of a texture node's value, when it is one.
SnTexture* textureOf(SnNode* node, GTraversal& t)
{
    SnNode* value = node ? node->Eval(t) : nullptr;
    return value && value->IsA(SnTexture::info) ? static_cast<SnTexture*>(value) : nullptr;
}

// Pushes the billboard frame at a new level of t: the turn for t's camera composed with the
// current model matrix.
void PushBillboard(GTraversal& t)
{
    // The level is raised before the push so that the caller's Unwind removes the turn again; each
    // call needs exactly one Unwind.
    t.level++;
    const GCamera* camera = t.IsA(GGeometryTraversal::info)
        ? static_cast<GGeometryTraversal&>(t).physicalCamera
        : nullptr;
    // Without a camera, as in walks that are not geometry traversals, the turn stays a default
    // Matrix.
    Matrix turn;
    if (camera) {
        GMatrixStack* placed = GMatrixStack::Current(t);
        SnBitmap::getMatrix(camera, placed ? placed->GetInverse() : Matrix(), turn);
    }
    GMatrixStack::Push(t, turn);
}

}  // namespace

SnBitmap::SnBitmap()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("scale", scale, SnFieldKindExposedField);
    r.field("pixelMetric", pixelMetric, SnFieldKindExposedField);
}

void SnBitmap::getMatrix(const GCamera* camera, const Matrix& worldToLocal, Matrix& result)
{
    result = camera ? SnViewerGroup::screenRotation(*camera, worldToLocal) : Matrix();
}

void SnBitmap::takeImageSize(SnTexture* texture)
{
    const GTexture* image = texture ? texture->getTexture() : nullptr;
    if (!image)
        return;
    // The image's own size is preferred, and the texture's width and height serve only when that
    // is not positive.
    const int w = image->imageWidth > 0 ? image->imageWidth : image->width;
    const int h = image->imageHeight > 0 ? image->imageHeight : image->height;
    if (w <= 0 || h <= 0)
        return;
    // A 200 by 100 image gives (200, 100) with pixelMetric and (2, 1) without. The division is
    // done in double and h is known to be positive here.
    const Point2d<float> size = pixelMetric.getValue()
        ? Point2d<float>(float(w), float(h))
        : Point2d<float>(float(double(w) / double(h)), 1.0f);
    // An unchanged size keeps the shell, so the call can be repeated every frame without a
    // rebuild.
    if (size.x == imageSize.x && size.y == imageSize.y)
        return;
    imageSize = size;
    SetShell(nullptr);
    setRedrawBBox();
}

int SnBitmap::BuildShell(GTraversal&)
{
    // These are half extents, since the quad is centred: size (200, 100) with scale (2, -1) gives
    // w = 200 and h = 50. A negative component leaves its side unscaled, while 0 flattens it.
    float w = 0.5f * imageSize.x, h = 0.5f * imageSize.y;
    if (scale.getValue().x >= 0)
        w *= scale.getValue().x;
    if (scale.getValue().y >= 0)
        h *= scale.getValue().y;
    Ref<GShell> shell(flatPolygon(SnRectangle::quad(w, h), SnRectangle::cornerTexCoords()));
    SetShell(shell.get());
    return 1;
}

void SnBitmap::clampRepeat(GglRenderTraversal& t)
{
    if (t.appearanceApplied || !t.currentAppearance ||
        !t.currentAppearance->IsA(SnAppearance::info))
        return;
    auto* appearance = static_cast<SnAppearance*>(t.currentAppearance);
    // A texture transform may rely on wrapping, so the repeat fields are left alone when one is
    // set.
    if (appearance->textureTransform.getValue())
        return;
    SnTexture* texture = textureOf(appearance->texture.getValue(), t);
    if (!texture || !texture->repeatS.isDefaultValue() || !texture->repeatT.isDefaultValue())
        return;
    texture->repeatS.setValue(false);
    texture->repeatT.setValue(false);
}

int SnBitmap::Do(GglRenderTraversal& t)
{
    // This has to precede applyAppearance, because clampRepeat does nothing once the appearance is
    // applied.
    clampRepeat(t);
    auto currentTexture = [&t]() {
        SnNode* x = t.currentTexture;
        return x && x->IsA(SnTexture::info) ? static_cast<SnTexture*>(x)->EvalTexture(t) : nullptr;
    };
    if (!t.appearanceApplied) {
        applyAppearance(t);
        takeImageSize(currentTexture());
    }
    if (t.materialFlags & SnMaterial::invisible)
        return 0;
    // Also covers an appearance that was applied before this call, where the block above is
    // skipped. It must come before shellFor, since a new size drops the shell.
    takeImageSize(currentTexture());
    if (imageSize.x <= 0)
        return -1;
    if (!shellFor(t))
        return -1;
    PushBillboard(t);
    RenderRoadOptions options;
    const int answer = RenderRoad(t, options);
    t.Unwind();
    return answer;
}

int SnBitmap::Do(GRaySelectTraversal& t)
{
    // A pick can arrive before the first drawing, so the size is then taken from the current
    // appearance's texture and the shell is built on the spot.
    if (imageSize.x < 0) {
        SnNode* appearance = t.currentAppearance;
        if (!appearance || !appearance->IsA(SnAppearance::info))
            return 0;
        takeImageSize(textureOf(static_cast<SnAppearance*>(appearance)->texture.getValue(), t));
        if (imageSize.x < 0)
            return 0;
        BuildShell(t);
    }
    if (imageSize.x <= 0 || !getShell())
        return 0;
    PushBillboard(t);
    const int answer = SnGeometryNode2D::Do(t);
    t.Unwind();
    return answer;
}

int SnBitmap::Do(GBBoxTraversal& t)
{
    if (imageSize.x <= 0)
        return 0;
    return SnGeometryNode2D::Do(t);
}
