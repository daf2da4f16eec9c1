/*
 * Casts the sensor's own ray against its children whenever ray or enabled changes, and sends the
 * hit as events. OnFieldChanged starts OnTrigger, which builds a private traversal, walks the
 * children by hand and copies the hit into the outputs. Ordinary walks stop at Do, so this is the
 * one place where the children are traversed.
 */
#include "input/SnRayHitSensor.h"

#include "geometry/GRaySelectTraversal.h"
#include "input/SnRayHitInfo.h"
#include "render/GPathElement.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnRayHitSensor, SnSensor)

// Exact face tests, not boxes.
static constexpr int kRayHitSensorPrecision = 2;

SnRayHitSensor::SnRayHitSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("ray", ray, SnFieldKindExposedField);
    r.field("children", children, SnFieldKindExposedField);
    r.field("hitNormal", hitNormal, SnFieldKindEventOut);
    r.field("hitPoint", hitPoint, SnFieldKindEventOut);
    r.field("hitColor", hitColor, SnFieldKindExposedField);
    r.field("hitTexCoord", hitTexCoord, SnFieldKindEventOut);
    r.field("hitMultiTexCoord", hitMultiTexCoord, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("touchTime", touchTime, SnFieldKindEventOut);
    addPlainMetadataField(r);
}

int SnRayHitSensor::Do(GTraversal&)
{
    return enabled.getValue() ? 1 : 0;
}

int SnRayHitSensor::OnFieldChanged(SnField* field)
{
    // Only these two fields cast. The outputs set during a cast take the base class path, so they
    // do not start another one.
    if (field == &ray || field == &enabled) {
        OnTrigger();
        return 0;
    }
    return SnSensor::OnFieldChanged(field);
}

int SnRayHitSensor::OnTrigger()
{
    if (!enabled.getValue()) {
        // Sends FALSE only if the sensor was active, so disabling an idle sensor stays silent.
        if (isActive.getValue())
            isActive.setValue(false);
        return 0;
    }
    // A ray needs a start and an end; points after the second are ignored.
    if (ray.getNum() < 2)
        return 0;
    GRaySelectTraversal t;
    t.mode = GRaySelectTraversal::PICK_SENSORS;
    t.precision = kRayHitSensorPrecision;
    t.hitDetails = true;
    t.player = getBrowser();
    t.ray.Set(ray[0], ray[1]);
    // No camera: back faces are judged from where the ray starts, not from the origin.
    t.eye = ray[0];
    t.InitializeAttributes();
    // The walk starts below this node, so the sensor supplies the path's first element itself.
    GPathElement here(this, nullptr);
    here.field = &children;
    t.currentPath = &here;
    for (int i = 0; i < children.getNum(); i++) {
        // Null children are skipped but still counted: in a list of A, null, B, the path index for
        // B is 2.
        here.index = i;
        if (SnNode* child = children.get1(i))
            child->Traverse(t);
    }
    // Detaches the traversal from the local path element, which is destroyed before it.
    t.currentPath = nullptr;

    const GHitInfo* hit = t.GetHit();
    if (!hit)
        return 0;
    // A zero-length normal gives no direction, so hitNormal then keeps its earlier value.
    if (hit->normal.Length() > 0)
        hitNormal.setValue(hit->normal);
    hitColor.setValue(Point3<float>(hit->color[0], hit->color[1], hit->color[2]));
    hitTexCoord.setValue(Point2d<float>(hit->texCoord[0].x, hit->texCoord[0].y));
    SnRayHitInfo::SendTexCoordSets(hitMultiTexCoord, *hit);
    hitPoint.setValue(hit->worldPoint);
    if (!isActive.getValue())
        isActive.setValue(true);
    // Sent on each hit, even when isActive was already TRUE, and after the other outputs.
    touchTime.setValue(getTime());
    return 1;
}
