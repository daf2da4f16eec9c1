/*
 * Turns the fields of a fog node into fog settings on a render state. Both Apply overloads end in
 * applyTo: the player's passes the viewpoint matrix to scale the distances, the traversal's passes
 * none. applyTo switches fog off for an unusable range; otherwise it takes the mode name from
 * usableFogType and, for a SnFog2, the start distance and radial choice as well.
 */
#include "view/SnFog.h"

#include "base/GReporter.h"
#include "base/math/Matrix.h"
#include "render/GRenderState.h"
#include "render/GglEnums.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/INavigationContext.h"

#include <cmath>

SN_NODE_IMPLEMENT(SnFog, SnBindableNode)
SN_NODE_IMPLEMENT(SnFog2, SnFog)

SnFog::SnFog()
{
    color.editValue() = Point3<float>(1, 1, 1);
    fogType.editValue() = GString("LINEAR");
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addFogFields(r);
    addBindFields(r);
}

void SnFog::addFogFields(SnFieldRegistration& r)
{
    r.field("color", color, SnFieldKindExposedField);
    r.field("fogType", fogType, SnFieldKindExposedField);
    r.field("visibilityRange", visibilityRange, SnFieldKindExposedField);
}

void SnFog::addBindFields(SnFieldRegistration& r)
{
    addSetBind(r);
    addIsBound(r);
}

int SnFog::OnFieldChanged(SnField* field)
{
    redrawWhileBound(field);
    return SnBindableNode::OnFieldChanged(field);
}

SnFog2::SnFog2()
{
    // The SnFog constructor has already run, so white and LINEAR are set. The inherited fields are
    // registered again here, which puts the three new ones between them and the binding pair.
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addFogFields(r);
    r.field("visibilityStart", visibilityStart, SnFieldKindExposedField);
    r.field("density", density, SnFieldKindExposedField);
    r.field("radial", radial, SnFieldKindExposedField);
    addBindFields(r);
}

void SnFog::set_bind(SnField* value)
{
    if (INavigationContext* player = INavigationContext::From(getBrowser()))
        player->BindFog(this, static_cast<SnSFBool*>(value)->getValue());
}

const char* SnFog::usableFogType()
{
    const char* name = fogType.getValue().getString();
    if (GLFogModeByName(name) != 0)
        return name;
    INavigationContext* player = INavigationContext::From(getBrowser());
    // With a player only its own reporter is asked, and if that is null the warning is dropped;
    // GReporter::current serves only when there is no player.
    if (GReporter* reporter = player ? player->GetReporter() : GReporter::current)
        reporter->Warning("Fog: fogType \"%s\" is not known; LINEAR is used\n", name);
    return "LINEAR";
}

void SnFog::applyTo(GRenderState& state, bool scaled, const Matrix* frame)
{
    const float range = visibilityRange.getValue();
    // Not a number fails this test too.
    if (!(range > 0)) {
        // fogOn remembers the switch, so SetFogEnable runs only when it really flips.
        if (state.fogOn) {
            state.fogOn = false;
            state.SetFogEnable();
        }
        return;
    }
    float start = 0, end = range;
    bool isRadial = false;
    // The type check makes the downcast valid; a plain SnFog keeps start 0 and no radial distance.
    if (IsA(SnFog2::info)) {
        auto* fog2 = static_cast<SnFog2*>(this);
        start = fog2->visibilityStart.getValue();
        isRadial = fog2->radial.getValue();
    }
    // Each distance is carried as a vector along x and measured again, so rotation cancels out and
    // only scale counts: a scale of 2 turns 0 to 10 into 0 to 20.
    if (scaled && frame) {
        start = RotateOnly(*frame, Point3<float>(start, 0, 0)).Length();
        end = RotateOnly(*frame, Point3<float>(range, 0, 0)).Length();
    }
    const Point3<float>& c = color.getValue();
    const float rgb[3] = {c.x, c.y, c.z};
    // The early return above leaves only ranges greater than 0, so the division is never by zero;
    // a range of 20 gives 0.05.
    state.SetFog(usableFogType(), false, rgb, start, end, 1 / range, isRadial);
    // Enabled only after SetFog, so the new settings are in place when fog comes on.
    if (!state.fogOn) {
        state.fogOn = true;
        state.SetFogEnable();
    }
}

int SnFog::Apply(INavigationContext* player)
{
    if (player && player->GetRenderState())
        applyTo(*player->GetRenderState(), !player->ViewpointMatrixIsIdentity(),
                &player->ViewpointMatrix());
    return 1;
}

int SnFog::Apply(GglRenderTraversal& traversal)
{
    if (traversal.renderState)
        applyTo(*traversal.renderState, false, nullptr);
    return 1;
}
