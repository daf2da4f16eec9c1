/*
 * Switches the bound viewpoint, NavigationInfo, background, fog and Camera of a player. The
 * one-argument Bind methods do the switch itself: they tell the old node it is unbound, store the
 * new one, take it off its stack and tell it that it is bound. The two-argument methods answer
 * set_bind by working the stack first and then calling the one-argument form; viewpoints have
 * their own version because they may animate, while the other kinds share BindOnStack. The changed
 * marks tell the next frame which bound nodes to apply again, so the order in which they are set
 * and cleared around these calls matters.
 */
#include "player/GBindableStacks.h"

#include <cstring>

#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GRenderState.h"
#include "view/CNavigation.h"
#include "view/SnBackgroundNode.h"
#include "view/SnCamera.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpointNode.h"

namespace {

// Sends isBound, and bindTime to a viewpoint.
void SendBound(SnBindableNode* node, bool bound, double time)
{
    node->isBound.setValue(bound);
    // bindTime is sent on unbinding as well as on binding.
    if (node->IsA(SnViewpointNode::info))
        static_cast<SnViewpointNode*>(node)->bindTime.setValue(time);
}

// The bound fields hold plain nodes, so the type is checked before the cast; null or a node of
// another type gives null.
SnBindableNode* AsBindable(SnNode* node)
{
    return node && node->IsA(SnBindableNode::info) ? static_cast<SnBindableNode*>(node) : nullptr;
}

// The last node of a stack, taken off it; null for an empty stack.
SnNode* Top(const SnMFNode& stack)
{
    // This only reads the stack. The node leaves it later, when the one-argument Bind method
    // removes the node it is given.
    const int n = stack.getNum();
    return n > 0 ? stack.get1(n - 1) : nullptr;
}

}  // namespace

void GBindableStacks::BindViewpoint(SnViewpointNode* node)
{
    GPlayer& p = player;
    if (p.navigation)
        p.navigation->SetFollowObjectOff();
    // The old node and its frame are kept from before the reset, for the comparison at the end
    // that decides whether the world must be measured again.
    SnNode* const before = p.boundViewpoint.getValue();
    const Matrix frameBefore = p.viewpointMatrix;
    if (auto* old = AsBindable(before))
        SendBound(old, false, p.currentTime);

    viewpointChanged = false;
    // The identity frame stands unless a path with a real transform is found below. It also serves
    // when no node is bound.
    p.viewpointMatrix.SetIdentity();
    p.viewpointMatrixInverse.SetIdentity();
    p.viewpointMatrixIsIdentity = true;
    boundViewpointPath.Flush();
    p.boundViewpoint.set(node, true);
    // Cleared again after the field was set, so a mark raised by that change does not remain.
    viewpointChanged = false;

    if (!node) {
        // The user keeps the current picture, now in world coordinates.
        GCamera* viewCamera = p.viewCamera;
        GCamera* globalCamera = p.globalCamera;
        if (viewCamera && globalCamera) {
            // The view camera now works in an identity frame, so it takes over the global camera's
            // values unchanged.
            viewCamera->position = globalCamera->position;
            viewCamera->target = globalCamera->target;
            viewCamera->up = globalCamera->up;
            viewCamera->center = globalCamera->center;
            viewCamera->useCenter = globalCamera->useCenter;
            viewCamera->width = globalCamera->width;
            viewCamera->height = globalCamera->height;
            viewCamera->OnChanged();
        }
        p.UpdateGlobalNavigationValues();
        return;
    }

    // A bound node does not stay on the stack. When set_bind TRUE reaches the node already bound,
    // it was pushed a moment ago and is taken off again here.
    p.boundViewpointStack.remove(node);
    Matrix matrix;
    if (p.FindNodePath(node, boundViewpointPath, &matrix) && matrix.kind != MK_IDENTITY) {
        p.viewpointMatrix = matrix;
        p.viewpointMatrixInverse.SetToInverse(matrix);
        p.viewpointMatrixIsIdentity = false;
    }
    // Sent only once the path and both matrices belong to the new node.
    SendBound(node, true, p.currentTime);

    const char* description = node->description.getValue().getString();
    if (!p.world.firstFramePending && description && *description && p.hostWindow) {
        GString text("Viewpoint:");
        text += description;
        p.hostWindow->Message(text.getString(), 0);
    }
    p.UpdateGlobalNavigationValues();
    // The world is measured again for a new frame of view; the bound node bound again in the
    // same frame leaves the world as it was.
    if (node != before ||
        std::memcmp(p.viewpointMatrix.m, frameBefore.m, sizeof frameBefore.m) != 0)
        p.boundingBoxOutdated = true;
}

// Handles set_bind for viewpoints. TRUE either starts an animation to the node or binds it at
// once; FALSE goes back to the viewpoint bound before.
void GBindableStacks::BindViewpoint(SnViewpointNode* node, bool bind)
{
    GPlayer& p = player;
    if (!node)
        return;
    if (!bind) {
        if (!node->isBound.getValue()) {
            p.boundViewpointStack.remove(node);
            return;
        }
        auto* top = static_cast<SnViewpointNode*>(Top(p.boundViewpointStack));
        // With nothing to go back to, the player is left without a bound viewpoint and the user
        // keeps the current picture.
        if (!top) {
            BindViewpoint(nullptr);
            return;
        }
        // The top comes back the way set_bind TRUE brings a node, without pushing this one.
        p.boundViewpoint.set(nullptr, true);
        // The bound field is already empty here, so the call below finds no node to push or to
        // unbind. That is why this node gets its isBound FALSE directly.
        SendBound(node, false, p.currentTime);
        BindViewpoint(top, true);
        return;
    }

    if (p.hostWindow)
        p.hostWindow->OnStopNavigation();
    if (SnNode* bound = p.boundViewpoint.getValue())
        p.boundViewpointStack.append(bound);
    const int index = p.sceneInfo ? p.sceneInfo->viewpoints.find(node) : -1;

    // A viewpoint that does not jump is reached by animation, and the direct bind below is
    // skipped. If no path to the node is found, it is bound at once instead.
    if (!node->jump.getValue() && p.viewpointAnimation) {
        SnPath path;
        if (p.FindNodePath(node, path, nullptr)) {
            p.viewpointIndex = index;
            p.AnimateToCamera(node, path, p.viewpointAnimationDuration);
            viewpointChanged = false;
            return;
        }
    }
    p.viewpointIndex = index;
    BindViewpoint(node);
    // Must follow the bind, which clears the mark; set earlier, it would be lost and the next
    // frame would not apply the viewpoint.
    viewpointChanged = true;
    p.setRedraw();
}

void GBindableStacks::BindNavigationInfo(SnNavigationInfo* node)
{
    if (auto* old = AsBindable(player.boundNavigationInfo.getValue()))
        SendBound(old, false, player.currentTime);
    player.boundNavigationInfo.set(node, true);
    if (!node)
        return;
    player.boundNavigationInfoStack.remove(node);
    node->Apply(&player);
    // The node was applied just above, so a mark raised meanwhile is dropped.
    navigationChanged = false;
    SendBound(node, true, player.currentTime);
}

void GBindableStacks::BindBackground(SnBackgroundNode* node)
{
    if (auto* old = AsBindable(player.boundBackground.getValue()))
        SendBound(old, false, player.currentTime);
    // A background drawn in place of the bound one gives way as soon as another is bound, or none.
    SetBackground(nullptr);
    player.boundBackground.set(node, true);
    backgroundChanged = false;
    if (!node)
        return;
    player.boundBackgroundStack.remove(node);
    node->Apply(&player);
    backgroundChanged = false;
    SendBound(node, true, player.currentTime);
}

bool GBindableStacks::SetBackground(SnNode* node)
{
    activeBackground.set(node, true);
    return node != nullptr;
}

int GBindableStacks::SetBackgroundColor(const Point3<float>& color)
{
    // The colour is kept even when there is no render state to hand it to. The render state gets
    // it with an alpha of 1.
    backgroundColor = color;
    if (GRenderState* renderState = player.renderState) {
        renderState->SetBackgroundColor(RGBAColor(color.x, color.y, color.z, 1));
        player.setRedraw();
    }
    return 1;
}

void GBindableStacks::BindFog(SnFog* node)
{
    if (auto* old = AsBindable(player.boundFog.getValue()))
        SendBound(old, false, player.currentTime);
    player.boundFog.set(node, true);
    fogChanged = true;
    if (!node) {
        GRenderState* renderState = player.renderState;
        // Without a bound fog there is nothing for the next frame to apply, so fog is switched off
        // here, and only if it was on.
        if (renderState && renderState->fogOn) {
            renderState->fogOn = false;
            renderState->SetFogEnable();
        }
        return;
    }
    player.boundFogStack.remove(node);
    // Applied at the start of the next frame, when the bound viewpoint's frame is known.
    fogChanged = true;
    SendBound(node, true, player.currentTime);
}

// Binds a Camera at once and keeps the navigation informed: it hears true after the node has been
// applied, and false when no Camera is left.
void GBindableStacks::BindCamera(SnCamera* node)
{
    if (auto* old = AsBindable(boundCamera.getValue()))
        SendBound(old, false, player.currentTime);
    boundCamera.set(node, false);
    if (!node) {
        if (player.navigation)
            player.navigation->setCameraIsBound(false);
        return;
    }
    boundCameraStack.remove(node);
    node->Apply();
    SendBound(node, true, player.currentTime);
    if (player.navigation)
        player.navigation->setCameraIsBound(true);
}

namespace {

// The stack protocol shared by the kinds bound at once: TRUE pushes the bound node and binds
// the new one; FALSE on the bound node brings back the top of the stack, on another node only
// takes it off the stack.
template <class Node>
void BindOnStack(GBindableStacks& stacks, SnSFNode& bound, SnMFNode& stack, Node* node, bool bind,
                 void (GBindableStacks::*activate)(Node*))
{
    // With A bound and B on the stack, TRUE on C pushes A, giving B, A, and binds C. FALSE on C
    // then binds A and leaves B. On an empty stack FALSE passes null to activate, which leaves the
    // kind without a bound node.
    if (!node)
        return;
    if (bind) {
        // Pushing comes before activate, which replaces the bound node; afterwards the old one
        // could no longer be read from the field.
        if (SnNode* current = bound.getValue())
            stack.append(current);
        (stacks.*activate)(node);
        return;
    }
    if (!node->isBound.getValue()) {
        stack.remove(node);
        return;
    }
    (stacks.*activate)(static_cast<Node*>(Top(stack)));
}

}  // namespace

void GBindableStacks::BindNavigationInfo(SnNavigationInfo* node, bool bind)
{
    BindOnStack(*this, player.boundNavigationInfo, player.boundNavigationInfoStack, node, bind,
                &GBindableStacks::BindNavigationInfo);
    if (bind) {
        // Set after the bind, which clears this mark for a node it applied, so the next frame
        // applies the bound node once more.
        navigationChanged = true;
        player.setRedraw();
    }
}

void GBindableStacks::BindBackground(SnBackgroundNode* node, bool bind)
{
    BindOnStack(*this, player.boundBackground, player.boundBackgroundStack, node, bind,
                &GBindableStacks::BindBackground);
    backgroundChanged = false;
    player.setRedraw();
}

void GBindableStacks::BindFog(SnFog* node, bool bind)
{
    // The mark is set for FALSE as well, even when the node only leaves the stack.
    fogChanged = true;
    BindOnStack(*this, player.boundFog, player.boundFogStack, node, bind,
                &GBindableStacks::BindFog);
    player.setRedraw();
}

void GBindableStacks::BindCamera(SnCamera* node, bool bind)
{
    BindOnStack(*this, boundCamera, boundCameraStack, node, bind, &GBindableStacks::BindCamera);
    player.setRedraw();
}

// Leaves no node bound or stacked. The null form of each Bind method does not look at the stacks,
// so no older node comes back while they are still filled.
void GBindableStacks::FlushBoundedNodes()
{
    GPlayer& p = player;
    p.pendingScripts.deleteAll();
    p.sharedZone.set(nullptr, true);
    BindBackground(nullptr);
    p.viewpoints.deleteAll();
    // The camera animation ends before the viewpoint is unbound.
    p.AnimateCameraStop();
    BindViewpoint(nullptr);
    BindNavigationInfo(nullptr);
    BindFog(nullptr);
    BindCamera(nullptr);
    for (SnMFNode* stack : {&p.boundViewpointStack, &p.boundNavigationInfoStack, &p.boundFogStack,
                            &p.boundBackgroundStack, &boundCameraStack})
        stack->deleteAll();
    for (SnMFNode* list : {&p.overTouchSensors, &p.activeTouchSensors, &p.activeVisibilitySensors,
                           &p.activeProximitySensors, &p.activeZones})
        if (list->getNum() > 0)
            list->deleteAll();
}

// Compares the changed node with the bound ones and marks the first kind that matches; a node
// waiting on a stack marks nothing through its own entry there. A bound Camera is not looked at
// here.
void GBindableStacks::MarkChanged(SnNode* child)
{
    if (child == player.boundViewpoint.getValue())
        viewpointChanged = true;
    else if (child == player.boundNavigationInfo.getValue())
        navigationChanged = true;
    else if (child == player.boundBackground.getValue())
        backgroundChanged = true;
    else if (child == player.boundFog.getValue())
        fogChanged = true;
}
