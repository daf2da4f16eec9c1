#include "nodes/shape/SnText.h"

#include "nodes/shape/SnFontStyle.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnText, SnGeometryNode)

SnText::SnText()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    solid.setValue(false);                 // text is seen from both sides
    maxSize.editValue() = Point2d<float>(-1, -1);
    r.field("string", string, SnFieldKindExposedField, vrml97Field);
    r.field("length", length, SnFieldKindExposedField, vrml97Field);
    r.field("fontStyle", fontStyle, SnFieldKindExposedField, vrml97Field);
    r.field("maxExtent", maxExtent, SnFieldKindExposedField, vrml97Field);
    addMetadataField(r);
    r.field("solid", solid, SnFieldKindExposedField, x3dOnlyField);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    r.field("maxSize", maxSize, SnFieldKindExposedField);
    markBuiltIn();
}

int SnText::addChild(SnNode* child)
{
    if (child && child->IsA(SnFontStyle::info)) {
        fontStyle.set(child, true);
        return 1;
    }
    return SnGeometryNode::addChild(child);
}
