#pragma once
// IAvatarMoveTarget: what the user's own avatar offers to hear that the user starts or stops
// moving. The bound avatar node (GPlayer::boundAvatar) implements it when its class knows the
// avatar's beginMove and endMove eventIns; the player asks nothing else of the avatar here.

class SnSFTime;

class IAvatarMoveTarget {
public:
    virtual ~IAvatarMoveTarget() = default;
    // Sends time to the avatar's beginMove eventIn (moving) or its endMove eventIn, when the
    // avatar has that eventIn.
    virtual void SendMove(bool moving, const SnSFTime& time) = 0;
};
