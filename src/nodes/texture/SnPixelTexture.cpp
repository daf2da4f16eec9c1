/*
 * Turns an inline picture into a texture object and binds it. Do prepares the object ahead of use,
 * while Apply defines it on demand. Both rely on the base's texture handle and status flags, which
 * OnFieldChanged resets when the picture or the options change.
 */
#include "nodes/texture/SnPixelTexture.h"

#include "render/GglRenderTraversal.h"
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

int SnPixelTexture::Do(GglRenderTraversal& t)
{
    if (t.texturesOn || (isDefined() && textureHandle && textureHandle->Ok()))
        return 0;
    return Define(t);
}

int SnPixelTexture::Define(GglRenderTraversal& t)
{
    return Define(t, &image);
}

int SnPixelTexture::Apply(GglRenderTraversal& t)
{
    if (textureHandle && textureHandle->Ok())
        return Apply(t, repeatS.getValue(), repeatT.getValue(), statusFlags & alphaFlag,
                     t.blending);
    // Define has to come before the flags are read for the bind; applyDefinedNow tells the caller
    // that the texture was defined during this call.
    Define(t);
    return Apply(t, repeatS.getValue(), repeatT.getValue(), statusFlags & alphaFlag, t.blending) |
        applyDefinedNow;
}

int SnPixelTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    if (field == &image) {
        statusFlags &= ~definedFlag;
        const GTexture* texture = textureHandle.get();
        std::lock_guard<std::recursive_mutex> lock(image.getMutex());
        const Image& picture = image.getValue();
        // An object is kept only for a non-empty picture of equal size: 64 x 64 after 64 x 64
        // keeps it, 64 x 32 releases it. The lock keeps the picture steady while its size is
        // compared.
        const bool sameSize = texture && picture.width > 0 && picture.height > 0 &&
            picture.width == texture->imageWidth && picture.height == texture->imageHeight;
        if (!sameSize)
            ReleaseTexture();
    } else if (field == &parameter) {
        statusFlags &= ~definedFlag;
        ReleaseTexture();
    }
    return SnTexture::OnFieldChanged(field);
}
