#pragma once
// SnFog and SnFog2: fog that blends distant geometry into a colour. The bound fog is handed to
// the render state when it is bound and again after its fields change. fogType names OpenGL's
// formula ("LINEAR"/"linear", "EXPONENTIAL"/"exp", "EXPONENTIAL2"/"exp2"); visibilityRange 0
// means no fog. SnFog2 adds a start distance and the choice of radial distance.

#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "view/SnBindableNode.h"

class SnFog : public SnBindableNode {
    SN_NODE_DECLARE(SnFog);

public:
    SnFog();

    // Hands the event to the player's fog binding (also for SnFog2).
    void set_bind(SnField* value) override;

    // A change of the bound fog other than isBound asks for a redraw.
    int OnFieldChanged(SnField* field) override;

    SnSFColor color;
    SnSFString fogType;
    SnSFFloat visibilityRange;

protected:
    // color, fogType and visibilityRange; then the binding pair, set_bind and isBound.
    void addFogFields(SnFieldRegistration& registration);
    void addBindFields(SnFieldRegistration& registration);
};

class SnFog2 : public SnFog {
    SN_NODE_DECLARE(SnFog2);

public:
    SnFog2();

    SnSFFloat visibilityStart;
    SnSFFloat density {1};  // stored only: no formula uses it
    SnSFBool radial;
};
