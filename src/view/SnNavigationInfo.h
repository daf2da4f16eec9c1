#pragma once
// SnNavigationInfo: the NavigationInfo node. The bound one sets the player's navigation: the
// starting mode and whether the user may switch modes, the walking speed, the headlight, the
// avatar's dimensions and the far visibility limit.

#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFNumber.h"
#include "view/SnBindableNode.h"

class INavigationContext;

class SnNavigationInfo : public SnBindableNode {
    SN_NODE_DECLARE(SnNavigationInfo);

public:
    SnNavigationInfo();

    // Hands the event to the player's NavigationInfo binding.
    void set_bind(SnField* value) override;

    // Hands the fields to the player: down direction, visibility limits, avatar size, the
    // navigation mode and whether switching stays allowed. Answers 1.
    int Apply(INavigationContext* player);
    // The avatar size alone. Answers 1.
    int ApplyAvatarSize(INavigationContext* player);

    // By position: collision distance, avatar height, step-over size, and optionally (all three
    // needed) a centre of rotation for examining.
    SnMFFloat avatarSize;
    SnSFBool headlight {true};
    SnSFFloat speed {1};
    SnMFString type;
    SnSFFloat visibilityLimit;
    SnMFString transitionType;  // stored and written only
};
