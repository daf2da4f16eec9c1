/*
 * Gives pointing-device sensors their common behaviour: being collected while enabled, drawing
 * nothing, and marking the geometry of their group for picking. The enabled field decides both
 * collection and marking, and is read afresh on each call.
 */
#include "input/SnGeometrySensor.h"

#include "render/GTraversal.h"
#include "render/SnElement.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnGeometrySensor, SnSensor)

SnGeometrySensor::SnGeometrySensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("description", description, SnFieldKindExposedField, SnFieldEntry::x3dOnly);
    r.field("isActive", isActive, SnFieldKindEventOut);
    addMetadataField(r);
}

int SnGeometrySensor::Do(GTraversal&)
{
    return enabled.getValue() ? 1 : 0;
}

int SnGeometrySensor::Do(GglRenderTraversal&)
{
    return 0;
}

bool SnGeometrySensor::NeedMouseDrag()
{
    return true;
}

void SnGeometrySensor::addDescriptionAndMetadata(SnFieldRegistration& registration)
{
    registration.field("description", description, SnFieldKindExposedField, SnFieldEntry::x3dOnly);
    addMetadataField(registration);
}

int SnGeometrySensor::Apply(GTraversal& t, SnNode* group)
{
    if (!enabled.getValue())
        return 0;
    // Without an anchor element in the traversal there is nothing to make a new one from, so the
    // answer is 1 although nothing was pushed.
    auto* current = static_cast<SnWWWAnchorElement*>(t.GetAttribute(SnWWWAnchorElement::attrId));
    if (!current)
        return 1;
    // The new element is filled in before the push, so the traversal gets it with both its sensor
    // and its group set.
    auto* e = static_cast<SnWWWAnchorElement*>(current->NewInstance());
    e->node = this;
    e->group = group;
    t.Push(e);
    return 1;
}
