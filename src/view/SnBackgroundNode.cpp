#include "view/SnBackgroundNode.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnBackgroundNode, SnBindableNode)

SnBackgroundNode::SnBackgroundNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
}
