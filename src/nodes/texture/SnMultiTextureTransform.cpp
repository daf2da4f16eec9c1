#include "nodes/texture/SnMultiTextureTransform.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMultiTextureTransform, SnTextureTransformNode)

SnMultiTextureTransform::SnMultiTextureTransform()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("textureTransform", textureTransform, SnFieldKindExposedField);
    registerMetadata(registration, true);
}

int SnMultiTextureTransform::addChild(SnNode* child)
{
    if (child && child->IsA(SnTextureTransformNode::info)) {
        textureTransform.append(child);
        textureTransform.setDefault(false);
        textureTransform.OnChanged();
        return 1;
    }
    return SnTextureTransformNode::addChild(child);
}
