// GPlayer: the lists of active proximity and visibility sensors. The render walk finds a sensor
// active and lists it; after each frame the player deactivates every listed sensor the frame did
// not find inside (or visible), also one that was not walked at all. Menu sensors met while
// drawing are filed with the scene information.

#include "input/SnMenuSensor.h"
#include "input/SnProximitySensor.h"
#include "input/SnVisibilitySensor.h"
#include "player/GPlayer.h"
#include "player/GZoneRole.h"
#include "player/SnSceneInfo.h"

namespace {

// Drops from list every sensor not seen in the frame, sending its leaving; clears the marks of
// every sensor inspected and announces a changed list once. Answers the sensors kept.
template <class Sensor> int InActivateRegionSensors(SnMFNode& list, bool Sensor::*seen, double time)
{
    for (int i = 0; i < list.getNum();) {
        auto* sensor = dynamic_cast<Sensor*>(list.get1(i));
        if (!sensor) {
            list.deleteElementSwap(i);
            continue;
        }
        const bool keep = sensor->getRefCount() > 1 && sensor->isActive.getValue() &&
            sensor->traversedThisFrame && sensor->*seen;
        sensor->traversedThisFrame = false;
        sensor->*seen = false;
        if (keep) {
            ++i;
            continue;
        }
        // The list may hold the last reference: keep the sensor while it sends its events.
        const Ref<SnNode> held(sensor);
        if (sensor->isActive.getValue())
            sensor->SetUnused(time);
        list.deleteElementSwap(i);
    }
    if (list.hasChanged()) {
        list.clearFlags(SnField::changed);
        list.OnTrigger();
    }
    return list.getNum();
}

void AddOnce(SnMFNode& list, SnNode* sensor)
{
    if (sensor && list.find(sensor) < 0)
        list.append(sensor);
}

}  // namespace

void GPlayer::AddActiveProximitySensor(SnNode* sensor)
{
    AddOnce(activeProximitySensors, sensor);
}

void GPlayer::AddActiveVisibilitySensor(SnNode* sensor)
{
    AddOnce(activeVisibilitySensors, sensor);
}

int GPlayer::InActivateProximitySensors()
{
    return InActivateRegionSensors(activeProximitySensors, &SnProximitySensor::insideThisFrame,
                                   getTime());
}

int GPlayer::InActivateVisibilitySensors()
{
    return InActivateRegionSensors(activeVisibilitySensors, &SnVisibilitySensor::visibleThisFrame,
                                   getTime());
}

int GPlayer::InActivateZones()
{
    const double time = getTime();
    for (int i = 0; i < activeZones.getNum();) {
        SnNode* node = activeZones.get1(i);
        GZoneRole* zone = dynamic_cast<GZoneRole*>(node);
        if (!zone) {
            ++i;  // not a zone: left alone
            continue;
        }
        const bool rendered = zone->TakeRendered();
        const bool used = node->getRefCount() > 1;
        if (used && zone->ZoneActive() && rendered) {
            ++i;
            continue;
        }
        // The list may hold the last reference: keep the zone while it sends its events.
        const Ref<SnNode> held(node);
        if (used && zone->ZoneActive())
            zone->LeaveZone(time);
        activeZones.deleteElementSwap(i);
    }
    if (activeZones.hasChanged()) {
        activeZones.clearFlags(SnField::changed);
        activeZones.OnTrigger();
    }
    return activeZones.getNum();
}

void GPlayer::Register(SnMenuSensor* sensor)
{
    if (!sensor || !sceneInfo)
        return;
    sceneInfo->RegisterSensor(sensor);
    sensor->setFlags(SnNode::registered);
}
