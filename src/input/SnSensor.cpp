/*
 * Gives sensors their shared fields, their filing with the player and their per-instance copying.
 */
#include "input/SnSensor.h"

#include "render/GTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnSensor, SnNodeMetadata)

SnSensor::SnSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    addPlainMetadataField(r);
}

int SnSensor::Do(GTraversal& t)
{
    // The flag test keeps later walks from filing the sensor again; without a player it stays
    // unfiled until a walk brings one.
    if (t.player && !(getFlags() & registered))
        t.player->RegisterNode(this);
    return 1;
}

void SnSensor::addPlainMetadataField(SnFieldRegistration& registration)
{
    registration.field("metadata", metadata, SnFieldKindExposedField);
}

bool SnSensor::computeCopyOnInstance(SnCopyContext& ctx)
{
    // Set before the base class decides, so the mark is already there when it runs.
    setFlags(copyOnInstance);
    return SnNodeMetadata::computeCopyOnInstance(ctx);
}
