// GPlayer: the bindable stacks. Per kind (viewpoint, NavigationInfo, background, fog, Camera) the player
// holds the bound node and a stack of the nodes bound before it, sends isBound (and a viewpoint's
// bindTime) as nodes come and go, and keeps the bound viewpoint's frame from which the global
// camera and the world's navigation values follow.

#include "io/GFindNodeTraversal.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GRenderState.h"
#include "view/CNavigation.h"
#include "view/SnBackgroundNode.h"
#include "view/SnCamera.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnNavigator.h"
#include "view/SnViewpointNode.h"

#include <cmath>

namespace {

// Sends isBound, and bindTime to a viewpoint.
void SendBound(SnBindableNode* node, bool bound, double time)
{
    node->isBound.setValue(bound);
    if (node->IsA(SnViewpointNode::info))
        static_cast<SnViewpointNode*>(node)->bindTime.setValue(time);
}

SnBindableNode* AsBindable(SnNode* node)
{
    return node && node->IsA(SnBindableNode::info) ? static_cast<SnBindableNode*>(node) : nullptr;
}

// The last node of a stack, taken off it; null for an empty stack.
SnNode* Top(const SnMFNode& stack)
{
    const int n = stack.getNum();
    return n > 0 ? stack.get1(n - 1) : nullptr;
}

}  // namespace

bool GPlayer::FindNodePath(SnNode* node, SnPath& path, Matrix* matrix)
{
    path.Flush();
    if (matrix)
        matrix->SetIdentity();
    if (!node || !worldScene)
        return false;
    GFindNodeTraversal t(node);
    t.player = this;
    t.InitializeAttributes();
    Traverse(t);
    if (!t.found)
        return false;
    path = t.path;
    if (matrix)
        path.getMatrix(*matrix, path.getLength() - 1, 0);
    return true;
}

void GPlayer::BindViewpoint(SnViewpointNode* node)
{
    if (navigation)
        navigation->SetFollowObjectOff();
    if (auto* old = AsBindable(boundViewpoint.getValue()))
        SendBound(old, false, currentTime);

    viewpointChanged = false;
    viewpointMatrix.SetIdentity();
    viewpointMatrixInverse.SetIdentity();
    viewpointMatrixIsIdentity = true;
    boundViewpointPath.Flush();
    boundViewpoint.set(node, true);
    viewpointChanged = false;

    if (!node) {
        // The user keeps the current picture, now in world coordinates.
        if (viewCamera && globalCamera) {
            viewCamera->position = globalCamera->position;
            viewCamera->target = globalCamera->target;
            viewCamera->up = globalCamera->up;
            viewCamera->center = globalCamera->center;
            viewCamera->useCenter = globalCamera->useCenter;
            viewCamera->width = globalCamera->width;
            viewCamera->height = globalCamera->height;
            viewCamera->OnChanged();
        }
        UpdateGlobalNavigationValues();
        return;
    }

    boundViewpointStack.remove(node);
    Matrix matrix;
    if (FindNodePath(node, boundViewpointPath, &matrix) && matrix.kind != MK_IDENTITY) {
        viewpointMatrix = matrix;
        viewpointMatrixInverse.SetToInverse(matrix);
        viewpointMatrixIsIdentity = false;
    }
    SendBound(node, true, currentTime);

    const char* description = node->description.getValue().getString();
    if (!firstFramePending && description && *description && hostWindow) {
        GString text("Viewpoint:");
        text += description;
        hostWindow->Message(text.getString(), 0);
    }
    UpdateGlobalNavigationValues();
    boundingBoxOutdated = true;
}

void GPlayer::BindViewpoint(SnViewpointNode* node, bool bind)
{
    if (!node)
        return;
    if (!bind) {
        if (!node->isBound.getValue()) {
            boundViewpointStack.remove(node);
            return;
        }
        auto* top = static_cast<SnViewpointNode*>(Top(boundViewpointStack));
        if (!top) {
            BindViewpoint(nullptr);
            return;
        }
        // The top comes back the way set_bind TRUE brings a node, without pushing this one.
        boundViewpoint.set(nullptr, true);
        SendBound(node, false, currentTime);
        BindViewpoint(top, true);
        return;
    }

    if (hostWindow)
        hostWindow->OnStopNavigation();
    if (SnNode* bound = boundViewpoint.getValue())
        boundViewpointStack.append(bound);
    const int index = sceneInfo ? sceneInfo->viewpoints.find(node) : -1;

    if (!node->jump.getValue() && viewpointAnimation) {
        SnPath path;
        if (FindNodePath(node, path, nullptr)) {
            viewpointIndex = index;
            AnimateToCamera(node, path, viewpointAnimationDuration);
            viewpointChanged = false;
            return;
        }
    }
    viewpointIndex = index;
    BindViewpoint(node);
    viewpointChanged = true;
    setRedraw();
}

void GPlayer::BindNavigationInfo(SnNavigationInfo* node)
{
    if (auto* old = AsBindable(boundNavigationInfo.getValue()))
        SendBound(old, false, currentTime);
    boundNavigationInfo.set(node, true);
    if (!node)
        return;
    boundNavigationInfoStack.remove(node);
    node->Apply(this);
    navigationChanged = false;
    SendBound(node, true, currentTime);
}

void GPlayer::BindBackground(SnBackgroundNode* node)
{
    if (auto* old = AsBindable(boundBackground.getValue()))
        SendBound(old, false, currentTime);
    SetBackground(nullptr);
    boundBackground.set(node, true);
    backgroundChanged = false;
    if (!node)
        return;
    boundBackgroundStack.remove(node);
    node->Apply(this);
    backgroundChanged = false;
    SendBound(node, true, currentTime);
}

bool GPlayer::SetBackground(SnNode* node)
{
    activeBackground.set(node, true);
    return node != nullptr;
}

int GPlayer::SetBackgroundColor(const Point3<float>& color)
{
    backgroundColor = color;
    if (renderState) {
        renderState->SetBackgroundColor(RGBAColor(color.x, color.y, color.z, 1));
        setRedraw();
    }
    return 1;
}

void GPlayer::BindFog(SnFog* node)
{
    if (auto* old = AsBindable(boundFog.getValue()))
        SendBound(old, false, currentTime);
    boundFog.set(node, true);
    fogChanged = true;
    if (!node) {
        if (renderState && renderState->fogOn) {
            renderState->fogOn = false;
            renderState->SetFogEnable();
        }
        return;
    }
    boundFogStack.remove(node);
    // Applied at the start of the next frame, when the bound viewpoint's frame is known.
    fogChanged = true;
    SendBound(node, true, currentTime);
}

void GPlayer::BindCamera(SnCamera* node)
{
    if (auto* old = AsBindable(boundCamera.getValue()))
        SendBound(old, false, currentTime);
    boundCamera.set(node, false);
    if (!node) {
        if (navigation)
            navigation->setCameraIsBound(false);
        return;
    }
    boundCameraStack.remove(node);
    node->Apply();
    SendBound(node, true, currentTime);
    if (navigation)
        navigation->setCameraIsBound(true);
}

namespace {

// The stack protocol shared by the kinds bound at once: TRUE pushes the bound node and binds
// the new one; FALSE on the bound node brings back the top of the stack, on another node only
// takes it off the stack.
template <class Node>
void BindOnStack(GPlayer& player, SnSFNode& bound, SnMFNode& stack, Node* node, bool bind,
                 void (GPlayer::*activate)(Node*))
{
    if (!node)
        return;
    if (bind) {
        if (SnNode* current = bound.getValue())
            stack.append(current);
        (player.*activate)(node);
        return;
    }
    if (!node->isBound.getValue()) {
        stack.remove(node);
        return;
    }
    (player.*activate)(static_cast<Node*>(Top(stack)));
}

}  // namespace

void GPlayer::BindNavigationInfo(SnNavigationInfo* node, bool bind)
{
    BindOnStack(*this, boundNavigationInfo, boundNavigationInfoStack, node, bind,
                &GPlayer::BindNavigationInfo);
    if (bind) {
        navigationChanged = true;
        setRedraw();
    }
}

void GPlayer::BindBackground(SnBackgroundNode* node, bool bind)
{
    BindOnStack(*this, boundBackground, boundBackgroundStack, node, bind, &GPlayer::BindBackground);
    backgroundChanged = false;
    setRedraw();
}

void GPlayer::BindFog(SnFog* node, bool bind)
{
    fogChanged = true;
    BindOnStack(*this, boundFog, boundFogStack, node, bind, &GPlayer::BindFog);
    setRedraw();
}

void GPlayer::BindCamera(SnCamera* node, bool bind)
{
    BindOnStack(*this, boundCamera, boundCameraStack, node, bind, &GPlayer::BindCamera);
    setRedraw();
}

void GPlayer::Register(SnViewpointNode* node)
{
    if (!node || registrationSuspended)
        return;
    node->registered = true;
    if (!node->description.getValue().isEmpty() &&
        (!sceneInfo || sceneInfo->viewpoints.find(node) < 0))
        sceneInfoDirty++;
}

void GPlayer::FlushBoundedNodes()
{
    pendingScripts.deleteAll();
    sharedZone.set(nullptr, true);
    BindBackground(nullptr);
    viewpoints.deleteAll();
    AnimateCameraStop();
    BindViewpoint(nullptr);
    BindNavigationInfo(nullptr);
    BindFog(nullptr);
    BindCamera(nullptr);
    for (SnMFNode* stack : {&boundViewpointStack, &boundNavigationInfoStack, &boundFogStack,
                            &boundBackgroundStack, &boundCameraStack})
        stack->deleteAll();
    for (SnMFNode* list : {&overTouchSensors, &activeTouchSensors, &activeVisibilitySensors,
                           &activeProximitySensors, &activeZones})
        if (list->getNum() > 0)
            list->deleteAll();
}

int GPlayer::OnChildChanged(SnNode* child)
{
    if (!child)
        return 0;
    if (child == boundViewpoint.getValue())
        viewpointChanged = true;
    else if (child == boundNavigationInfo.getValue())
        navigationChanged = true;
    else if (child == boundBackground.getValue())
        backgroundChanged = true;
    else if (child == boundFog.getValue())
        fogChanged = true;
    return SnNode::OnChildChanged(child);
}

float GPlayer::TransformValue(const Matrix& matrix, float value)
{
    return RotateOnly(matrix, Point3<float>(value, 0, 0)).Length();
}

void GPlayer::UpdateGlobalNavigationValues()
{
    if (viewpointMatrixIsIdentity) {
        visibilityLimit = localVisibilityLimit;
        visibilityLimitNear = localVisibilityLimitNear;
        collisionDistance = localCollisionDistance;
        avatarHeight = localAvatarHeight;
        stepHeight = localStepHeight;
        downDirection = localDownDirection;
    } else {
        const Matrix& m = viewpointMatrix;
        visibilityLimit = TransformValue(m, localVisibilityLimit);
        visibilityLimitNear = TransformValue(m, localVisibilityLimitNear);
        collisionDistance = TransformValue(m, localCollisionDistance);
        avatarHeight = TransformValue(m, localAvatarHeight);
        stepHeight = TransformValue(m, localStepHeight);
        downDirection = RotateOnly(m, localDownDirection).Normalize();
    }
    autoDepthRange = visibilityLimit <= 0;
}

void GPlayer::setVisibilityLimit(float value)
{
    if (value < 0)
        return;
    localVisibilityLimit = visibilityLimit = value;
    autoDepthRange = value <= 0;
    setRedraw();
}

void GPlayer::setVisibilityLimitNear(float value)
{
    if (value < 0)
        return;
    localVisibilityLimitNear = visibilityLimitNear = value;
    setRedraw();
}

void GPlayer::setAvatarHeight(float value)
{
    if (!(value >= 0))
        return;
    localAvatarHeight = value;
    UpdateGlobalNavigationValues();
}

void GPlayer::setCollisionDistance(float value)
{
    if (!(value >= 0))
        return;
    localCollisionDistance = value;
    UpdateGlobalNavigationValues();
}

void GPlayer::setHeadlight(bool on)
{
    if (on == headlight)
        return;
    headlight = on;
    Redraw();
}

void GPlayer::setStepOverSize(float value)
{
    // A negative or undefined step would turn the avatar's collision box inside out.
    if (!(value >= 0) || !std::isfinite(value))
        return;
    localStepHeight = stepHeight = value;
    UpdateGlobalNavigationValues();
}

float GPlayer::getCurrentSpeed() const
{
    return navigation ? navigation->getCurrentSpeed() : 0.0f;
}

void GPlayer::setWalkSpeed(float speed)
{
    if (!(speed >= 0) || !navigation)
        return;
    navigation->walkSpeed = speed;
    navigation->translationSpeed = speed * navigation->fastFactor;
    UpdateGlobalNavigationValues();
}

float GPlayer::getWalkSpeed() const
{
    return navigation ? navigation->walkSpeed : 1.0f;
}

namespace {

// One node per player, made on the first request and kept for the player's life.
template <class Node> SnNode* keptNavigator(GPlayer* player, Ref<SnNode>& held)
{
    if (!held) {
        held = new Node;
        held->attachBrowser(player);
    }
    return held.get();
}

}  // namespace

SnNode* GPlayer::getNavigator()
{
    return keptNavigator<SnNavigator>(this, navigatorNode);
}

SnNode* GPlayer::getGeoNavigator()
{
    return keptNavigator<SnGeoNavigator>(this, geoNavigatorNode);
}
