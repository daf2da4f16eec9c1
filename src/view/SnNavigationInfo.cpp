#include "view/SnNavigationInfo.h"

#include "player/GPlayer.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnNavigationInfo, SnBindableNode)

SnNavigationInfo::SnNavigationInfo()
{
    for (float v : {0.25f, 1.6f, 0.75f})
        avatarSize.editValues().Append(v);
    for (const char* t : {"WALK", "ANY"})
        type.editValues().Append(GString(t));
    for (const char* t : {"TELEPORT", "LINEAR", "LINEAR"})
        transitionType.editValues().Append(GString(t));

    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addSetBind(r);
    r.field("avatarSize", avatarSize, SnFieldKindExposedField);
    r.field("headlight", headlight, SnFieldKindExposedField);
    r.field("speed", speed, SnFieldKindExposedField);
    r.field("type", type, SnFieldKindExposedField);
    r.field("visibilityLimit", visibilityLimit, SnFieldKindExposedField);
    addIsBound(r);
    r.field("transitionType", transitionType, SnFieldKindExposedField, SnFieldEntry::x3dOnly);
    addMetadataField(r);
}

void SnNavigationInfo::set_bind(SnField* value)
{
    if (GPlayer* player = getBrowser())
        player->BindNavigationInfo(this, static_cast<SnSFBool*>(value)->getValue());
}
