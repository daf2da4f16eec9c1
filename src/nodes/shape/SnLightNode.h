#pragma once
// SnLightNode: the base of the DirectionalLight, PointLight and SpotLight nodes. A light programs
// one numbered light slot of the render state with its colours, intensities, position or
// direction, attenuation and cone. It re-programs the slot only after a field change or when its
// place in the world moved; otherwise it only switches the slot on again.
//
// Each concrete class registers the shared fields in its own table order, followed by "global"
// and "metadata" (both X3D only).

#include <initializer_list>
#include <utility>

#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "render/GNodeRoles.h"
#include "render/GRenderTypes.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class GCamera;
class GRenderState;
class GglRenderTraversal;

class SnLightNode : public SnChildNode, public GLightRole {
    SN_NODE_DECLARE_ABSTRACT(SnLightNode);

public:
    SnLightNode();

    // Node flag: registered with the player as a global light; never cleared.
    static constexpr uint32_t registeredLight = 0x2;
    bool isRegistered() const { return (getFlags() & registeredLight) != 0; }
    void markRegistered() { setFlags(registeredLight); }
    // The player's count of the frame in which it last applied this light as a global one.
    int32_t appliedGlobally = -1;

    using SnChildNode::Do;
    // A light that is on takes the next light slot for the rest of its group: it pushes a light
    // element and applies it. Answers 1, or 0 when the light is off or the walk scopes no lights.
    int Do(GTraversal& t) override;

    // Programs slot with the light placed by the model matrix, or only switches it on again when
    // nothing changed. Answers 1 when the slot is used for the light, 0 when it lies beyond the
    // render state's lights. The base sets nothing.
    int Apply(GRenderState* rs, int slot, GCamera* camera, const Matrix& model) override;
    // Switching a light off is left to the slot cut-backs: nothing to do.
    void ApplyOff(GRenderState* rs) { }

    // Any change makes the next application program the slot in full; a redraw is asked for
    // when the light is on or "on" itself changed.
    int OnFieldChanged(SnField* field) override;
    bool isChanged() const { return changed; }

    SnSFBool on {true};
    SnSFFloat ambientIntensity;
    SnSFFloat intensity;
    SnSFColor color;
    SnSFVec3f attenuation;  // a field of the positional lights only
    SnSFBool global {false};

protected:
    // The render visit of the positional lights: a global light registers with the player on
    // its first visit and is scoped for that frame; afterwards the player applies it while the
    // walk's global-lights flag is set, and the walk leaves it alone.
    int doPositional(GglRenderTraversal& t);

    using FieldList = std::initializer_list<std::pair<const char*, SnField*>>;
    // Declares and adopts the class's own VRML fields in order, then "global" and "metadata".
    void registerFields(SnFieldRegistration& r, FieldList vrmlFields);

    // The slot test and the handle test shared by every light; false when slot is out of range.
    bool prepareSlot(GRenderState* rs, int slot);
    // A positional light (a full cone for a PointLight): places location by model, repairs an
    // all-zero attenuation and programs the slot when needed.
    int applyPositional(GRenderState* rs, int slot, const Matrix& model,
                        const Point3<float>& location, const Point3<float>* direction, float radius,
                        float beamWidth, float cutOffAngle);
    // The direction under model, of unit length (a zero direction stays zero).
    static Point3<float> worldDirection(const Matrix& model, const Point3<float>& direction);
    // The box of edge radius around location; false when it is empty.
    static bool positionalBox(const Point3<float>& location, float radius, BBox3<float>& box);

    bool changed = true;
    GLightHandle handle;
    Point3<float> lastLocation {-1e30f, 0, 0};
    Point3<float> lastDirection {-1e30f, 0, 0};
};

class SnDirectionalLight : public SnLightNode {
    SN_NODE_DECLARE(SnDirectionalLight);

public:
    SnDirectionalLight();
    using SnLightNode::Do;
    // A global directional light is applied by the player only: never scoped.
    int Do(GglRenderTraversal& t) override;
    int Apply(GRenderState* rs, int slot, GCamera* camera, const Matrix& model) override;

    SnSFVec3f direction;
};

class SnPointLight : public SnLightNode {
    SN_NODE_DECLARE(SnPointLight);

public:
    SnPointLight();
    using SnLightNode::Do;
    int Do(GglRenderTraversal& t) override;
    int Apply(GRenderState* rs, int slot, GCamera* camera, const Matrix& model) override;
    // Every prototype instance gets a light of its own: always true.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;
    bool getBBoxEx(BBox3<float>& box) const;

    SnSFVec3f location;
    SnSFFloat radius;
};

class SnSpotLight : public SnLightNode {
    SN_NODE_DECLARE(SnSpotLight);

public:
    SnSpotLight();
    using SnLightNode::Do;
    int Do(GglRenderTraversal& t) override;
    int Apply(GRenderState* rs, int slot, GCamera* camera, const Matrix& model) override;
    bool computeCopyOnInstance(SnCopyContext& ctx) override;
    bool getBBoxEx(BBox3<float>& box) const;

    SnSFVec3f location;
    SnSFVec3f direction;
    SnSFFloat cutOffAngle;
    SnSFFloat beamWidth;
    SnSFFloat radius;
};
