/*
 * Publishes the description of a menu and files the sensor with the player when it is first drawn.
 * Drawing yields nothing visible from it.
 */
#include "input/SnMenuSensor.h"

#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMenuSensor, SnSensor)

SnMenuSensor::SnMenuSensor()
{
    // The starting keyword; position is exposed, so a world can replace it.
    position.editValue() = "BOTTOM";
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("title", title, SnFieldKindExposedField);
    r.field("choices", choices, SnFieldKindExposedField);
    r.field("descriptions", descriptions, SnFieldKindExposedField);
    r.field("position", position, SnFieldKindExposedField);
    r.field("ghosted", ghosted, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("choice", choice, SnFieldKindEventOut);
    addPlainMetadataField(r);
}

int SnMenuSensor::Do(GglRenderTraversal& t)
{
    // The flag keeps a sensor already filed from being registered again at each drawing. Without a
    // player nothing is filed, and a later drawing tries again.
    if (!(getFlags() & SnNode::registered) && t.player)
        t.player->Register(this);
    return 0;
}
