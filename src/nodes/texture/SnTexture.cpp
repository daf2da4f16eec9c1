#include "nodes/texture/SnTexture.h"

#include "base/GString.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnTexture, SnAttribute)

SnTexture::SnTexture() : repeatS(true), repeatT(true)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("priority", priority, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnTexture::set_priority));
    addMetadataField(registration);
    repeatS.setOwner(this);
    repeatT.setOwner(this);
    statusFlags &= ~(definedFlag | alphaFlag | alphaTestFlag | greyFlag | subclassFlag);
    clearFlags(interfaceFixed);
}

void SnTexture::Term()
{
    statusFlags &= ~definedFlag;
}

bool SnTexture::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnAttribute::computeCopyOnInstance(ctx);
}

void SnTexture::set_priority(SnField* value)
{
    if (!value || value->getFieldType() != SnSFFloatClass)
        return;
    priority.setValue(static_cast<SnSFFloat*>(value)->getValue());
}

int SnTexture::getOptionBits(bool withFlip) const
{
    static const struct {
        const char* word;
        int bit;
    } words[] = {{"nomipmap", optionNoMipmap},         {"forcemipmap", optionForceMipmap},
                 {"noalphablend", optionNoAlphaBlend}, {"subtexture", optionSubTexture},
                 {"animated", optionAnimated},         {"preload", optionPreload},
                 {"colorkey", optionColorKey},         {"flip", optionFlip},
                 {"compress", optionCompress}};
    int bits = 0;
    GString value;
    for (const auto& w : words) {
        if (w.bit == optionFlip && !withFlip)
            continue;
        if (parameter.GetParameter(w.word, value))
            bits |= w.bit;
    }
    return bits;
}
