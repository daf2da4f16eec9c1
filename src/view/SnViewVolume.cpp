/*
 * Fills a camera from an explicit view volume. The shorter getCamera does the whole transfer,
 * using placeCamera and aim from SnViewpoint for position, target and up. The longer one calls it
 * first and then replaces near and far distances that came out as 0 or less. Both finish with the
 * projection matrix, which is either copied into the camera or switched off.
 */
#include "view/SnViewVolume.h"

#include <algorithm>
#include <cstring>

#include "render/GCamera.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnViewVolume, SnViewpoint)

SnViewVolume::SnViewVolume()
{
    aspectMode.editValue() = GString("FIT");
    // Lists the inherited fields again in an order of its own. Here description, bindTime and
    // isBound are exposed fields, while SnViewpoint registers them as a plain field and two
    // eventOuts.
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addSetBind(r);
    r.field("fieldOfView", fieldOfView, SnFieldKindExposedField);
    r.field("jump", jump, SnFieldKindExposedField);
    r.field("orientation", orientation, SnFieldKindExposedField);
    r.field("position", position, SnFieldKindExposedField);
    r.field("centerOfRotation", centerOfRotation, SnFieldKindExposedField);
    r.field("description", description, SnFieldKindExposedField);
    r.field("bindTime", bindTime, SnFieldKindExposedField);
    addIsBound(r, SnFieldKindExposedField);
    r.field("perspective", perspective, SnFieldKindExposedField);
    r.field("center", center, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("viewport", viewport, SnFieldKindExposedField);
    r.field("nearDistance", nearDistance, SnFieldKindExposedField);
    r.field("farDistance", farDistance, SnFieldKindExposedField);
    r.field("focalDistance", focalDistance, SnFieldKindExposedField);
    r.field("eyeDistance", eyeDistance, SnFieldKindExposedField);
    r.field("eyeVertDistance", eyeVertDistance, SnFieldKindExposedField);
    r.field("aspectMode", aspectMode, SnFieldKindExposedField);
    r.field("projectionMatrix", projectionMatrix, SnFieldKindExposedField);
    r.field("projectionMatrixEnabled", projectionMatrixEnabled, SnFieldKindExposedField);
    addMetadataField(r);
}

void SnViewVolume::applyProjectionMatrix(GCamera& camera) const
{
    if (projectionMatrixEnabled.getValue()) {
        // The matrix is copied afresh on each call, so the mirrored mark is reset along with it.
        camera.customProjection = projectionMatrix.getValue();
        camera.useProjectionMatrix = true;
        camera.projectionMatrixMirrored = false;
    } else {
        camera.useProjectionMatrix = false;
    }
}

bool SnViewVolume::getCamera(GCamera& camera, const Matrix* m)
{
    const Point2d<float>& extent = size.getValue();
    // A focalDistance of 0 falls back to the width of the volume: with size 2 2 the target then
    // lies 2 ahead instead of the default 10.
    const double focal = focalDistance.getValue() == 0 ? extent.x : focalDistance.getValue();
    const double aspect = double(extent.x) / extent.y;
    Point3<float> direction, up;
    placeCamera(camera, m, direction, up);

    camera.perspective = perspective.getValue();
    camera.projectionCenter[0] = center.getValue().x;
    camera.projectionCenter[1] = center.getValue().y;
    camera.eyeDistance = eyeDistance.getValue();
    camera.eyeVertDistance = eyeVertDistance.getValue();
    // Exact names only; any other text keeps the camera's mode.
    static const struct {
        const char* name;
        GAspectMode mode;
    } modes[] = {{"FITX", FITX}, {"FITY", FITY}, {"FIT", FIT}, {"STRETCH", STRETCH}};
    for (const auto& entry : modes)
        if (std::strcmp(aspectMode.getValue().getString(), entry.name) == 0)
            camera.aspectMode = entry.mode;

    aim(camera, direction, up, focal, aspect);
    // aim has derived width and height from fieldOfView. An orthographic volume replaces both with
    // size, so the default is 2 by 2; in perspective, size acts only through the aspect ratio and
    // the focal fallback.
    if (!perspective.getValue()) {
        camera.width = extent.x;
        camera.height = extent.y;
    }
    // Copied even when 0 or less; the overload below relies on finding such values in the camera
    // to know what to fill in.
    camera.zNear = nearDistance.getValue();
    camera.zFar = farDistance.getValue();
    camera.OnChanged();
    applyProjectionMatrix(camera);
    return true;
}

bool SnViewVolume::getCamera(GCamera& camera, const BBox3<float>& box, float zNear, float zFar,
                             const Matrix* m)
{
    const bool answer = getCamera(camera, m);
    const Point3<float> extent = box.max - box.min;
    // An empty box has no usable extent, so the width just set by the call above stands in for it.
    const double e = box.IsEmpty() ? camera.width : std::max({extent.x, extent.y, extent.z});
    // A positive farDistance wins over the caller's limit, which in turn wins over the box.
    // autoZRange is cleared here only when the caller's limit is taken.
    if (camera.zFar <= 0) {
        if (zFar > 0) {
            camera.zFar = zFar;
            camera.autoZRange = false;
        } else {
            camera.zFar = farFromBox(camera, box, e);
        }
    }
    // Has to come after the far distance is settled, because the fallback is a fraction of zFar.
    if (camera.zNear <= 0)
        camera.zNear = zNear > 0 ? zNear : GCamera::znearFactor * camera.zFar;
    applyProjectionMatrix(camera);
    return answer;
}
