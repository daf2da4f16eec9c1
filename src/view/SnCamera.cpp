/*
 * Carries the fields of a Camera node into the navigation of the player, which is looked up
 * through the browser each time. Apply hands over the switches, speeds, examine centre, offset and
 * up vector in one go. After that OnFieldChanged passes on single changes while isBound is true,
 * through the same apply helpers, and adds the moves of position and orientation that Apply leaves
 * out.
 */
#include "view/SnCamera.h"

#include "base/GReporter.h"
#include "render/GCamera.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/CNavigation.h"
#include "view/INavigationContext.h"

SN_NODE_IMPLEMENT(SnCamera, SnBindableNode)

namespace {
constexpr float kLeastExamineRadius = 0.1f;
}

SnCamera::SnCamera()
{
    orientation.editValue() = Rotation(0, 0, 1, 0);
    upVector.editValue() = Point3<float>(0, 1, 0);
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    const SnFieldType exposed = SnFieldKindExposedField;
    addSetBind(r);
    r.field("orientation", orientation, exposed);
    r.field("position", position, exposed);
    r.field("description", description, exposed);
    r.field("bindTime", bindTime, SnFieldKindEventOut);
    addIsBound(r);
    r.eventIn("straighten", SN_FIELD_HANDLER(SnCamera::straighten), SnSFBool::info, SnSFBoolClass);
    r.field("xyz", xyz, exposed);
    r.field("ypr", ypr, exposed);
    r.field("yp", yp, exposed);
    r.field("examineCenter", examineCenter, exposed);
    r.field("examineRadius", examineRadius, exposed);
    r.field("gravity", gravity, exposed);
    r.field("groundDetect", groundDetect, exposed);
    r.field("collide", collide, exposed);
    r.field("moveTo", moveTo, exposed);
    r.field("orientTo", orientTo, exposed);
    r.field("duration", duration, exposed);
    r.field("offset", offset, exposed);
    r.field("upVector", upVector, exposed);
}

void SnCamera::set_bind(SnField* value)
{
    if (INavigationContext* player = INavigationContext::From(getBrowser()))
        player->BindCamera(this, static_cast<SnSFBool*>(value)->getValue());
}

CNavigation* SnCamera::Navigation() const
{
    INavigationContext* player = INavigationContext::From(getBrowser());
    return player ? player->Navigation() : nullptr;
}

void SnCamera::applySwitches(CNavigation& n)
{
    n.collisionDetection = collide.getValue();
    n.gravity = gravity.getValue();
    // groundDetect drives upright and falling together. onGround is cleared on each call, so a
    // change of collide or gravity alone also makes the navigation find the ground anew.
    n.upright = n.falling = groundDetect.getValue();
    n.onGround = false;
}

void SnCamera::applySpeeds(CNavigation& n)
{
    const Point3<float> t = xyz.getValue(), turn = ypr.getValue(), orbit = yp.getValue();
    // Only z changes sign: an xyz of (1, 0, 2) is handed over as (1, 0, -2).
    n.setXYZSpeed(t.x, t.y, -t.z, 0);
    n.setYPRSpeed(turn.x, turn.y, turn.z, 0);
    n.setOrbitSpeed(orbit.x, orbit.y, 0);
}

void SnCamera::applyExamineCenter(CNavigation& n)
{
    const Point3<float> centre = examineCenter.getValue();
    // All zeros stand for "no centre given", so the origin itself cannot be asked for as an
    // explicit centre.
    if (centre.x != 0 || centre.y != 0 || centre.z != 0)
        n.setExamineCenter(&centre);
    else
        n.setExamineCenter(0.0f, 0.0f);
    // Must follow setExamineCenter, because the radius is measured to the centre the navigation
    // holds now: a camera at (0, 0, 10) with the centre at (0, 0, 4) gives 6. Without a camera the
    // field keeps its value.
    if (GCamera* camera = n.GetCamera())
        examineRadius.setValue((n.examineCenter - camera->position).Length());
}

void SnCamera::applyUpVector(INavigationContext& player)
{
    const GNavigationValues values = player.NavigationValues();
    // Down is the negated up vector, so the default (0, 1, 0) gives (0, -1, 0). The length is
    // passed on as it is, without normalizing.
    values.localDownDirection = values.downDirection = -upVector.getValue();
}

int SnCamera::Apply()
{
    INavigationContext* player = INavigationContext::From(getBrowser());
    CNavigation* n = player ? player->Navigation() : nullptr;
    if (!n)
        return 0;
    applySwitches(*n);
    applySpeeds(*n);
    applyExamineCenter(*n);
    const Point3<float> third = offset.getValue();
    n->setPositionOffset(&third);
    applyUpVector(*player);
    return 1;
}

void SnCamera::straighten(SnField* value)
{
    CNavigation* n = Navigation();
    if (n && static_cast<SnSFBool*>(value)->getValue())
        n->Straighten();
}

int SnCamera::OnFieldChanged(SnField* field)
{
    INavigationContext* player = INavigationContext::From(getBrowser());
    CNavigation* n = player ? player->Navigation() : nullptr;
    // An unbound node leaves here before the checks below, so it can hold an examineRadius of 0 or
    // less without a message.
    if (!n || !isBound.getValue())
        return 0;
    if (field == &collide || field == &gravity || field == &groundDetect) {
        applySwitches(*n);
    } else if (field == &xyz || field == &ypr || field == &yp) {
        applySpeeds(*n);
    } else if (field == &examineCenter) {
        applyExamineCenter(*n);
    } else if (field == &examineRadius) {
        const float radius = examineRadius.getValue();
        // The negated test also catches not a number. The field itself is corrected to 0.1, and
        // this call ends before setExamineRadius.
        if (!(radius > 0)) {
            examineRadius.setValue(kLeastExamineRadius);
            if (GReporter* reporter =
                    player->GetReporter() ? player->GetReporter() : GReporter::current)
                reporter->Error("Camera: examineRadius must be >0!\n");
            return 0;
        }
        n->setExamineRadius(radius);
    } else if (field == &moveTo) {
        // duration is read at this moment. Changing it later does not reach a move through this
        // method, so a script has to set duration before moveTo or orientTo.
        n->beamTo(moveTo.getValue(), duration.getValue());
    } else if (field == &orientTo) {
        n->orientTo(orientTo.getValue(), duration.getValue());
    } else if (field == &offset) {
        const Point3<float> third = offset.getValue();
        n->setPositionOffset(&third);
    } else if (field == &upVector) {
        applyUpVector(*player);
    } else if (field == &orientation) {
        const Rotation r = orientation.getValue();
        n->setOrientation(&r);
    } else if (field == &position) {
        const Point3<float> p = position.getValue();
        n->setPosition(&p);
    }
    // Fields without a branch above, such as description, duration and isBound itself, also end
    // here and ask for a redraw; redrawWhileBound, which leaves isBound out, is not used.
    setRedraw();
    return SnBindableNode::OnFieldChanged(field);
}
