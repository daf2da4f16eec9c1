/*
 * Keeps the fields of a font texture node and answers requests for its texture with failure.
 * Define returns -1 on both of its paths, and Do and Apply call it again whenever no usable
 * texture is held. A field change clears definedFlag and raises version, so a user of the node can
 * compare numbers to see that its own work is stale.
 */
#include "nodes/texture/SnFontTexture.h"

#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnFontTexture, SnTexture)

namespace {
constexpr int kFontDeviceOpenGL = 2;
constexpr int kGlyphTextureSize = 512;
}  // namespace

SnFontTexture::SnFontTexture() : minChar(33), maxChar(127)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("minChar", minChar, SnFieldKindExposedField);
    registration.field("maxChar", maxChar, SnFieldKindExposedField);
    registration.field("fontStyle", fontStyle, SnFieldKindExposedField);
    addMetadataField(registration);
    clearFlags(interfaceFixed);
}

int SnFontTexture::Define(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!rs || rs->GetDeviceType() != kFontDeviceOpenGL)
        return -1;
    int width = kGlyphTextureSize, height = kGlyphTextureSize;
    rs->GetTextureCurrentMaxSize(width, height);
    return -1;
}

int SnFontTexture::Do(GglRenderTraversal& t)
{
    if (isDefined() && textureHandle && textureHandle->Ok())
        return 0;
    return Define(t);
}

int SnFontTexture::Apply(GglRenderTraversal& t)
{
    const bool alpha = (statusFlags & alphaFlag) != 0;
    if (textureHandle && textureHandle->Ok())
        return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(), alpha, t.blending);
    Define(t);
    const int answer =
        SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(), alpha, t.blending);
    // The extra bit tells the caller that Define ran during this very call.
    return answer | applyDefinedNow;
}

int SnFontTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    statusFlags &= ~definedFlag;
    ++version;
    return SnTexture::OnFieldChanged(field);
}

void SnFontTexture::Term()
{
    // The flag goes together with the texture, so isDefined does not answer true for one already
    // released.
    statusFlags &= ~definedFlag;
    ReleaseTexture();
}
