#include "player/SnScene.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnScene, SnNode)

SnScene::SnScene()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
}

bool SnScene::addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace)
{
    return SnNode::addRoute(from, fromIndex, to, toIndex, trace);
}

bool SnScene::addDelayedRoute(SnNode*, const GName&, SnNode*, const GName&)
{
    return false;
}
