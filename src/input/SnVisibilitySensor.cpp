/*
 * Tests a box against the view during the render walk and turns the outcome into enter and exit
 * events. Do records per frame that the sensor was met and whether it was visible, and sends the
 * entering events; SetUnused sends the leaving ones. isActive carries the state between the two.
 */
#include "input/SnVisibilitySensor.h"

#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/SnSensorRegion.h"

SN_NODE_IMPLEMENT(SnVisibilitySensor, SnSensor)

SnVisibilitySensor::SnVisibilitySensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("enterTime", enterTime, SnFieldKindEventOut);
    r.field("exitTime", exitTime, SnFieldKindEventOut);
    r.field("isActive", isActive, SnFieldKindEventOut);
    addMetadataField(r);
    r.field("visibilityLimit", visibilityLimit, SnFieldKindExposedField);
}

int SnVisibilitySensor::Do(GglRenderTraversal& t)
{
    // Set before the first return, so a disabled sensor counts as traversed too, though not as
    // visible.
    traversedThisFrame = true;
    if (!t.visibilitySensors || !enabled.getValue())
        return 0;
    constexpr int kCulled = -4;
    if (!t.CullCheck(center, size, false))
        return kCulled;
    if (visibilityLimit.getValue() > 0) {
        GMatrixStack* placed = GMatrixStack::Current(t);
        const Point3<float> eye = placed ? placed->GetLocalEye(t) : t.eye;
        // The distance runs to the center, not to the nearest side: with a limit of 10, a box
        // whose center is 12 away is out of range even if its near side is 8 away.
        if ((center.getValue() - eye).Length() > visibilityLimit.getValue())
            return kCulled;
    }
    if (!isActive.getValue()) {
        isActive.setValue(true);
        enterTime.setValue(t.player ? t.player->getTime() : 0);
        if (t.player)
            t.player->AddActiveVisibilitySensor(this);
    }
    visibleThisFrame = true;
    return 1;
}

int SnVisibilitySensor::OnFieldChanged(SnField* field)
{
    if (field == &center || field == &size)
        setRedraw();
    return SnSensor::OnFieldChanged(field);
}

void SnVisibilitySensor::SetUnused(double time)
{
    SnSensorRegionLeave(isActive, exitTime, time);
}

bool SnVisibilitySensor::getBBoxEx(BBox3<float>& box)
{
    return SnSensorRegionBox(center, size, box);
}
