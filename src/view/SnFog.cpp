#include "view/SnFog.h"

#include "player/GPlayer.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnFog, SnBindableNode)
SN_NODE_IMPLEMENT(SnFog2, SnFog)

SnFog::SnFog()
{
    color.editValue() = Point3<float>(1, 1, 1);
    fogType.editValue() = GString("LINEAR");
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addFogFields(r);
    addBindFields(r);
}

void SnFog::addFogFields(SnFieldRegistration& r)
{
    r.field("color", color, SnFieldKindExposedField);
    r.field("fogType", fogType, SnFieldKindExposedField);
    r.field("visibilityRange", visibilityRange, SnFieldKindExposedField);
}

void SnFog::addBindFields(SnFieldRegistration& r)
{
    addSetBind(r);
    addIsBound(r);
}

int SnFog::OnFieldChanged(SnField* field)
{
    redrawWhileBound(field);
    return SnBindableNode::OnFieldChanged(field);
}

SnFog2::SnFog2()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addFogFields(r);
    r.field("visibilityStart", visibilityStart, SnFieldKindExposedField);
    r.field("density", density, SnFieldKindExposedField);
    r.field("radial", radial, SnFieldKindExposedField);
    addBindFields(r);
}

void SnFog::set_bind(SnField* value)
{
    if (GPlayer* player = getBrowser())
        player->BindFog(this, static_cast<SnSFBool*>(value)->getValue());
}
