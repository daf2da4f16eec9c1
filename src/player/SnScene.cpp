#include "player/SnScene.h"

#include <cstring>

#include "io/SnNameSpace.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnScene, SnNode)

SnScene::SnScene() : nameSpace(new SnNameSpace)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    nameSpace->AddRef();
}

SnScene::~SnScene()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        nameSpace->deleteAll();
    }
    nameSpace->Release();
}

void SnScene::SetUrl(const char* url)
{
    GString copy(url);
    worldUrl = copy;
}

void SnScene::SetBaseUrl(const char* url)
{
    GString copy(url);                     // url may point into the current value
    baseUrl = copy;
}

SnNode* SnScene::getNode(const GName& name) const
{
    return nameSpace->findNode(name);
}

bool SnScene::setNodeName(SnNode* node, const GName& name)
{
    if (!node)
        return false;
    if (!node->getName().isEmpty())
        nameSpace->removeNode(node, true);
    node->setName(name);
    if (name.isEmpty())
        return true;
    return nameSpace->addNode(name, node, true);
}

bool SnScene::addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace)
{
    return SnNode::addRoute(from, fromIndex, to, toIndex, trace);
}

bool SnScene::addDelayedRoute(SnNode*, const GName&, SnNode*, const GName&)
{
    return false;
}

bool SnScene::addComponent(const GString& name, int)
{
    components.Append(name);
    return std::strncmp(name.getString(), "Geospatial", 10) != 0;
}

bool SnScene::addMeta(const GString& name, const GString& content)
{
    metaNames.Append(name);
    metaContents.Append(content);
    return true;
}
