// The user's own avatar: requested from a URL (with the default avatar as the fall-back),
// bound into the world inside a Transform and a Switch when it cannot be placed or hidden
// itself, shown and hidden, placed at the camera every frame, told of the viewer's life and
// given gestures.

#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/math/Quaternation.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/shape/SnLightNode.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnRoute.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpointNode.h"

// Gets an avatar from a URL to a node that is part of the world, and steers it from there.
// LoadAvatar starts a request whose nodes arrive in set_myAvatarNodes; BindAvatar then wraps the
// node as needed, records its targets and event indices in avatarBinding and greets it with the
// player's state. ShowAvatar, PlaceAvatar, TraverseWithoutAvatar and SendAvatarMoveEvent work
// through those recorded indices, so they depend on a completed bind. myAvatar holds the chosen
// node, while boundAvatar holds the outermost node made around it, which unbindAvatar takes out
// again.
GString GPlayer::ShippedAvatarUrl()
{
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed || !program.has_parent_path() || !program.parent_path().has_parent_path())
        return GString();
    // Two levels up from the executable: a program at /opt/x/bin/player gives
    // /opt/x/share/orvane/vrml/avatars/default.wrl.
    const std::filesystem::path file = program.parent_path().parent_path() / "share" / "orvane" /
        "vrml" / "avatars" / "default.wrl";
    return GString(file.string().c_str());
}

namespace {

// The first node of the list that can stand for an avatar: not an information node, a
// NavigationInfo, a light or a viewpoint.
SnNode* firstAvatarNode(const SnMFNode& nodes)
{
    for (int i = 0; i < nodes.getNum(); i++) {
        SnNode* node = nodes.get1(i);
        if (node && !node->IsA(SnInfoNode::info) && !node->IsA(SnNavigationInfo::info) &&
            !node->IsA(SnLightNode::info) && !node->IsA(SnViewpointNode::info))
            return node;
    }
    return nullptr;
}

}  // namespace

// Returns 1 once the request is made, which says nothing about its success; -1 means there is no
// world to load into. The nodes are delivered later through the player's own set_myAvatarNodes
// event.
int GPlayer::LoadAvatar(const char* url)
{
    if (!worldScene)
        return -1;
    SnMFUrl urls;
    urls.makeRoom(2, true);
    // Order matters: the wanted URL comes first and the default avatar second, as the fall-back.
    urls.set1String(url ? url : "", 0);
    urls.set1String(defaultAvatarUrl.getString(), 1);
    createVrmlFromURL(urls, this, "set_myAvatarNodes", "");
    return 1;
}

void GPlayer::set_myAvatarNodes(SnField* value)
{
    auto* nodes = dynamic_cast<SnMFNode*>(value);
    SnNode* node = nodes ? firstAvatarNode(*nodes) : nullptr;
    if (!node)
        return;
    // The node is kept even when it is not bound now, so a later ShowAvatar(true) can bind it
    // without another request.
    myAvatar.set(node, true);
    if (avatarShown || thirdPersonView)
        BindAvatar(node);
}

void GPlayer::set_myAvatarURL(SnField* value)
{
    auto* url = dynamic_cast<SnSFString*>(value);
    if (!url)
        return;
    myAvatarURL.setValue(url->getValue());
    LoadAvatar(url->getValue().getString());
}

void GPlayer::set_myAvatarName(SnField* value)
{
    if (auto* name = dynamic_cast<SnSFString*>(value))
        myAvatarName.setValue(name->getValue());
}

// A value that is not an SnSFBool counts as false, so it hides the avatar and leaves third-person
// view.
void GPlayer::set_showMyAvatar(SnField* value)
{
    auto* show = dynamic_cast<SnSFBool*>(value);
    const bool on = show && show->getValue();
    ShowAvatar(on);
    SetThirdPersonView(on, false);
}

void GPlayer::set_myAvatarGesture(SnField* value)
{
    auto* gesture = dynamic_cast<SnSFInt32*>(value);
    if (gesture)
        avatarBinding.PlayGesture(gesture->getValue(), time_changed, *gesture);
}

// Does nothing when no avatar is bound. The leave event has to go out first, while the binding's
// target and index still describe the old avatar.
void GPlayer::unbindAvatar(bool sendLeave)
{
    SnNode* bound = boundAvatar.getValue();
    if (!bound)
        return;
    // Keeps the node alive through its removal from the scene and the clearing of boundAvatar,
    // either of which may drop a reference.
    Ref<SnNode> hold(bound);
    if (sendLeave)
        GAvatarBinding::Send(avatarBinding.eventTarget.get(), avatarBinding.leaveWorldIndex,
                             time_changed);
    if (worldScene) {
        worldScene->removeNode(bound);
        if (gestureRoute)
            worldScene->deleteRoute(gestureRoute.get());
    }
    gestureRoute = nullptr;
    boundAvatar.set(nullptr, true);
    setRedraw();
}

// Replaces the bound avatar; null just unbinds and clears the binding. The old avatar must go
// before the SetTransformTarget and SetSwitchTarget calls below overwrite the indices its leave
// event needs.
void GPlayer::BindAvatar(SnNode* node)
{
    unbindAvatar(true);
    if (!node) {
        avatarBinding.Clear();
        avatarShown = false;
        return;
    }
    Ref<SnNode> hold(node);
    GAvatarBinding& b = avatarBinding;
    Ref<SnNode> wrapper(node);
    const bool placesItself = b.SetTransformTarget(node);
    // A node that cannot be placed itself gets a Transform around it, which then becomes the
    // target of position and rotation events. The bare node is taken out of the scene so that it
    // is not there a second time beside its wrapper.
    if (!placesItself) {
        Ref<SnTransform> transform(new SnTransform);
        transform->setBrowser(this);
        transform->children.append(node);
        transform->children.OnChanged();
        if (worldScene)
            worldScene->removeNode(node);
        b.SetTransformTarget(transform.get());
        wrapper = transform.get();
    }
    // The Switch goes around whatever wrapper is by now, so the full nesting is Switch, Transform,
    // node. Choice 0 shows its single child and -1 hides it.
    if (!b.SetSwitchTarget(node)) {
        Ref<SnSwitch> hider(new SnSwitch);
        hider->setBrowser(this);
        hider->whichChoice.setValue(0);
        hider->choice.append(wrapper.get());
        hider->choice.OnChanged();
        if (worldScene)
            worldScene->removeNode(node);
        b.SetSwitchTarget(hider.get());
        wrapper = hider.get();
    }
    b.SetEventTarget(node);
    // Its textures, sounds and Inlines start loading before it is first drawn.
    SnMFNode prefetch;
    prefetch.append(node);
    PrefetchNodes(&prefetch, 0, true, true);
    if (sceneInfo)
        sceneInfo->ScriptsCallInitialize();
    // Comes after the scripts' initialize, so the sizes read are those the avatar has once its
    // Scripts have started.
    takeAvatarSizes(node);
    b.SetGestureTarget(node);
    avatarShown = true;
    GAvatarBinding::SendNamed(node, "set_sharedZone", sharedZone);
    GAvatarBinding::SendNamed(node, "set_url", myAvatarURL);
    GAvatarBinding::SendNamed(node, "set_nickname", myAvatarName);
    SnSFBool pilot;
    pilot.setValue(true);
    GAvatarBinding::SendNamed(node, "set_isPilot", pilot);
    if (globalCamera) {
        SnSFVec3f position;
        position.setValue(globalCamera->position);
        GAvatarBinding::Send(b.transformTarget.get(), b.positionIndex, position);
    }
    // Gestures the avatar announces itself are routed into myAvatarGesture. gestureRoute is set
    // only if the scene accepted the route, so unbindAvatar deletes no other.
    if (worldScene && GAvatarBinding::HasEventOut(node, "gesture_changed")) {
        const SnFieldData* from = node->getFieldData();
        const int out = from->getEventOutIndex(node, "gesture_changed", false);
        const int in = getFieldIndex(&myAvatarGesture);
        Ref<SnRoute> route(new SnRoute);
        route->set(node, out, this, in);
        if (worldScene->addRoute(route.get(), false, false))
            gestureRoute = route;
    }
    if (SnNode* zone = sharedZone.getValue())
        GAvatarBinding::SendNamed(zone, "set_myAvatar", myAvatar);
    if (addAvatarTopLevel && worldScene) {
        worldScene->addNode(wrapper.get());
        world.sceneInfoDirty = 1;
    }
    GAvatarBinding::Send(b.eventTarget.get(), b.enterWorldIndex, time_changed);
    // The wrapper is remembered, not the node, because the wrapper is what was added to the scene
    // and must be removed from it.
    boundAvatar.set(wrapper.get(), true);
    if (viewCamera)
        viewCamera->OnChanged();
    setRedraw();
}

// Takes collision distance, height and step height from the avatar's avatarSize, or estimates the
// first two from its bounding box. Local and world values are set together.
void GPlayer::takeAvatarSizes(SnNode* node)
{
    auto setAll = [](float& local, float& world, float value) { local = world = value; };
    if (!GAvatarBinding::HasEventOut(node, "avatarSize")) {
        // An avatar that accepts its own translation or position but gives no avatarSize leaves
        // the current sizes alone.
        if (GAvatarBinding::EventIn(node, "set_translation", SnSFVec3f::info) >= 0 ||
            GAvatarBinding::EventIn(node, "set_position", SnSFVec3f::info) >= 0)
            return;
        BBox3<float> box;
        if (auto* group = dynamic_cast<SnGroup*>(node)) {
            if (!group->getBBox(box))
                return;
        } else {
            // Any other node (a bare Shape, say) is measured by a box walk.
            GBBoxTraversal walk;
            walk.player = this;
            walk.traverseAll = true;
            walk.InitializeAttributes();
            node->Traverse(walk);
            box = walk.worldBox;
        }
        if (box.IsEmpty())
            return;
        // The depth of the box below the origin is taken as the height: a lowest y of -1.6 gives
        // 1.6. A box wholly at or above the origin leaves the height unchanged.
        if (box.min.y < 0)
            setAll(localAvatarHeight, avatarHeight, -box.min.y);
        const double dx = double(box.max.x) - box.min.x, dz = double(box.max.z) - box.min.z;
        // Slightly more than half the diagonal of the footprint: 3 wide and 4 deep has a diagonal
        // of 5, giving 2.75. The larger of this and the current distance is kept, so the estimate
        // never shrinks it.
        const float reach = float(double(0.55f) * std::sqrt(dx * dx + dz * dz));
        setAll(localCollisionDistance, collisionDistance, std::max(collisionDistance, reach));
        return;
    }
    if (auto* sizes = dynamic_cast<SnMFFloat*>(node->getField("avatarSize"))) {
        myAvatarAvatarSize = *sizes;
    } else {
        myAvatarAvatarSize.makeRoom(0, false);
    }
    // The array may be short: [0.25, 1.6] sets collision distance and height and leaves the step
    // height as it was.
    const int n = myAvatarAvatarSize.getNum();
    if (n > 0)
        setAll(localCollisionDistance, collisionDistance, myAvatarAvatarSize[0]);
    if (n > 1)
        setAll(localAvatarHeight, avatarHeight, myAvatarAvatarSize[1]);
    if (n > 2)
        setAll(localStepHeight, stepHeight, myAvatarAvatarSize[2]);
}

// Returns whether the avatar is shown now. After a fresh load request that is still false unless
// the nodes have already arrived, since BindAvatar is what sets avatarShown.
bool GPlayer::ShowAvatar(bool show)
{
    // Without a node or a usable whichChoice there is nothing to switch, so showing means binding
    // or loading, and hiding means unbinding.
    if (!myAvatar.getValue() || avatarBinding.whichChoiceIndex < 0) {
        if (show) {
            if (SnNode* node = myAvatar.getValue())
                BindAvatar(node);
            else
                LoadAvatar(myAvatarURL.getValue().getString());
        } else if (avatarShown) {
            avatarShown = false;
            BindAvatar(nullptr);
        }
        return avatarShown;
    }
    avatarShown = show;
    setAvatarChoice(show ? 0 : -1);
    return avatarShown;
}

void GPlayer::setAvatarChoice(int which)
{
    SnSFInt32 choice;
    choice.setValue(which);
    GAvatarBinding::Send(avatarBinding.switchTarget.get(), avatarBinding.whichChoiceIndex, choice);
}

// Hides the avatar for one traversal through its Switch. When it is not shown or has no
// whichChoice, this is a plain Traverse.
int GPlayer::TraverseWithoutAvatar(GTraversal& t)
{
    if (!avatarShown || avatarBinding.whichChoiceIndex < 0)
        return Traverse(t);
    setAvatarChoice(-1);
    const int result = Traverse(t);
    // avatarShown is read again here, so a change made during the traversal decides the choice
    // that is restored.
    setAvatarChoice(avatarShown ? 0 : -1);
    return result;
}

void GPlayer::PlaceAvatar(const Rotation& orientation)
{
    const GAvatarBinding& b = avatarBinding;
    if (!b.transformTarget || !globalCamera)
        return;
    if (b.rotationIndex >= 0) {
        Quaternation camera, halfTurn;
        orientation.get(camera);
        // Half a turn about the y axis, applied in the camera's own frame, because a camera looks
        // along -z while the avatar is taken to face +z.
        halfTurn.SetAxisRotation(0, 1, 0, M_PI);
        SnSFRotation turn;
        turn.editValue().set(camera * halfTurn);
        GAvatarBinding::Send(b.transformTarget.get(), b.rotationIndex, turn);
    }
    if (b.positionIndex >= 0) {
        Point3<float> at = globalCamera->position;
        if (!thirdPersonView) {
            Point3<float> direction = globalCamera->target - globalCamera->position;
            const float length = direction.Length();
            // In first person the avatar stands ahead of the camera by the size of followDolly's
            // z. With the camera at (0,0,10), the target at the origin and a z of 3, it goes to
            // (0,0,7). The length test avoids dividing by zero when target and position coincide.
            if (length > 0)
                at += direction * (std::fabs(followDolly.getValue().z) / length);
        }
        SnSFVec3f position;
        position.setValue(at);
        GAvatarBinding::Send(b.transformTarget.get(), b.positionIndex, position);
    }
}

// Start and end of movement are separate events, both carrying the current time_changed value.
void GPlayer::SendAvatarMoveEvent(bool moving)
{
    const GAvatarBinding& b = avatarBinding;
    GAvatarBinding::Send(b.eventTarget.get(), moving ? b.beginMoveIndex : b.endMoveIndex,
                         time_changed);
}
