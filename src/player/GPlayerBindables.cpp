// GPlayer: the bindable kinds as the player offers them (the stacks themselves are
// GBindableStacks'), the path of a node in the world, the bound viewpoint's frame from which the
// world's navigation values follow, and the player's Navigator nodes.

#include "io/GFindNodeTraversal.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GRenderState.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNode.h"
#include "view/CNavigation.h"
#include "view/SnBackgroundNode.h"
#include "view/SnCamera.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnNavigator.h"
#include "view/SnViewpointNode.h"

#include <cmath>

namespace {

// Whether a node-valued field of node holds next (at index, when given).
bool Holds(SnNode* node, SnField* field, int index, const SnNode* next)
{
    if (auto* one = dynamic_cast<SnSFNode*>(field))
        return one->getValue() == next;
    if (auto* many = dynamic_cast<SnMFNode*>(field)) {
        if (index >= 0)
            return index < many->getNum() && many->get1(index) == next;
        for (int i = 0; i < many->getNum(); i++)
            if (many->get1(i) == next)
                return true;
        return false;
    }
    // The path does not say through which field: any of the node's.
    const SnFieldData* fields = node->getFieldData();
    for (int i = 0; fields && i < fields->getNumFields(); i++)
        if (SnField* f = node->getField(i);
            f && (f->IsA(SnSFNode::info) || f->IsA(SnMFNode::info)) && Holds(node, f, -1, next))
            return true;
    return false;
}

// Whether each node of the path still holds the next, from root on.
bool StillHolds(const SnPath& path, const SnNode* root)
{
    const int n = path.getLength();
    if (n == 0 || path[0]->node.get() != root)
        return false;
    for (int i = 0; i + 1 < n; i++)
        if (!path[i]->node ||
            !Holds(path[i]->node.get(), path[i]->field, path[i]->index, path[i + 1]->node.get()))
            return false;
    return true;
}

}  // namespace

bool GPlayer::FindNodePath(SnNode* node, SnPath& path, Matrix* matrix)
{
    path.Flush();
    if (matrix)
        matrix->SetIdentity();
    if (!node || !worldScene)
        return false;
    // The count sees every change of the world's structure: none since the last search, that
    // search's path is the last one a walk meets (a change made through a Script's values, which
    // the count does not see, shows as a path that no longer holds).
    world.CountWalks();
    const int n = lastFoundPath.getLength();
    if (!world.runningTraversal && lastFoundAtCount == world.walkCounts && n > 0 &&
        lastFoundPath[n - 1]->node.get() == node && StillHolds(lastFoundPath, worldScene)) {
        path = lastFoundPath;
    } else {
        GFindNodeTraversal t(node);
        t.player = this;
        t.InitializeAttributes();
        Traverse(t);
        nodeSearchVisits += t.nodeVisits;
        lastFoundPath.Flush();
        lastFoundAtCount = -1;
        if (!t.found)
            return false;
        path = t.path;
        if (!world.runningTraversal) {
            lastFoundPath = t.path;
            lastFoundAtCount = world.walkCounts;
        }
    }
    if (matrix)
        path.getMatrix(*matrix, path.getLength() - 1, 0);
    return true;
}

// The bindable stacks are GBindableStacks'; the player's operations hand over to it.
void GPlayer::BindViewpoint(SnViewpointNode* node)
{
    bindables.BindViewpoint(node);
}
void GPlayer::BindNavigationInfo(SnNavigationInfo* node)
{
    bindables.BindNavigationInfo(node);
}
void GPlayer::BindBackground(SnBackgroundNode* node)
{
    bindables.BindBackground(node);
}
void GPlayer::BindFog(SnFog* node)
{
    bindables.BindFog(node);
}
void GPlayer::BindCamera(SnCamera* node)
{
    bindables.BindCamera(node);
}
void GPlayer::BindViewpoint(SnViewpointNode* node, bool bind)
{
    bindables.BindViewpoint(node, bind);
}
void GPlayer::BindNavigationInfo(SnNavigationInfo* node, bool bind)
{
    bindables.BindNavigationInfo(node, bind);
}
void GPlayer::BindBackground(SnBackgroundNode* node, bool bind)
{
    bindables.BindBackground(node, bind);
}
void GPlayer::BindFog(SnFog* node, bool bind)
{
    bindables.BindFog(node, bind);
}
void GPlayer::BindCamera(SnCamera* node, bool bind)
{
    bindables.BindCamera(node, bind);
}
bool GPlayer::SetBackground(SnNode* node)
{
    return bindables.SetBackground(node);
}
int GPlayer::SetBackgroundColor(const Point3<float>& color)
{
    return bindables.SetBackgroundColor(color);
}
void GPlayer::FlushBoundedNodes()
{
    bindables.FlushBoundedNodes();
}

void GPlayer::Register(SnViewpointNode* node)
{
    if (!node || world.registrationSuspended)
        return;
    node->registered = true;
    if (!node->description.getValue().isEmpty() &&
        (!sceneInfo || sceneInfo->viewpoints.find(node) < 0))
        world.sceneInfoDirty++;
}

int GPlayer::OnChildChanged(SnNode* child)
{
    if (!child)
        return 0;
    bindables.MarkChanged(child);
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
