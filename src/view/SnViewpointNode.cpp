/*
 * Gives viewpoint nodes their common fields and passes their registration and binding on to the
 * player, which keeps the state of both.
 */
#include "view/SnViewpointNode.h"

#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnViewpointNode, SnBindableNode)

SnViewpointNode::SnViewpointNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addSetBind(registration);
    addMetadataField(registration);
    registration.field("description", description, SnFieldKindExposedField);
    registration.field("jump", jump, SnFieldKindExposedField);
    addIsBound(registration);
    registration.field("bindTime", bindTime, SnFieldKindEventOut);
}

int SnViewpointNode::OnFieldChanged(SnField* field)
{
    if (field != &bindTime && field != &description)
        redrawWhileBound(field);
    return SnBindableNode::OnFieldChanged(field);
}

int SnViewpointNode::Do(GglRenderTraversal& t)
{
    // The flag is only read here; until the player sets it, each draw with a player registers the
    // node again.
    if (!registered && t.player)
        t.player->Register(this);
    return 0;
}

void SnViewpointNode::set_bind(SnField* value)
{
    // The cast is unchecked, so value has to be an SnSFBool; without a browser the event has no
    // effect.
    if (IBrowserContext* player = getBrowser())
        player->BindViewpoint(this, static_cast<SnSFBool*>(value)->getValue());
}
