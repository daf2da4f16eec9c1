/*
 * Turns position, orientation and field of view into a camera. Both getCamera overloads start from
 * the camera passed in: they keep its distance to the target and its aspect ratio, let placeCamera
 * set position, centre and directions, and let aim derive target, width and height. The overload
 * with a box also chooses near and far distances and hands the box to the camera as its world
 * reference.
 */
#include "view/SnViewpoint.h"

#include <algorithm>
#include <cmath>

#include "render/GCamera.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnViewpoint, SnViewpointNode)

SnViewpoint::SnViewpoint() : fieldOfView(static_cast<float>(M_PI / 4))
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addSetBind(r);
    r.field("fieldOfView", fieldOfView, SnFieldKindExposedField);
    r.field("jump", jump, SnFieldKindExposedField);
    r.field("orientation", orientation, SnFieldKindExposedField);
    r.field("position", position, SnFieldKindExposedField);
    r.field("description", description, SnFieldKindField);
    r.field("bindTime", bindTime, SnFieldKindEventOut);
    addIsBound(r);
    r.field("centerOfRotation", centerOfRotation, SnFieldKindExposedField, SnFieldEntry::x3dOnly);
    addMetadataField(r);
}

void SnViewpoint::placeCamera(GCamera& camera, const Matrix* m, Point3<float>& direction,
                              Point3<float>& up) const
{
    const Rotation& o = orientation.getValue();
    const Matrix rotation = RotationAxisMatrix(Point3<float>(o.x, o.y, o.z), o.angle);
    // An unturned viewpoint looks along -z with +y up. A half turn about y makes it look along +z
    // and leaves up as it was.
    direction = RotateOnly(rotation, Point3<float>(0, 0, -1));
    up = RotateOnly(rotation, Point3<float>(0, 1, 0)).Normalize();

    camera.position = position.getValue();
    camera.center = centerOfRotation.getValue();
    // A centre given by the file, a route or a script counts, even 0 0 0.
    camera.useCenter = !centerOfRotation.isDefaultValue();
    // Position and centre are transformed as points, the two directions without translation. A
    // scale in the matrix would stretch the directions, hence the normalizing afterwards, which
    // aim needs to put the target at the right distance.
    if (m) {
        camera.position = *m * camera.position;
        camera.center = *m * camera.center;
        direction = RotateOnly(*m, direction);
        up = RotateOnly(*m, up);
    }
    direction.Normalize();
    up.Normalize();
}

double SnViewpoint::farFromBox(const GCamera& camera, const BBox3<float>& box, double e)
{
    const Point3<float>& p = camera.position;
    const bool inside = !box.IsEmpty() && p.x >= box.min.x && p.x <= box.max.x &&
        p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z && p.z <= box.max.z;
    // For a box 10 wide about the origin, a camera at (0, 0, 2) is inside and gets max(15, 12) =
    // 15; one at (0, 0, 30) is outside and gets max(30, 40) = 40. The second term keeps the far
    // plane behind the box however distant the camera is.
    double far = inside ? 1.5 * e : 3 * e;
    // An empty box's corners are the largest floats of opposite signs: their mean is the origin,
    // where a corner plus half the extent would overflow.
    const Point3<float> centre = (box.min + box.max) * 0.5f;
    return std::max(far, e + double((p - centre).Length()));
}

void SnViewpoint::aim(GCamera& camera, const Point3<float>& direction, const Point3<float>& up,
                      double distance, double aspect) const
{
    camera.target = camera.position + direction * float(distance);
    camera.up = up;
    // The full height seen at the target: a field of view of 90 degrees at distance 10 gives 20,
    // and an aspect of 1.5 makes the width 30.
    const double h = 2 * std::tan(fieldOfView.getValue() / 2) * distance;
    camera.height = h;
    camera.width = h * aspect;
}

bool SnViewpoint::getCamera(GCamera& camera, const Matrix* m)
{
    // Distance and aspect must be read first, since placeCamera overwrites the position and aim
    // the target, width and height.
    const double d = (camera.position - camera.target).Length();
    const double aspect = camera.width / camera.height;
    Point3<float> direction, up;
    placeCamera(camera, m, direction, up);
    aim(camera, direction, up, d, aspect);
    camera.OnChanged();
    return true;
}

bool SnViewpoint::getCamera(GCamera& camera, const BBox3<float>& box, float zNear, float zFar,
                            const Matrix* m)
{
    const double d = (camera.position - camera.target).Length();
    const double aspect = camera.width / camera.height;
    const bool empty = box.IsEmpty();
    Point3<float> direction, up;
    placeCamera(camera, m, direction, up);
    // The middle of the box serves as centre when the node has none, but useCenter stays false as
    // placeCamera left it.
    if (centerOfRotation.isDefaultValue() && !empty)
        camera.center = box.min + (box.max - box.min) * 0.5f;

    const Point3<float> extent = box.max - box.min;
    double e = std::max({extent.x, extent.y, extent.z});
    // An empty or point-sized box counts as 2 across, so the far distance cannot collapse to 0; an
    // empty one gives 6 below.
    if (empty || e <= 1e-20)
        e = 2;

    camera.autoZRange = true;
    camera.perspective = true;
    if (zFar > 0) {
        camera.zFar = zFar;
        camera.autoZRange = false;
    } else {
        camera.zFar = empty ? 3 * e : farFromBox(camera, box, e);
    }
    // Needs zFar from the step above, of which the fallback is a fraction.
    camera.zNear = zNear > 0 ? zNear : GCamera::znearFactor * camera.zFar;

    aim(camera, direction, up, d, aspect);

    if (!empty)
        camera.SetWorldReference(box);
    camera.ComputeWorldUpFromUp();
    camera.OnChanged();
    return true;
}
