#pragma once
// SnAvatar: the node "Avatar": an Inline whose file holds an avatar's body. Once the file is in
// place it picks the avatar node among the file's root nodes, wraps it where needed in a
// Transform (to place it), a Switch (to hide it) and a TouchSensor (to touch it), routes its own
// fields to them, and hands the avatar node the shared zone, URL, nickname and pilot flag.

#include "player/GAvatarBinding.h"
#include "player/SnInline.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class SnAvatar : public SnInline {
    SN_NODE_DECLARE(SnAvatar);

public:
    SnAvatar();

    // avatarNode becomes the first of nodes that is not a WorldInfo, NavigationInfo, light or
    // viewpoint (notified); kept when there is none.
    void set_avatarNode(SnMFNode* nodes);
    // Gesture n from 1: the time to the avatar's "set_gesture<n>", else n to "set_gesture".
    void set_gesture(SnField* value);
    // Prepares the avatar once, then the Inline's preparation of the new children.
    int PrepareChildren(GTraversal& caller, GPlayer* player) override;
    // Drops the binding, then the Inline's unloading.
    bool Unload() override;

    SnSFVec3f position;
    SnSFRotation rotation;
    SnSFVec3f scale;  // 1 1 1, the Transform's own default
    SnMFFloat avatarSize;
    SnSFInt32 whichChoice;
    SnSFBool isOver;
    SnSFTime touchTime;  // -1
    SnSFString nickname;
    SnMFString chatGesture;
    SnSFBool isAvatar;
    SnSFBool isPilot;
    SnSFString avatarURL;
    SnMFString properties;
    SnSFNode avatarNode;

    const GAvatarBinding& getBinding() const { return binding; }

private:
    void prepare(GPlayer* player);
    void route(SnNode* from, int fromIndex, SnNode* to, int toIndex);

    GAvatarBinding binding;
    Ref<SnNode> touchTarget;
    int isOverIndex = -1, touchTimeIndex = -1, chatGestureIndex = -1;
};
