#include "view/SnBackgroundNode.h"

#include "player/GPlayer.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnBackgroundNode, SnBindableNode)

SnBackgroundNode::SnBackgroundNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
}

void SnBackgroundNode::set_bind(SnField* value)
{
    if (GPlayer* player = getBrowser())
        player->BindBackground(this, static_cast<SnSFBool*>(value)->getValue());
}
