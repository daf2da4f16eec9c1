/*
 * Lets light nodes push themselves as light elements during a walk and program a numbered slot of
 * the render state when applied. The changed flag, the light handle and the last world location
 * and direction decide between programming in full and just enabling the slot. A field change sets
 * the flag, a moved light sets it in Apply, and full programming clears it. For global lights, the
 * render visit compares appliedGlobally with the player's frame count, so a light the player has
 * already applied in this frame is not scoped again.
 */
#include "nodes/shape/SnLightNode.h"

#include <algorithm>

#include "nodes/shape/ShapeFieldFlags.h"
#include "render/GRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "render/SnElement.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnLightNode, SnChildNode)
SN_NODE_IMPLEMENT(SnDirectionalLight, SnLightNode)
SN_NODE_IMPLEMENT(SnPointLight, SnLightNode)
SN_NODE_IMPLEMENT(SnSpotLight, SnLightNode)

namespace {
// Pi radians measured from the axis reaches every direction, which lets a point light go through
// the spot light call.
const float kFullCone = 3.1415927f;
const Point3<float> kDown(0, 0, -1);
}  // namespace

SnLightNode::SnLightNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    intensity.editValue() = 1;
    color.editValue() = Point3<float>(1, 1, 1);
    // Constant factor 1 with no linear or quadratic part: the light does not weaken with distance.
    attenuation.editValue() = Point3<float>(1, 0, 0);
}

void SnLightNode::registerFields(SnFieldRegistration& r, FieldList vrmlFields)
{
    for (const auto& [name, field] : vrmlFields)
        r.field(name, *field, SnFieldKindExposedField, kVrml97Field);
    r.field("global", global, SnFieldKindExposedField, kX3dOnlyField);
    addMetadataField(r);
    setFlags(interfaceFixed);
}

int SnLightNode::Do(GTraversal& t)
{
    if (!on.getValue())
        return 0;
    return SnLightElement::Push(t, this) ? 1 : 0;
}

int SnLightNode::doPositional(GglRenderTraversal& t)
{
    if (!on.getValue())
        return 0;
    // A registered light is skipped only if the player's count shows it was applied in this very
    // frame. With appliedGlobally at 41 and the player at frame 42 it is scoped like a local
    // light, so it is not lost for that frame.
    if (global.getValue()) {
        if (!isRegistered()) {
            if (t.player)
                t.player->Register(this);
        } else if (t.globalLights && t.player && appliedGlobally == t.player->GlobalLightFrame()) {
            return 0;  // the player lit the whole scene with it already
        }
    }
    // The cast selects the GTraversal overload, which does the scoping.
    return SnLightNode::Do(static_cast<GTraversal&>(t));
}

int SnLightNode::Apply(GRenderState*, int, GCamera*, const Matrix&)
{
    return 0;
}

int SnLightNode::OnFieldChanged(SnField* field)
{
    // Set even while the light is off, so an edit made in the dark is programmed once the light is
    // switched on.
    changed = true;
    // Switching off needs a redraw too, and by then on already reads false, hence the test of the
    // field itself.
    if (field == &on || on.getValue())
        setRedraw();
    return SnChildNode::OnFieldChanged(field);
}

bool SnLightNode::prepareSlot(GRenderState* rs, int slot)
{
    // With maxLights at 8, slots 0 to 7 pass. A refused slot leaves changed as it was, so a
    // pending edit waits for the next application.
    if (!rs || slot < 0 || slot >= rs->maxLights)
        return false;
    // A render state that keeps no light objects leaves the handle empty: program in full.
    if (!handle.object)
        changed = true;
    return true;
}

Point3<float> SnLightNode::worldDirection(const Matrix& model, const Point3<float>& direction)
{
    // Leaving out the translation keeps a mere shift of the model from altering the direction;
    // unit length keeps uniform scaling from doing so.
    return RotateOnly(model, direction).Normalize();
}

bool SnLightNode::positionalBox(const Point3<float>& location, float radius, BBox3<float>& box)
{
    const float half = radius / 2;
    box = BBox3<float>(location - Point3<float>(half, half, half),
                       location + Point3<float>(half, half, half));
    return !box.IsEmpty();
}

int SnLightNode::applyPositional(GRenderState* rs, int slot, const Matrix& model,
                                 const Point3<float>& location, const Point3<float>* direction,
                                 float radius, float beamWidth, float cutOffAngle)
{
    if (!prepareSlot(rs, slot))
        return 0;
    const Point3<float> p = model * location;
    const Point3<float> d = direction ? worldDirection(model, *direction) : Point3<float>(0, 0, 0);
    // Positions are compared in world space, so a moved parent transform counts as a change
    // although no field was edited. A light without direction skips the second test.
    if (p != lastLocation || (direction && d != lastDirection))
        changed = true;
    // No attenuation at all would make the light infinitely bright: the default instead, as an
    // event so that routes from the field see it.
    if (attenuation.getValue() == Point3<float>(0, 0, 0))
        attenuation.setValue(Point3<float>(1, 0, 0));
    // The slot number is not part of the test: the current slot is passed along with the handle,
    // and no light values are sent again.
    if (!changed) {
        rs->EnableLight(slot, handle);
        return 1;
    }
    rs->SetSpotLight(handle, slot, ambientIntensity.getValue(),
                     intensity.getValue() * rs->lightScale, &color.getValue().x, p, d, radius,
                     &attenuation.getValue().x, beamWidth, cutOffAngle);
    // The world values are remembered only after programming, so they describe what the handle was
    // last given.
    lastLocation = p;
    if (direction)
        lastDirection = d;
    changed = false;
    return 1;
}

SnDirectionalLight::SnDirectionalLight()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    direction.editValue() = kDown;
    // The inherited attenuation is left out of this table, since a light without a position has no
    // distance to weaken over.
    registerFields(r,
                   {{"ambientIntensity", &ambientIntensity},
                    {"color", &color},
                    {"direction", &direction},
                    {"intensity", &intensity},
                    {"on", &on}});
}

// Outside layers, a global light is skipped when the walk's global-lights flag is off, when there
// is no player, or when the player applied it this frame. Otherwise, as with a count of 41 at
// frame 42, it is scoped here. Local lights always go on to the base.
int SnDirectionalLight::Do(GglRenderTraversal& t)
{
    // The player applies the global lights it lists; inside a layer the layer's drawing does. One
    // it does not list (in a pass drawing into a texture) lights where it is met.
    if (global.getValue() && t.layerNesting == 0 &&
        (!t.globalLights || !t.player || appliedGlobally == t.player->GlobalLightFrame()))
        return 0;
    return SnLightNode::Do(static_cast<GTraversal&>(t));
}

int SnDirectionalLight::Apply(GRenderState* rs, int slot, GCamera*, const Matrix& model)
{
    if (!prepareSlot(rs, slot))
        return 0;
    const Point3<float> d = worldDirection(model, direction.getValue());
    // Only the direction counts: a parent that shifts without turning gives the same value, and
    // the slot is just enabled.
    if (d != lastDirection)
        changed = true;
    if (!changed) {
        rs->EnableLight(slot, handle);
        return 1;
    }
    rs->SetDirectionalLight(handle, slot, ambientIntensity.getValue(),
                            intensity.getValue() * rs->lightScale, &color.getValue().x, d);
    lastDirection = d;
    changed = false;
    return 1;
}

SnPointLight::SnPointLight()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // Overrides the base's false: in X3D point and spot lights are global by default, directional
    // lights are not.
    global.setValue(true);
    radius.editValue() = 100;
    registerFields(r,
                   {{"ambientIntensity", &ambientIntensity},
                    {"attenuation", &attenuation},
                    {"color", &color},
                    {"intensity", &intensity},
                    {"location", &location},
                    {"on", &on},
                    {"radius", &radius}});
}

int SnPointLight::Do(GglRenderTraversal& t)
{
    return doPositional(t);
}

int SnPointLight::Apply(GRenderState* rs, int slot, GCamera*, const Matrix& model)
{
    return applyPositional(rs, slot, model, location.getValue(), nullptr, radius.getValue(),
                           kFullCone, kFullCone);
}

bool SnPointLight::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnLightNode::computeCopyOnInstance(ctx);
}

bool SnPointLight::getBBoxEx(BBox3<float>& box) const
{
    return positionalBox(location.getValue(), radius.getValue(), box);
}

SnSpotLight::SnSpotLight()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    global.setValue(true);
    direction.editValue() = kDown;
    cutOffAngle.editValue() = 0.785398f;
    beamWidth.editValue() = 1.570796f;
    radius.editValue() = 100;
    registerFields(r,
                   {{"ambientIntensity", &ambientIntensity},
                    {"attenuation", &attenuation},
                    {"beamWidth", &beamWidth},
                    {"color", &color},
                    {"cutOffAngle", &cutOffAngle},
                    {"direction", &direction},
                    {"intensity", &intensity},
                    {"location", &location},
                    {"on", &on},
                    {"radius", &radius}});
}

int SnSpotLight::Do(GglRenderTraversal& t)
{
    return doPositional(t);
}

int SnSpotLight::Apply(GRenderState* rs, int slot, GCamera*, const Matrix& model)
{
    const float cutOff = cutOffAngle.getValue();
    // The beam may not be wider than the cone. With the defaults, 1.570796 is cut to 0.785398, so
    // the light is even up to the cone's edge. The beamWidth field keeps its own value.
    const float beam = std::min(beamWidth.getValue(), cutOff);
    return applyPositional(rs, slot, model, location.getValue(), &direction.getValue(),
                           radius.getValue(), beam, cutOff);
}

bool SnSpotLight::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnLightNode::computeCopyOnInstance(ctx);
}

bool SnSpotLight::getBBoxEx(BBox3<float>& box) const
{
    // Direction and cone do not narrow the box; location and radius alone decide it.
    return positionalBox(location.getValue(), radius.getValue(), box);
}
