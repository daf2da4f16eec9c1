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

int SnBackgroundNode::Apply(GPlayer* player)
{
    if (!player)
        return 1;
    player->SetBackground(nullptr);
    Point3<float> color(0, 0, 0);
    GetBackgroundColor(color);
    player->SetBackgroundColor(color);
    return 1;
}
