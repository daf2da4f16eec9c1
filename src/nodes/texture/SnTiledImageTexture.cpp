#include "nodes/texture/SnTiledImageTexture.h"

#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTiledImageTexture, SnImageTexture)

SnTiledImageTexture::SnTiledImageTexture()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("maxTileSize", maxTileSize, SnFieldKindExposedField);
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnImageTexture::set_unload),
                         &SnSFBool::info, SnSFBoolClass);
    registration.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("tileSize", tileSize, SnFieldKindEventOut);
    registration.field("size", size, SnFieldKindEventOut);
    registration.field("aspect", aspect, SnFieldKindEventOut);
    addMetadataField(registration);
    clearFlags(interfaceFixed);
}

int SnTiledImageTexture::Apply(GglRenderTraversal& t)
{
    int defined = 0;
    if (!textureHandle || !textureHandle->Ok()) {
        ++unloadedApplyCount;
        Define(t);
        defined = applyDefinedNow;
    }
    // The picture is clamped in both directions.
    return SnTexture::Apply(t, false, false, (statusFlags & alphaFlag) != 0, t.blending) | defined;
}
