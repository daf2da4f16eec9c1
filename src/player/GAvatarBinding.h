#pragma once
// GAvatarBinding: what ties an avatar node to the nodes that place, switch and animate it: the
// target nodes (the avatar itself or a wrapper around it) and the indexes of their eventIns
// (-1 when missing). The player keeps one for the user's own avatar.

#include <vector>

#include "base/Ref.h"
#include "base/TypeInfo.h"

class SnField;
class SnNode;

struct GAvatarBinding {
    Ref<SnNode> transformTarget;
    int positionIndex = -1;  // "set_translation", else "set_position" (SFVec3f)
    int rotationIndex = -1;  // "set_rotation" (SFRotation)
    int scaleIndex = -1;     // "set_scale" (SFVec3f)
    Ref<SnNode> switchTarget;
    int whichChoiceIndex = -1;  // "set_whichChoice" (SFInt32)
    Ref<SnNode> gestureTarget;
    int gestureIndex = -1;             // "set_gesture" (SFInt32)
    std::vector<int> gestureEventIns;  // SFTime "set_gesture1", "set_gesture2", … up to a gap
    Ref<SnNode> eventTarget;
    int enterWorldIndex = -1, leaveWorldIndex = -1, beginMoveIndex = -1, endMoveIndex = -1;

    // The index of node's eventIn name of the given field type; -1 when there is none.
    static int EventIn(SnNode* node, const char* name, TypeId type);
    // Whether node has an eventOut of that name, of any type.
    static bool HasEventOut(SnNode* node, const char* name);
    // Sends value to eventIn index of target; nothing when either is missing.
    static void Send(SnNode* target, int index, SnField& value);
    // Sends value to target's eventIn name when it has one of value's type.
    static void SendNamed(SnNode* target, const char* name, SnField& value);

    // Takes node as the transform target with its three indexes; answers whether it has both a
    // position and a rotation eventIn (else it needs a Transform around it).
    bool SetTransformTarget(SnNode* node);
    // Takes node as the switch target; answers whether it has "set_whichChoice".
    bool SetSwitchTarget(SnNode* node);
    void SetEventTarget(SnNode* node);
    // Takes node as the gesture target and lists its numbered gesture eventIns.
    void SetGestureTarget(SnNode* node);

    // Gesture n counting from 0: the time to numbered eventIn n when there is one, else the
    // number itself (value) to "set_gesture".
    void PlayGesture(int n, SnField& time, SnField& value) const;

    // Releases every target and sets every index to -1.
    void Clear();
};
