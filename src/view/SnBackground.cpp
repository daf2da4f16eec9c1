#include "view/SnBackground.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBackground, SnBackgroundNode)

SnBackground::SnBackground()
{
    skyColor.editValues().Append(Point3<float>(0, 0, 0));

    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addSetBind(r);
    r.field("groundAngle", groundAngle, SnFieldKindExposedField);
    r.field("groundColor", groundColor, SnFieldKindExposedField);
    r.field("backUrl", backUrl, SnFieldKindExposedField);
    r.field("bottomUrl", bottomUrl, SnFieldKindExposedField);
    r.field("frontUrl", frontUrl, SnFieldKindExposedField);
    r.field("leftUrl", leftUrl, SnFieldKindExposedField);
    r.field("rightUrl", rightUrl, SnFieldKindExposedField);
    r.field("topUrl", topUrl, SnFieldKindExposedField);
    r.field("skyAngle", skyAngle, SnFieldKindExposedField);
    r.field("skyColor", skyColor, SnFieldKindExposedField);
    addIsBound(r);
    addMetadataField(r);
}

void SnBackground::GetBackgroundColor(Point3<float>& color)
{
    const int n = skyColor.getNum();
    color = n > 0 ? skyColor[n - 1] : Point3<float>(0, 0, 0);
}

int SnBackground::OnFieldChanged(SnField* field)
{
    redrawWhileBound(field);
    childrenBuilt = false;
    return SnBackgroundNode::OnFieldChanged(field);
}
