/*
 * Turns cameras and viewpoint nodes into plain values that can be blended, and turns such values
 * back into a camera. A value is filled by one of the Set methods, mixed by Interpolate or
 * InterpolateTarget and written out by SetCamera. Orientations are turns away from a default view
 * that looks along (0, 0, -1) with (0, 1, 0) up, and both directions of the conversion rely on
 * that convention. ApplyCameraOp stands apart and maps operation names to camera changes.
 */
#include "view/GCameraValue.h"

#include <cmath>
#include <cstring>

#include "nodes/animation/CInterpolatorAsVrmlScript.h"
#include "render/GCamera.h"
#include "view/SnViewVolume.h"

namespace {

// Compared with squared lengths, so it stands for a length of 0.0001.
constexpr float kCameraParallelLimit = 1e-8f;

// A direction turned by an orientation.
Point3<float> TurnedBy(const Quaternation& q, const Point3<float>& v)
{
    Vector3t<float> axis;
    double angle;
    q.GetAxisRotation(axis, angle);
    return RotateOnly(RotationAxisMatrix(axis, angle), v);
}

}  // namespace

// Works in two turns: the first brings the default direction onto the view direction, the second
// rolls the turned up vector onto the wanted one. The up vector need not be perpendicular to the
// view, since its part along the view is removed, but it must not be parallel to it, or nothing is
// left.
Quaternation CameraOrientation(const Point3<float>& position, const Point3<float>& target,
                               const Point3<float>& up)
{
    const Point3<float> d = (target - position).Normalized();
    const Point3<float> upUnit = up.Normalized();
    const Point3<float> u = (upUnit - d * upUnit.Dot(d)).Normalize();

    // From the default direction (0, 0, -1) to d.
    Quaternation q1;
    // This is (0, 0, -1) x d, and -d.z is the cosine between the two. For d (1, 0, 0) the axis is
    // (0, -1, 0) and the cosine 0, a quarter turn.
    const Point3<float> axis1(d.y, -d.x, 0);
    if (axis1.Length2() >= kCameraParallelLimit)
        q1.SetAxisRotationCos(axis1.Normalized(), -d.z);
    else if (d.z > 0)
        q1.SetAxisRotation(0, 1, 0, M_PI);

    // From the turned default up to u.
    const Point3<float> v = TurnedBy(q1, Point3<float>(0, 1, 0));
    Point3<float> axis2 = v.Cross(u);
    if (axis2.Length2() < kCameraParallelLimit) {
        axis2 = Point3<float>(0, -u.z, u.y);
        if (u.y * u.y + u.z * u.z < kCameraParallelLimit)
            axis2 = Point3<float>(u.z, 0, -u.x);
    }
    Quaternation q2;
    q2.SetAxisRotationCos(axis2.Normalized(), v.Dot(u));
    // q1 acts first: q2 was worked out from the up vector that q1 had already turned.
    return q2 * q1;
}

void ConvertCameraToOrientation(const Point3<float>& position, const Point3<float>& target,
                                const Point3<float>& up, Vector3t<float>& axis, float& angle)
{
    double a;
    CameraOrientation(position, target, up).GetAxisRotation(axis, a);
    angle = float(a);
}

// The orientation is rebuilt from two carried directions, normalised so that a scale in the matrix
// does not disturb it. Both are read before the orientation is overwritten. Field of view, width
// and height are not scaled.
void GCameraValue::Carry(const Matrix& m)
{
    const Point3<float> direction = RotateOnly(m, TurnedBy(orientation, Point3<float>(0, 0, -1)));
    const Point3<float> upward = RotateOnly(m, TurnedBy(orientation, Point3<float>(0, 1, 0)));
    position = m * position;
    center = m * center;
    orientation =
        CameraOrientation(position, position + direction.Normalized(), upward.Normalized());
}

void GCameraValue::Set(const GCamera& camera, const Matrix* m)
{
    linear = false;
    position = camera.position;
    // Without a centre of its own the camera turns about its target.
    center = camera.useCenter ? camera.center : camera.target;
    fieldOfView = float(camera.GetFovY());
    width = float(camera.width);
    height = float(camera.height);
    // Kept as a number so that a blend can pass gradually between parallel and perspective views.
    perspective = camera.perspective ? 1.0f : 0.0f;
    orientation = CameraOrientation(camera.position, camera.target, camera.up);
    if (m)
        Carry(*m);
}

// Answers 0 for a null node or one that is not a viewpoint, with everything but the linear flag
// left as it was.
int GCameraValue::Set(GCameraInterpolator&, SnNode* node, const Matrix* m)
{
    linear = false;
    if (!node || !node->IsA(SnViewpoint::info))
        return 0;
    auto* viewpoint = static_cast<SnViewpoint*>(node);
    viewpoint->orientation.getValue().get(orientation);
    position = viewpoint->position.getValue();
    center = viewpoint->centerOfRotation.getValue();
    fieldOfView = viewpoint->fieldOfView.getValue();
    if (node->IsA(SnViewVolume::info)) {
        auto* volume = static_cast<SnViewVolume*>(node);
        width = volume->size.getValue().x;
        height = volume->size.getValue().y;
        perspective = volume->perspective.getValue() ? 1.0f : 0.0f;
    } else {
        // A plain viewpoint has no volume size, so it gets a 2 by 2 perspective view.
        width = height = 2;
        perspective = 1;
    }
    if (m)
        Carry(*m);
    return 1;
}

// f 0 gives a and f 1 gives b: fields of view 0.8 and 1.2 at f 0.25 give 0.9. The linear flag is
// not blended but comes from the destination.
void GCameraValue::Interpolate(const GCameraValue& a, const GCameraValue& b, float f)
{
    InterpolateSphereSpin(f, a.orientation, b.orientation, orientation, 0);
    const float g = 1 - f;
    position = a.position * g + b.position * f;
    center = a.center * g + b.center * f;
    width = a.width * g + b.width * f;
    height = a.height * g + b.height * f;
    fieldOfView = a.fieldOfView * g + b.fieldOfView * f;
    perspective = a.perspective * g + b.perspective * f;
    linear = b.linear;
}

void GCameraValue::InterpolateTarget(const GCameraValue& a, const GCameraValue& b,
                                     const Point3<float>& centre, float f,
                                     CInterpolatorAsVrmlScript* script)
{
    // Without a ready script, or when the destination asks for a linear move, the plain blend
    // takes over.
    if (!script || !script->IsReady() || b.linear) {
        Interpolate(a, b, f);
        return;
    }
    script->setFrom(a.position, a.orientation, a.fieldOfView);
    script->setDest(b.position, b.orientation, b.fieldOfView);
    script->setCenter(centre);
    script->set_fraction(f);
    script->getCurr(&position, &orientation, &fieldOfView);
    // The script delivers only position, orientation and field of view, so the remaining values
    // are blended here.
    const float g = 1 - f;
    width = a.width * g + b.width * f;
    height = a.height * g + b.height * f;
    perspective = a.perspective * g + b.perspective * f;
    linear = b.linear;
}

void SetCamera(GCamera* camera, const GCameraValue& value, const Matrix* m)
{
    if (!camera)
        return;
    // Distance and ratio are read before the camera is overwritten. A value holds no target
    // distance, so the camera keeps its own.
    const float d = camera->GetTargetDistance();
    const double ratio = camera->height != 0 ? camera->width / camera->height : 1.0;
    Point3<float> direction = TurnedBy(value.orientation, Point3<float>(0, 0, -1));
    Point3<float> upward = TurnedBy(value.orientation, Point3<float>(0, 1, 0)).Normalize();
    camera->position = value.position;
    camera->center = value.center;
    if (m) {
        camera->position = *m * camera->position;
        camera->center = *m * camera->center;
        direction = RotateOnly(*m, direction);
        upward = RotateOnly(*m, upward);
    }
    direction.Normalize();
    upward.Normalize();
    camera->target = camera->position + direction * d;
    camera->up = upward;
    // The height seen at the target distance, the reverse of GetFovY. At 90 degrees and distance
    // 5, k is 10; with ratio 1.5 and full perspective the view is 15 by 10. At perspective 0.5 and
    // a value height of 2, the height is 0.5 * 10 + 0.5 * 2 = 6.
    const double k = 2 * std::tan(value.fieldOfView / 2) * d;
    const double p = value.perspective;
    camera->width = std::isfinite(ratio) ? ratio * k * p + (1 - p) * value.width : value.width;
    camera->height = k * p + (1 - p) * value.height;
    camera->OnChanged();
}

// Answers 0 once an operation has been applied and -1 for a null argument or an unknown name;
// names must match exactly. How many components of v count depends on the operation. Branches that
// write camera fields directly call OnChanged themselves.
int ApplyCameraOp(GCamera* camera, const char* op, const Point3<float>& v)
{
    if (!camera || !op)
        return -1;
    auto is = [op](const char* name) { return std::strcmp(op, name) == 0; };
    GCamera& c = *camera;
    if (is("dolly"))
        c.Dolly(v.x, v.y, v.z, 0);
    else if (is("orbit"))
        c.Orbit(v.x, v.y, 1);
    else if (is("orbit-center"))
        c.OrbitCenter(v.x, v.y, 0, c.useCenter ? c.center : c.target, 0, false);
    else if (is("pan")) {
        // The z component is a roll, applied after the pan.
        c.Pan(v.x, v.y, 0);
        c.Roll(v.z);
    } else if (is("roll"))
        c.Roll(v.x);
    else if (is("zoom"))
        c.Zoom(v.x);
    else if (is("setPosition")) {
        c.position = v;
        c.OnChanged();
    } else if (is("setTarget")) {
        c.target = v;
        c.OnChanged();
    } else if (is("setUp")) {
        c.up = v;
        c.OnChanged();
    } else if (is("setDirection"))
        c.SetTargetDirection(v);
    else if (is("setFovY"))
        c.SetFovY(v.x);
    else if (is("setField")) {
        c.width = v.x;
        c.height = v.y;
        c.OnChanged();
    } else if (is("setFocalDistance"))
        c.SetFocalDistance(v.x);
    else if (is("setStereoEyeDistance")) {
        c.eyeDistance = v.x;
        c.OnChanged();
    } else if (is("setStereoEyeVertDistance")) {
        c.eyeVertDistance = v.x;
        c.OnChanged();
    } else if (is("setZNearFactor"))
        GCamera::znearFactor = v.x;
    else if (is("setZRange")) {
        c.zNear = v.x;
        c.zFar = v.y;
        c.OnChanged();
    } else if (is("straighten"))
        c.Straighten();
    else
        return -1;
    return 0;
}
