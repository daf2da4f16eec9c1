#pragma once
// SnFog and SnFog2: fog that blends distant geometry into a colour. The bound fog is handed to
// the render state when it is bound and again after its fields change. fogType names OpenGL's
// formula ("LINEAR"/"linear", "EXPONENTIAL"/"exp", "EXPONENTIAL2"/"exp2"); visibilityRange 0
// means no fog. SnFog2 adds a start distance and the choice of radial distance.

#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"
#include "view/SnBindableNode.h"

class INavigationContext;
class GRenderState;
class GglRenderTraversal;
class Matrix;

class SnFog : public SnBindableNode {
    SN_NODE_DECLARE(SnFog);

public:
    SnFog();

    // Hands the event to the player's fog binding (also for SnFog2).
    void set_bind(SnField* value) override;

    // A change of the bound fog other than isBound asks for a redraw.
    int OnFieldChanged(SnField* field) override;

    // Puts the fog into the player's render state, its distances carried into the bound
    // viewpoint's frame; a range of 0 (or less, or not a number) switches fog off. Answers 1.
    int Apply(INavigationContext* player);
    // Puts the fog into the traversal's render state without a viewpoint frame and records the
    // node as the traversal's fog. Answers 1.
    int Apply(GglRenderTraversal& traversal);

    SnSFColor color;
    SnSFString fogType;
    SnSFFloat visibilityRange;

protected:
    // Sets the fog on the render state with the given distances, or switches it off.
    void applyTo(GRenderState& state, bool scaled, const Matrix* frame);
    // The fog type when it is one the render state knows; else "LINEAR", with a warning.
    const char* usableFogType();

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
