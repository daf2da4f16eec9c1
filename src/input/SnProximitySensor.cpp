/*
 * Tests the camera position against a box in the sensor's own coordinates and sends the enter and
 * movement events. Do takes the matrix and camera from the render walk and hands them to Evaluate,
 * which does the work and can also be called directly. Evaluate only ever switches the sensor on;
 * leaving goes through SetUnused, for which the two ThisFrame flags are the record. OnFieldChanged
 * drops what Evaluate has cached.
 */
#include "input/SnProximitySensor.h"

#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/GCameraValue.h"
#include "view/SnSensorRegion.h"

SN_NODE_IMPLEMENT(SnProximitySensor, SnSensor)
SN_NODE_IMPLEMENT(SnProximitySensor2D, SnSensor)

SnProximitySensor::SnProximitySensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("position", position, SnFieldKindEventOut);
    r.field("orientation", orientation, SnFieldKindEventOut);
    r.field("enterTime", enterTime, SnFieldKindEventOut);
    r.field("exitTime", exitTime, SnFieldKindEventOut);
    r.field("centerOfRotation", centerOfRotation, SnFieldKindEventOut, SnFieldEntry::x3dOnly);
    addMetadataField(r);
}

int SnProximitySensor::Do(GglRenderTraversal& t)
{
    // Set ahead of the early return, so the sensor counts as met even when this walk does not
    // evaluate proximity or has no camera.
    traversedThisFrame = true;
    if (!t.proximitySensors || !t.camera)
        return 0;
    // Without a matrix stack the identity is used, which takes world coordinates as the sensor's
    // own.
    GMatrixStack* placed = GMatrixStack::Current(t);
    const Matrix identity;
    return Evaluate(placed ? placed->GetInverse() : identity, *t.camera, t.player);
}

int SnProximitySensor::Evaluate(const Matrix& inverse, const GCamera& camera,
                                IBrowserContext* player)
{
    traversedThisFrame = true;
    if (!enabled.getValue())
        return 0;
    const Point3<float>& s = size.getValue();
    // Only a size of zero on all three axes means no box; 4 0 4 passes on to the region test.
    if (s.x == 0 && s.y == 0 && s.z == 0)
        return 0;
    // Worked out once per size and kept until OnFieldChanged sets it back to -1.
    if (infiniteBox < 0)
        infiniteBox = SnSensorRegionInfinite(s) ? 1 : 0;
    // Read before isActive is set below, so the position and orientation tests further down still
    // see this call as an entry and send both.
    const bool wasActive = isActive.getValue();
    // For a sensor moved by 10 0 0, a camera at 12 0 0 becomes 2 0 0 here; with center 0 0 0 and
    // size 6 6 6 that lies within -3 to 3, so it is inside.
    const Point3<float> viewer = inverse * camera.position;
    if (infiniteBox == 1 || SnSensorRegionInside(viewer, center.getValue(), s)) {
        insideThisFrame = true;
        if (!wasActive) {
            isActive.setValue(true);
            enterTime.setValue(player ? player->getTime() : 0);
            if (player)
                player->AddActiveProximitySensor(this);
        }
        // Not-a-number counts as a change.
        if (!wasActive || !(viewer == lastPosition))
            position.setValue(viewer);
        // The camera's up vector is turned into the sensor's frame as well, so the orientation
        // is right under rotated transforms.
        const Point3<float> target = inverse * camera.target;
        Point3<float> up = RotateOnly(inverse, camera.up);
        // A zero vector has no direction to normalize and is passed on as it is.
        if (up.Length() > 0)
            up.Normalize();
        Vector3t<float> axis;
        float angle = 0;
        ConvertCameraToOrientation(viewer, target, up, axis, angle);
        const Rotation turned(axis.x, axis.y, axis.z, angle);
        // Compared apart from the position, so a viewer turning on the spot sends orientation
        // alone. lastOrientation is the value last sent.
        if (!wasActive || !(turned == lastOrientation)) {
            orientation.setValue(turned);
            lastOrientation = turned;
        }
    }
    // Stored for a viewer outside the box too; the next entry sends its position regardless,
    // because wasActive is false then.
    lastPosition = viewer;
    return 1;
}

int SnProximitySensor::OnFieldChanged(SnField* field)
{
    if (field == &center || field == &size || field == &enabled) {
        setRedraw();
        infiniteBox = -1;
        // No longer matches a real viewer position, so the next evaluation inside the box sends
        // position even if the viewer stood still.
        lastPosition = Point3<float>(-1e35f, 0, 0);
    }
    return SnSensor::OnFieldChanged(field);
}

void SnProximitySensor::SetUnused(double time)
{
    SnSensorRegionLeave(isActive, exitTime, time);
}

bool SnProximitySensor::getBBoxEx(BBox3<float>& box)
{
    return SnSensorRegionBox(center, size, box);
}

SnProximitySensor2D::SnProximitySensor2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("position", position, SnFieldKindEventOut);
    r.field("orientation", orientation, SnFieldKindEventOut);
    r.field("enterTime", enterTime, SnFieldKindEventOut);
    r.field("exitTime", exitTime, SnFieldKindEventOut);
    addMetadataField(r);
}
