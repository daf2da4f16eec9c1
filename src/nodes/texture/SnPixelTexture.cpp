#include "nodes/texture/SnPixelTexture.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnPixelTexture, SnTexture)

SnPixelTexture::SnPixelTexture()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("image", image, SnFieldKindExposedField);
    registration.field("repeatS", repeatS, SnFieldKindField);
    registration.field("repeatT", repeatT, SnFieldKindField);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    addMetadataField(registration);
    setFlags(interfaceFixed);
}

int SnPixelTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    if (field == &image || field == &parameter)
        statusFlags &= ~definedFlag;
    return SnTexture::OnFieldChanged(field);
}
