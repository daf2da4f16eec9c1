#include "view/SnNavigationInfo.h"

#include "render/GCamera.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/CNavigation.h"
#include "view/INavigationContext.h"

#include <strings.h>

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
    if (INavigationContext* player = INavigationContext::From(getBrowser()))
        player->BindNavigationInfo(this, static_cast<SnSFBool*>(value)->getValue());
}

namespace {

// avatarSize values before the optional centre of rotation.
constexpr int kCenterValues = 3;

// Values avatarSize does not have keep the player's previous ones. Values 3 to 5 together are a
// centre of rotation for examining, unless a Camera node drives the view.
void TakeAvatarSize(INavigationContext& player, const SnMFFloat& size)
{
    const GNavigationValues values = player.NavigationValues();
    const float* v = size.getValues();
    if (size.getNum() > 0)
        values.localCollisionDistance = v[0];
    if (size.getNum() > 1)
        values.localAvatarHeight = v[1];
    if (size.getNum() > 2)
        values.localStepHeight = v[2];
    CNavigation* navigation = player.Navigation();
    if (!navigation)
        return;
    // Without a centre here the bound viewpoint's centre of rotation, if it has one, is fixed.
    if (size.getNum() < kCenterValues + 3 || navigation->cameraBound) {
        navigation->examineCenterFixed =
            !navigation->cameraBound && player.ViewCamera() && player.ViewCamera()->useCenter;
        return;
    }
    navigation->examineCenterFixed = true;
    const Point3<float> center(v[kCenterValues], v[kCenterValues + 1], v[kCenterValues + 2]);
    if (player.ViewCamera()) {
        player.ViewCamera()->center = center;
        player.ViewCamera()->useCenter = true;
    }
    navigation->setExamineCenter(&center);
}

}  // namespace

int SnNavigationInfo::ApplyAvatarSize(INavigationContext* player)
{
    if (!player)
        return 1;
    TakeAvatarSize(*player, avatarSize);
    player->UpdateGlobalNavigationValues();
    return 1;
}

int SnNavigationInfo::Apply(INavigationContext* player)
{
    if (!player)
        return 1;
    const GNavigationValues values = player->NavigationValues();
    values.localDownDirection = Point3<float>(0, -1, 0);
    values.localVisibilityLimit = visibilityLimit.getValue();
    TakeAvatarSize(*player, avatarSize);
    // The near limit is half the collision distance.
    values.localVisibilityLimitNear = values.localCollisionDistance / 2;
    if (CNavigation* navigation = player->Navigation()) {
        navigation->SetAllowAnyNavigation(true);
        if (type.getNum() > 0) {
            navigation->setNavigationMode(type[0].getString(), false);
            // "any" anywhere in the list allows switching whatever the first mode decided.
            for (int i = 0; i < type.getNum(); ++i)
                if (strcasecmp(type[i].getString(), "any") == 0)
                    navigation->SetAllowAnyNavigation(true);
        }
    }
    player->setWalkSpeed(speed.getValue());
    player->setHeadlight(headlight.getValue());
    player->UpdateGlobalNavigationValues();
    return 1;
}
