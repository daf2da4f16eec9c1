#pragma once
// SnCamera: the Camera node, one of the system's own node types. The bound Camera node drives
// the user's navigation directly: constant translation, turn and orbit speeds, the examine
// centre and radius, the collision, gravity and ground switches, the up vector, the
// third-person offset, and immediate or timed moves of the user's position and orientation.
// While one is bound the navigation knows it. It draws nothing.

#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"
#include "view/SnBindableNode.h"

class CNavigation;
class INavigationContext;

class SnCamera : public SnBindableNode {
    SN_NODE_DECLARE(SnCamera);

public:
    SnCamera();

    // Hands the event to the player's Camera binding.
    void set_bind(SnField* value) override;
    // Hands the node to the navigation; answers 1, or 0 without a player. Position,
    // orientation, moveTo, orientTo and examineRadius are not applied here.
    int Apply();
    // TRUE straightens the user's view, bound or not.
    void straighten(SnField* value);
    // The bound node's changes reach the navigation at once; an unbound node's change nothing.
    int OnFieldChanged(SnField* field) override;

    SnSFRotation orientation;
    SnSFVec3f position;
    SnSFString description;
    SnSFTime bindTime {-1};  // not sent: only viewpoints send a bind time
    SnSFVec3f xyz;           // translation speed; z is handed over negated
    SnSFVec3f ypr;           // turn speed: yaw, pitch, roll
    SnSFVec3f yp;            // orbit speed about the examine centre (x and y)
    SnSFVec3f examineCenter;
    SnSFFloat examineRadius;
    SnSFBool gravity {true};
    SnSFBool groundDetect {true};
    SnSFBool collide {true};
    SnSFVec3f moveTo;
    SnSFVec3f orientTo;
    SnSFTime duration {5};
    SnSFVec3f offset;
    SnSFVec3f upVector;

private:
    // The navigation of the node's player, or null.
    CNavigation* Navigation() const;
    void applySwitches(CNavigation& navigation);
    void applySpeeds(CNavigation& navigation);
    // The examine centre (picked from the scene when the field is all 0) and the radius that
    // follows from it.
    void applyExamineCenter(CNavigation& navigation);
    void applyUpVector(INavigationContext& player);
};
