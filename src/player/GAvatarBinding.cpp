/*
 * Looks up an avatar's eventIns by name when a target is set, then sends to them by stored index.
 * An index means something only for the node it was looked up on, so each setter replaces the
 * target together with its indexes. EventIn answers -1 for a null node or a missing event and Send
 * ignores negative indexes, so callers can send without testing first.
 */
#include "player/GAvatarBinding.h"

#include <cstdio>

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

int GAvatarBinding::EventIn(SnNode* node, const char* name, TypeId type)
{
    const SnFieldData* data = node ? node->getFieldData() : nullptr;
    return data ? data->getEventInIndex(node, name, type) : -1;
}

bool GAvatarBinding::HasEventOut(SnNode* node, const char* name)
{
    const SnFieldData* data = node ? node->getFieldData() : nullptr;
    return data && data->getEventOutIndex(node, name, false) >= 0;
}

void GAvatarBinding::Send(SnNode* target, int index, SnField& value)
{
    if (target && index >= 0)
        SnNode::sendEventIn(&value, target, short(index));
}

void GAvatarBinding::SendNamed(SnNode* target, const char* name, SnField& value)
{
    Send(target, EventIn(target, name, value.Id()), value);
}

bool GAvatarBinding::SetTransformTarget(SnNode* node)
{
    transformTarget = node;
    positionIndex = EventIn(node, "set_translation", SnSFVec3f::info);
    // Tried only when set_translation is missing, so a node with both is moved by set_translation.
    if (positionIndex < 0)
        positionIndex = EventIn(node, "set_position", SnSFVec3f::info);
    rotationIndex = EventIn(node, "set_rotation", SnSFRotation::info);
    scaleIndex = EventIn(node, "set_scale", SnSFVec3f::info);
    // Scale does not count here: a node without set_scale is still accepted, and scale events sent
    // to its index of -1 are dropped.
    return positionIndex >= 0 && rotationIndex >= 0;
}

bool GAvatarBinding::SetSwitchTarget(SnNode* node)
{
    switchTarget = node;
    whichChoiceIndex = EventIn(node, "set_whichChoice", SnSFInt32::info);
    return whichChoiceIndex >= 0;
}

void GAvatarBinding::SetEventTarget(SnNode* node)
{
    eventTarget = node;
    enterWorldIndex = EventIn(node, "enterWorld", SnSFTime::info);
    leaveWorldIndex = EventIn(node, "leaveWorld", SnSFTime::info);
    beginMoveIndex = EventIn(node, "beginMove", SnSFTime::info);
    endMoveIndex = EventIn(node, "endMove", SnSFTime::info);
}

void GAvatarBinding::SetGestureTarget(SnNode* node)
{
    gestureTarget = node;
    gestureIndex = EventIn(node, "set_gesture", SnSFInt32::info);
    gestureEventIns.clear();
    // The first missing number ends the list: with set_gesture1, set_gesture2 and set_gesture4
    // only two indexes are stored. A null node fails at once and leaves the list empty.
    for (int n = 1;; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "set_gesture%d", n);
        const int index = EventIn(node, name, SnSFTime::info);
        if (index < 0)
            break;
        gestureEventIns.push_back(index);
    }
}

void GAvatarBinding::PlayGesture(int n, SnField& time, SnField& value) const
{
    if (!gestureTarget)
        return;
    // With two stored indexes, n = 0 sends time to set_gesture1, while n = 2 or a negative n sends
    // value to set_gesture. The caller must have put the number into value, as n itself is not
    // copied there.
    if (n >= 0 && n < int(gestureEventIns.size()))
        Send(gestureTarget.get(), gestureEventIns[size_t(n)], time);
    else
        Send(gestureTarget.get(), gestureIndex, value);
}

// Assigns a newly made binding, so the member initializers in the struct decide the cleared state
// and a new index member needs its -1 there.
void GAvatarBinding::Clear()
{
    *this = GAvatarBinding();
}
