/*
 * Draws an image texture clamped at its edges and moves its load on from Apply while there is no
 * usable texture. Of the tile fields only maxTileSize is read here, and only to warn about it. The
 * flag tileSizeChecked ties OnFieldChanged to CheckTileSize, so the test runs at the first drawing
 * and again after each change of that field.
 */
#include "nodes/texture/SnTiledImageTexture.h"

#include "base/GReporter.h"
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

int SnTiledImageTexture::OnFieldChanged(SnField* field)
{
    // Only the flag is reset here, because the reporter for the warning comes from the traversal
    // of a drawing.
    if (field == &maxTileSize)
        tileSizeChecked = false;
    return SnImageTexture::OnFieldChanged(field);
}

void SnTiledImageTexture::CheckTileSize(GglRenderTraversal& t)
{
    if (tileSizeChecked)
        return;
    // Set before the tests, so that a good value or a missing reporter also ends the checking
    // until the field changes.
    tileSizeChecked = true;
    // The default 0 0 asks for no tiles; a size given with an empty side cannot make any.
    const Point2d<float> tile = maxTileSize.getValue();
    // A size of 256 256 passes and 256 0 warns, while 0 0 passes only when the field is marked as
    // default.
    if (maxTileSize.isDefaultValue() || (tile.x > 0 && tile.y > 0))
        return;
    if (GReporter* reporter = t.getReporter())
        reporter->Warning("TiledImageTexture: maxTileSize %g %g has a side of zero or less; the "
                          "picture is drawn as one texture",
                          double(tile.x), double(tile.y));
}

int SnTiledImageTexture::Apply(GglRenderTraversal& t)
{
    CheckTileSize(t);
    int defined = 0;
    // Define runs before the bind below, so a texture it makes ready is bound in the same call.
    // Its applyDefinedNow is joined to the answer and reaches the caller even when the bind
    // answers 0.
    if (!textureHandle || !textureHandle->Ok()) {
        ++unloadedApplyCount;
        Define(t);
        defined = applyDefinedNow;
    }
    // The picture is clamped in both directions.
    return SnTexture::Apply(t, false, false, (statusFlags & alphaFlag) != 0, t.blending) | defined;
}
