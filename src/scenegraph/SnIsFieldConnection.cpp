#include "scenegraph/SnIsFieldConnection.h"

#include "scenegraph/SnField.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnRouteConnection.h"

RT_IMPLEMENT_TYPE(SnIsFieldConnection, SnConnectionBase)

int SnIsFieldConnection::addFromConnection(SnField* target)
{
    if (!node || !target)
        return -1;
    SnField* source = node->getEventOut(fieldName.getString());
    if (!source)
        return -1;
    // The link carries both ends like a route, so that whichever node goes first takes it down
    // and no connection is left pointing at a deleted field.
    SnNode* targetNode = target->getOwner();
    const int targetIndex = targetNode ? targetNode->getFieldIndex(target) : -1;
    SnSetFieldConnection* link;
    if (targetNode && targetIndex >= 0 && targetNode != node) {
        link = new SnSetFieldConnection(node, node->getFieldIndex(source), targetNode, targetIndex,
                                        target);
        targetNode->addConnection(new SnRouteFromConnection(link), false);
    } else {
        link = new SnSetFieldConnection(nullptr, -1, nullptr, -1, target);
    }
    source->addConnection(link, true);
    return 1;
}
