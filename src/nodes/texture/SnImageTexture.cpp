#include "nodes/texture/SnImageTexture.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnImageTexture, SnTexture)

SnImageTexture::SnImageTexture()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("repeatS", repeatS, SnFieldKindField);
    registration.field("repeatT", repeatT, SnFieldKindField);
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnImageTexture::set_unload),
                         &SnSFBool::info, SnSFBoolClass);
    registration.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    addMetadataField(registration);
    setFlags(interfaceFixed);
}

int SnImageTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    if (field == &isLoaded || field == &isFlipped)
        return 0;
    if (field == &url || field == &parameter)
        statusFlags &= ~definedFlag;
    return SnTexture::OnFieldChanged(field);
}

void SnImageTexture::set_unload(SnField* value)
{
    if (!value || value->getFieldType() != SnSFBoolClass ||
        !static_cast<SnSFBool*>(value)->getValue())
        return;
    statusFlags &= ~definedFlag;
    Term();
    isLoaded.setValue(false);
    setRedraw();
}
