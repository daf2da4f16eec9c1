/*
 * Stands in for an offscreen picture by passing drawing on to a thumbnail image texture. Do leads
 * to Define, which prepares the thumbnail and, unless that is shown and good, marks the node
 * defined with no texture of its own. Apply then binds the thumbnail or falls back to the node's
 * own handle. The isLoaded output is only ever set to false here.
 */
#include "nodes/targets/SnOffscreenDCTexture.h"

#include "nodes/texture/SnImageTexture.h"
#include "render/GTexture.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnOffscreenDCTexture, SnTexture)

SnOffscreenDCTexture::SnOffscreenDCTexture()
{
    repeatS.set("FALSE");
    repeatT.set("FALSE");
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("repeatS", repeatS, SnFieldKindExposedField);
    r.field("repeatT", repeatT, SnFieldKindExposedField);
    r.field("pixelWidth", pixelWidth, SnFieldKindExposedField);
    r.field("pixelHeight", pixelHeight, SnFieldKindExposedField);
    r.field("textureWidth", textureWidth, SnFieldKindExposedField);
    r.field("textureHeight", textureHeight, SnFieldKindExposedField);
    r.field("mipLevelLOD", mipLevelLOD, SnFieldKindExposedField);
    r.field("transparent", transparent, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    r.field("priority", priority, SnFieldKindExposedField,
            SN_FIELD_HANDLER(SnTexture::set_priority));
    r.eventIn("set_unload", SN_FIELD_HANDLER(SnOffscreenDCTexture::set_unload), &SnSFBool::info,
              SnSFBoolClass);
    r.eventIn("set_lod", SN_FIELD_HANDLER(SnTexture::set_lod), &SnSFInt32::info, SnSFInt32Class);
    r.field("isLoaded", isLoaded, SnFieldKindEventOut);
    r.field("isFlipped", isFlipped, SnFieldKindEventOut);
    r.field("thumbEnabled", thumbEnabled, SnFieldKindExposedField);
    r.field("thumbSize", thumbSize, SnFieldKindExposedField);
    r.field("thumbTexture", thumbTexture, SnFieldKindExposedField);
    r.field("showThumb", showThumb, SnFieldKindExposedField);
    addMetadataField(r);
    thumbSize.editValue() = Point2d<float>(-1, -1);
}

SnTexture* SnOffscreenDCTexture::Thumbnail(GTraversal& t)
{
    // Only an image texture is accepted; an empty field or any other node type counts as no
    // thumbnail.
    SnNode* node = thumbTexture.getValue() ? thumbTexture.getValue()->Eval(t) : nullptr;
    return node && node->IsA(SnImageTexture::info) ? static_cast<SnTexture*>(node) : nullptr;
}

// With always false, isLoaded is written only when it was true, so repeated Define and Apply calls
// do not repeat the event.
void SnOffscreenDCTexture::SendNotLoaded(bool always)
{
    if (always || isLoaded.getValue())
        isLoaded.setValue(false);
}

int SnOffscreenDCTexture::Define(GglRenderTraversal& t)
{
    // The thumbnail is defined even while showThumb is FALSE, but it ends the call only when shown
    // and good. That early return leaves this node's own defined flag untouched.
    if (SnTexture* thumb = Thumbnail(t)) {
        if (!thumb->isDefined())
            thumb->Define(t);
        const GTexture* texture = thumb->getTexture();
        if (showThumb.getValue() && texture && texture->Ok())
            return 0;
    }
    // The cast selects the overload that takes a GRenderState. Without a render state the answer
    // is 0 and the node stays undefined.
    return t.renderState ? Define(static_cast<GRenderState&>(*t.renderState)) : 0;
}

int SnOffscreenDCTexture::Define(GRenderState&)
{
    // The host's offscreen picture does not exist here: the node is defined without a texture.
    statusFlags |= definedFlag;
    SendNotLoaded(false);
    return 0;
}

int SnOffscreenDCTexture::Apply(GglRenderTraversal& t)
{
    // A shown thumbnail decides the answer alone, whatever its Apply returns; the node's own
    // texture is not tried after it.
    if (showThumb.getValue())
        if (SnTexture* thumb = Thumbnail(t))
            return thumb->Apply(t);
    const GTexture* texture = textureHandle.get();
    if (texture && texture->Ok())
        return Apply(t, repeatS.getValue(), repeatT.getValue(), statusFlags & alphaFlag,
                     t.blending);
    SendNotLoaded(false);
    return 0;
}

int SnOffscreenDCTexture::Do(GglRenderTraversal& t)
{
    const GTexture* texture = textureHandle.get();
    // The defined flag is not enough, since Define sets it without making a texture. Define
    // therefore runs again on each such visit, which also picks up a thumbnail set later.
    if (isDefined() && texture && texture->Ok())
        return 0;
    return Define(t);
}

int SnOffscreenDCTexture::OnFieldChanged(SnField* field)
{
    if (field == &showThumb || field == &thumbEnabled || field == &thumbTexture)
        setRedraw();
    return 0;
}

void SnOffscreenDCTexture::set_unload(SnField* value)
{
    // The type is checked before the cast, and a FALSE value does nothing.
    if (!value || value->getFieldType() != SnSFBoolClass ||
        !static_cast<SnSFBool*>(value)->getValue())
        return;
    statusFlags &= ~definedFlag;
    ReleaseTexture();
    // Sent even when isLoaded is already false, so each unload request gets its answer.
    SendNotLoaded(true);
}
