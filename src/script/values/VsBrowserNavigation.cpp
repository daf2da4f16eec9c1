// The Browser methods that move and query the camera, set and read the navigation values and
// cast rays.

#include <map>
#include <string>

#include "input/SnCollisionInfo.h"
#include "input/SnRayHitInfo.h"
#include "render/GCamera.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFPath.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"
#include "script/IScriptBrowser.h"
#include "script/values/VsArgs.h"
#include "script/values/VsBrowserMethods.h"
#include "script/values/VsField.h"
#include "view/CNavigation.h"

namespace {

using namespace vsbrowser;

// A setter of one number: the value, or false (nothing to do) when there is no number.
bool oneNumber(Call& c, float& value)
{
    // The null test must come first, since getArg takes the list by reference. Arguments after the
    // first are ignored.
    return c.args && getArg(*c.args, 0, c.ctx, value);
}

// Setters and getters of the navigation controller's flags; nothing without a controller.
template <bool CNavigation::*flagOf> VsValue setNavigationFlag(Call& c)
{
    // The flag is a pointer to member given as a template argument, so each flag gets its own
    // plain function that fits the Method table.
    float value = 0;
    // The argument is read before the controller is looked for, so its expression runs even when
    // there is no controller to change. Values above 0 set the flag; 0 and negative ones clear it.
    if (oneNumber(c, value) && c.browser->GetNavigation())
        c.browser->GetNavigation()->*flagOf = value > 0;
    return VsValue::nothing;
}
template <bool CNavigation::*flagOf> VsValue getNavigationFlag(Call& c)
{
    // Without a controller the answer is 0, the same as for a flag that is off.
    return flag(c.browser->GetNavigation() && c.browser->GetNavigation()->*flagOf);
}

VsValue setGroundDetection(Call& c)
{
    float value = 0;
    CNavigation* nav = c.browser->GetNavigation();
    if (!oneNumber(c, value) || !nav)
        return VsValue::nothing;
    // Falling follows the new setting, and the ground contact is cleared whether detection goes on
    // or off, so the controller does not carry over a contact from before the switch.
    nav->groundDetection = nav->falling = value > 0;
    nav->onGround = false;
    return VsValue::nothing;
}

// Setters of the player's navigation values in the viewpoint's frame.
template <void (IBrowserNavigation::*set)(float)> VsValue setPlayerValue(Call& c)
{
    // These values go to the browser itself, so unlike the flags they need no navigation
    // controller.
    float value = 0;
    if (oneNumber(c, value))
        (c.browser->*set)(value);
    return VsValue::nothing;
}
template <float (IBrowserNavigation::*valueOf)() const> VsValue getPlayerValue(Call& c)
{
    // The argument list is not looked at, so extra arguments do no harm here.
    return VsValue(double((c.browser->*valueOf)()));
}

VsValue setStepOverSize(Call& c)
{
    if (count(c.args) != 1)
        return wrongNumber(c.ctx, c.name);
    // This setter is stricter than the oneNumber ones about the count, but a single argument that
    // is not a number is still ignored without an error.
    const VsValue value = argument(c.args, 0, c.ctx);
    if (value.isNumber())
        c.browser->setStepOverSize(float(value.getNumber()));
    return VsValue::nothing;
}

VsValue setStepFallAngle(Call& c)
{
    float value = 0;
    if (oneNumber(c, value) && c.browser->GetNavigation())
        c.browser->GetNavigation()->maxSnapSlope = value;
    return VsValue::nothing;
}

VsValue getStepFallAngle(Call& c)
{
    // A 0 may mean either a stored angle of 0 or that no controller exists.
    return VsValue(c.browser->GetNavigation() ? double(c.browser->GetNavigation()->maxSnapSlope)
                                              : 0.0);
}

// No argument asks to disable; the scripts' requests are counted apart from the player's.
VsValue disableNavigation(Call& c)
{
    const int n = count(c.args);
    if (n > 1)
        return wrongNumber(c.ctx, c.name);
    // The argument is evaluated only when it is there; an explicit false is what enables
    // navigation again.
    const bool disable = n == 0 || argument(c.args, 0, c.ctx).getBool(c.ctx);
    c.browser->DisableNavigation(disable, true);
    return VsValue::nothing;
}

VsValue setMyAvatar(Call& c)
{
    if (count(c.args) != 1)
        return wrongNumber(c.ctx, c.name);
    // Whatever getNode answers is passed on, null included; there is no check between the two.
    SnNode* node = argument(c.args, 0, c.ctx).getNode(c.ctx);
    c.browser->SetMyAvatar(node);
    return VsValue::nothing;
}

VsValue setHeadlight(Call& c)
{
    float value = 0;
    if (oneNumber(c, value))
        c.browser->setHeadlight(value > 0);
    return VsValue::nothing;
}

VsValue setViewpointAnimation(Call& c)
{
    float value = 0;
    if (oneNumber(c, value))
        c.browser->SetViewpointAnimation(value > 0);
    return VsValue::nothing;
}

VsValue getWalkSpeed(Call& c)
{
    // Unlike the getters made from getPlayerValue, this one refuses arguments.
    if (count(c.args) != 0)
        return wrongNumber(c.ctx, c.name);
    return VsValue(double(c.browser->getWalkSpeed()));
}

VsValue setNavigationMode(Call& c)
{
    if (count(c.args) != 1)
        return wrongNumber(c.ctx, c.name);
    // The temporary text lives until the end of this statement, so its pointer is valid for the
    // call only and SetNavigationMode cannot keep it.
    c.browser->SetNavigationMode(argumentText(c.args, 0, c.ctx).getString(), false);
    return VsValue::nothing;
}

VsValue getNavigationMode(Call& c)
{
    GString mode;
    c.browser->GetNavigationMode(mode);
    return text(mode.getString());
}

VsValue zPlane(Call& c, bool nearPlane)
{
    // Without a camera both planes are answered as 0, which callers have to tell from a real
    // distance.
    const GCamera* camera = c.browser->GetGlobalCamera();
    if (!camera)
        return VsValue(0.0);
    // The step through float gives the script single precision whatever the camera holds: a plane
    // kept as the double 0.1 would come back as about 0.1000000015.
    return VsValue(double(float(nearPlane ? camera->zNear : camera->zFar)));
}

VsValue setViewpointByValue(Call& c)
{
    Point3<float> position;
    Rotation orientation;
    int mode = 0;
    // Position and orientation are both required; if either fails to convert, the viewpoint stays
    // as it is.
    if (!c.args || !getArg(*c.args, 0, c.ctx, position) || !getArg(*c.args, 1, c.ctx, orientation))
        return VsValue::nothing;
    // The mode is optional and its read is not checked, so a bad third argument does not stop the
    // move.
    if (count(c.args) > 2)
        getArg(*c.args, 2, c.ctx, mode);
    c.browser->setViewpointByValue(position, orientation, mode);
    return VsValue::nothing;
}

// The results go out through the arguments: the script passes an SFVec3f and an SFRotation object,
// and both are filled in place while the call itself answers nothing.
VsValue getViewpointByValue(Call& c)
{
    // The holders keep the evaluated arguments while the field pointers taken from them are in
    // use, so they must stay in scope to the end.
    VsValue positionHolder, orientationHolder;
    SnSFVec3f* position = nullptr;
    SnSFRotation* orientation = nullptr;
    int mode = 0;
    if (!c.args || !getArg(*c.args, 0, c.ctx, positionHolder, position) ||
        !getArg(*c.args, 1, c.ctx, orientationHolder, orientation))
        return VsValue::nothing;
    getArg(*c.args, 2, c.ctx, mode);
    Point3<float> p;
    Rotation r;
    c.browser->getViewpointByValue(p, r, mode);
    // Both fields get their values and lose their default mark before either OnChanged runs, so
    // whatever reacts to the first notice already finds a matching pair.
    position->setValue(p);
    orientation->setValue(r);
    position->setDefault(false);
    orientation->setDefault(false);
    position->OnChanged();
    orientation->OnChanged();
    return VsValue::nothing;
}

VsValue setViewpointByNode(Call& c)
{
    const int n = count(c.args);
    SnNode* node = n > 0 ? argument(c.args, 0, c.ctx).getNode(c.ctx) : nullptr;
    // These defaults hold for arguments left off the end. As the arguments are positional, a
    // script that wants to give the duration must give all those before it.
    float fieldOfView = -1, fit = 1.2f;
    Point3<float> orbit(0, 0, 0);
    bool animate = false;
    double seconds = 2.0;
    if (n > 1)
        getArg(*c.args, 1, c.ctx, fieldOfView);
    if (n > 2)
        getArg(*c.args, 2, c.ctx, orbit);
    if (n > 3)
        getArg(*c.args, 3, c.ctx, fit);
    if (n > 4)
        getArg(*c.args, 4, c.ctx, animate);
    if (n > 5)
        getArg(*c.args, 5, c.ctx, seconds);
    // An explicit duration of 0 or less asks for the browser's own animation time. Leaving the
    // argument out does not: it keeps the 2 seconds set above.
    if (seconds <= 0)
        seconds = c.browser->GetViewpointAnimationDuration();
    // The node is tested only after the other arguments are read, so their expressions run even
    // when the answer is -1.
    if (!node)
        return VsValue(-1.0);
    return VsValue(
        double(c.browser->SetCameraToNode(node, fieldOfView, orbit, fit, animate, seconds)));
}

VsValue modifyViewpoint(Call& c)
{
    // Both arguments are optional: a missing point is the origin, and a missing operation goes on
    // as a default GString for ApplyCameraOp to judge.
    const GString operation = count(c.args) > 0 ? argumentText(c.args, 0, c.ctx) : GString();
    Point3<float> point(0, 0, 0);
    if (count(c.args) > 1)
        getArg(*c.args, 1, c.ctx, point);
    return VsValue(double(c.browser->ApplyCameraOp(operation.getString(), point)));
}

VsValue getViewpointList(Call& c)
{
    VsValue holder;
    SnMFNode* list = nullptr;
    // The script's own MFNode is filled in place. If the argument is missing or of another type,
    // nothing is done and no error is raised.
    if (c.args && getArg(*c.args, 0, c.ctx, holder, list))
        c.browser->getViewpointList(list);
    return VsValue::nothing;
}

VsValue computeRayHit(Call& c)
{
    Point3<float> from, to;
    // Only the two end points are required. Without a node the query gets null, and without flags
    // it gets 0.
    if (!c.args || !getArg(*c.args, 0, c.ctx, from) || !getArg(*c.args, 1, c.ctx, to))
        return VsValue::nothing;
    SnNode* node = count(c.args) > 2 ? argument(c.args, 2, c.ctx).getNode(c.ctx) : nullptr;
    int flags = 0;
    if (count(c.args) > 3)
        getArg(*c.args, 3, c.ctx, flags);
    Ref<SnRayHitInfo> hit =
        c.browser->computeRayHit(node, from.x, from.y, from.z, to.x, to.y, to.z, flags);
    // A ray that hits nothing answers null, while unusable arguments answer nothing, so a script
    // can tell a miss from a bad call. The Ref holds the hit until nodeObject has wrapped it.
    return hit ? nodeObject(hit.get()) : VsValue::null;
}

VsValue mouseSelect(Call& c)
{
    Point2d<float> point;
    if (!c.args || !getArg(*c.args, 0, c.ctx, point))
        return VsValue::nothing;
    // The coordinates go on as given; any scaling is up to the browser's mouseSelect. A miss is
    // null here as well.
    Ref<SnRayHitInfo> hit = c.browser->mouseSelect(point.x, point.y);
    return hit ? nodeObject(hit.get()) : VsValue::null;
}

// screen2world, world2screen, cam2world and world2cam, told apart by their first and seventh
// letters, convert through the world camera's current matrices.
VsValue convertPoint(Call& c)
{
    VsValue holder;
    SnSFVec3f* point = nullptr;
    if (!c.args || !getArg(*c.args, c.ctx, holder, point))
        return wrongNumber(c.ctx, c.name);
    const char* name = c.name.getString();
    // The result starts as a copy of the input, so without a camera the point comes back
    // unconverted and no error is raised.
    Point3<float> out = point->getValue();
    if (GCamera* camera = c.browser->GetGlobalCamera()) {
        GViewInfo view;
        view.Update(*camera);
        const Point3<float> in = point->getValue();
        // The order of the tests matters. The first letter settles screen2world and cam2world; the
        // other two both begin with w, and index 6 is the s of world2screen or the c of world2cam.
        // A new name routed here has to fit this scheme.
        if (name[0] == 's')
            view.View2World(in, out);
        else if (name[0] == 'c')
            view.Cam2World(in, out);
        else if (name[6] == 's')
            view.World2View(in, out);
        else
            view.World2Cam(in, out);
    }
    // The answer is a new field, so the script's own point is not changed. It is handed over to
    // the VsField and not deleted here.
    auto* field = new SnSFVec3f;
    field->setValue(out);
    return VsValue(VsField::create(SnSFVec3fClass, VsField::ReadWrite, field, 0));
}

VsValue getThirdPersonView(Call& c)
{
    return flag(c.browser->GetThirdPersonView());
}

// showMyAvatar and setThirdPersonView: one number; the answer is whether an avatar shows.
VsValue setThirdPersonView(Call& c)
{
    int value = 0;
    if (count(c.args) != 1)
        return wrongNumber(c.ctx, c.name);
    if (!getArg(*c.args, 0, c.ctx, value))
        return VsValue::nothing;
    // The view is switched before the avatar, and both names in the table run this code, so
    // showMyAvatar changes the view as well. The script's answer comes from the second call alone.
    c.browser->SetThirdPersonView(value > 0, false);
    return flag(c.browser->ShowAvatar(value > 0));
}

// The matrix an SFPath or SFMatrix argument stands for; false for anything else, which leaves
// that node in its own frame. withoutLast leaves the path's last node out: the query applies that
// node's own transform when it walks it.
bool matrixArgument(Call& c, int i, Matrix& m, bool withoutLast = false)
{
    if (count(c.args) <= i)
        return false;
    VsValue value = argument(c.args, i, c.ctx);
    // The value may hold no field object, and the object may give no field; both cases answer
    // false with m untouched.
    VsField* object = value.getFieldObject();
    SnField* field = object ? object->getField(c.ctx) : nullptr;
    if (!field)
        return false;
    // The type test has to come before the static_cast, which checks nothing by itself.
    if (object->getFieldType() == SnSFPathClass) {
        const SnPath& path = static_cast<SnSFPath*>(field)->getValue();
        // Path nodes count from 0, so in a path of four the last is at 3 and the index passed is
        // 2, the node just above it.
        if (withoutLast)
            return path.getMatrix(m, path.getLength() - 2, path.layerIndex + 1);
        return path.getMatrix(m);
    }
    if (object->getFieldType() == SnSFMatrixClass) {
        m = static_cast<SnSFMatrix*>(field)->getValue();
        return true;
    }
    return false;
}

VsValue computeCollision(Call& c)
{
    if (count(c.args) < 1)
        return wrongNumber(c.ctx, c.name);
    // The arguments are evaluated in order.
    SnNode* first = argument(c.args, 0, c.ctx).getNode(c.ctx);
    Matrix firstMatrix, secondMatrix;
    // Each node is followed by its own placement: arguments 0 and 1 belong together, as do 2 and
    // 3. The first path is taken whole, since withoutLast stays false.
    const bool firstPlaced = matrixArgument(c, 1, firstMatrix);
    SnNode* second = count(c.args) > 2 ? argument(c.args, 2, c.ctx).getNode(c.ctx) : nullptr;
    // For a second node that is not geometry, the path stops one short. Otherwise that node's own
    // transform would count twice, so a shift of 5 would place it at 10. The null test must come
    // before SnIsKindOf, and a missing second node takes the whole path.
    const bool secondPlaced =
        matrixArgument(c, 3, secondMatrix, second && !SnIsKindOf(second, "SnGeometryNode"));
    int flags = 0;
    if (count(c.args) > 4)
        getArg(*c.args, 4, c.ctx, flags);
    // A null matrix tells the query that the argument gave no placement. The matrices are locals,
    // so the pointers are good for this call only.
    Ref<SnCollisionInfo> hit =
        c.browser->computeCollision(first, firstPlaced ? &firstMatrix : nullptr, second,
                                    secondPlaced ? &secondMatrix : nullptr, flags);
    return hit ? nodeObject(hit.get()) : VsValue::null;
}

// Several names may share one function: showMyAvatar is an alias, while convertPoint looks at the
// name to pick its conversion. Lookup is case-sensitive, so setHeadlight and getHeadLight have to
// be spelled just as they stand here.
const std::map<std::string, Method>& navigationMethods()
{
    static const std::map<std::string, Method> table = {
        {"setCollisionDetection", setNavigationFlag<&CNavigation::collisionDetection>},
        {"getCollisionDetection", getNavigationFlag<&CNavigation::collisionDetection>},
        {"setGravity", setNavigationFlag<&CNavigation::gravity>},
        {"getGravity", getNavigationFlag<&CNavigation::gravity>},
        {"setGroundDetection", setGroundDetection},
        {"getGroundDetection", getNavigationFlag<&CNavigation::groundDetection>},
        {"setHeadlight", setHeadlight},
        {"getHeadLight", [](Call& c) { return flag(c.browser->GetContext()->HeadlightOn()); }},
        {"setViewpointAnimation", setViewpointAnimation},
        {"getViewpointAnimation", [](Call& c) { return flag(c.browser->GetViewpointAnimation()); }},
        {"setAvatarHeight", setPlayerValue<&IBrowserNavigation::setAvatarHeight>},
        {"getAvatarHeight", getPlayerValue<&IBrowserNavigation::GetAvatarHeight>},
        {"setCollisionDistance", setPlayerValue<&IBrowserNavigation::setCollisionDistance>},
        {"getCollisionDistance", getPlayerValue<&IBrowserNavigation::GetCollisionDistance>},
        {"setVisibilityLimit", setPlayerValue<&IBrowserNavigation::setVisibilityLimit>},
        {"getVisibilityLimit", getPlayerValue<&IBrowserNavigation::GetVisibilityLimit>},
        {"setVisibilityLimitNear", setPlayerValue<&IBrowserNavigation::setVisibilityLimitNear>},
        {"getVisibilityLimitNear", getPlayerValue<&IBrowserNavigation::GetVisibilityLimitNear>},
        {"setWalkSpeed", setPlayerValue<&IBrowserNavigation::setWalkSpeed>},
        {"setStepOverSize", setStepOverSize},
        {"getStepOverSize", getPlayerValue<&IBrowserNavigation::GetStepHeight>},
        {"setStepFallAngle", setStepFallAngle},
        {"getStepFallAngle", getStepFallAngle},
        {"getCurrentSpeed", [](Call& c) { return VsValue(double(c.browser->getCurrentSpeed())); }},
        {"disableNavigation_internal", disableNavigation},
        {"setMyAvatar", setMyAvatar},
        {"getWalkSpeed", getWalkSpeed},
        {"setNavigationMode", setNavigationMode},
        {"getNavigationMode", getNavigationMode},
        {"getZNear", [](Call& c) { return zPlane(c, true); }},
        {"getZFar", [](Call& c) { return zPlane(c, false); }},
        {"getThirdPersonView", getThirdPersonView},
        {"setThirdPersonView", setThirdPersonView},
        {"showMyAvatar", setThirdPersonView},
        {"computeCollision", computeCollision},
        {"setViewpointByValue", setViewpointByValue},
        {"getViewpointByValue", getViewpointByValue},
        {"setViewpointByNode", setViewpointByNode},
        {"modifyViewpoint", modifyViewpoint},
        {"getViewpointList", getViewpointList},
        {"computeRayHit", computeRayHit},
        {"mouseSelect", mouseSelect},
        {"screen2world", convertPoint},
        {"world2screen", convertPoint},
        {"cam2world", convertPoint},
        {"world2cam", convertPoint},
    };
    return table;
}

}  // namespace

bool browserNavigationMethod(IScriptBrowser* browser, const GName& name, VsExprList* args,
                             VsContext* ctx, VsValue& result)
{
    // The lookup compares the whole name, and result is written only when it succeeds, so a false
    // answer leaves the caller's value as it was.
    const auto found = navigationMethods().find(name.getString());
    if (found == navigationMethods().end())
        return false;
    Call call {browser, name, args, ctx};
    // The method runs here and its answer is copied out whatever it is; nothing and null are valid
    // results, and true is returned for them too.
    result = found->second(call);
    return true;
}
