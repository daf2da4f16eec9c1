#include "nodes/texture/SnImageTextureLOD.h"

#include "render/GTexture.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnImageTextureLOD, SnImageTexture)

namespace {
// Index into t.loadModes. Apply starts a load only when the mode found there is above 1, and
// Prefetch goes past a shown thumbnail under the same condition.
constexpr int kThumbImageLoadLevel = 1;
}  // namespace

SnImageTextureLOD::SnImageTextureLOD()
    : maxSize(-1, -1), thumbEnabled(true), thumbSize(-1, -1), showThumb(true)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("repeatS", repeatS, SnFieldKindExposedField);
    registration.field("repeatT", repeatT, SnFieldKindExposedField);
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("maxSize", maxSize, SnFieldKindExposedField);
    registration.field("loadingTexture", loadingTexture, SnFieldKindExposedField);
    registration.eventIn("set_lod", SN_FIELD_HANDLER(SnTexture::set_lod), &SnSFInt32::info,
                         SnSFInt32Class);
    registration.eventIn("set_priority", SN_FIELD_HANDLER(SnTexture::set_priority),
                         &SnSFFloat::info, SnSFFloatClass);
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnImageTextureLOD::set_unload),
                         &SnSFBool::info, SnSFBoolClass);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("thumbEnabled", thumbEnabled, SnFieldKindExposedField);
    registration.field("thumbSize", thumbSize, SnFieldKindExposedField);
    registration.field("thumbTexture", thumbTexture, SnFieldKindExposedField);
    registration.field("showThumb", showThumb, SnFieldKindExposedField);
    registration.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("size", size, SnFieldKindEventOut);
    registration.field("aspect", aspect, SnFieldKindEventOut);
    addMetadataField(registration);
    clearFlags(interfaceFixed);
}

// Eval may answer another node than the one in the field, so the type test is made on its result,
// and the cast relies on that test.
SnTexture* SnImageTextureLOD::TextureIn(GTraversal& t, const SnSFNode& field)
{
    SnNode* node = field.getValue();
    node = node ? node->Eval(t) : nullptr;
    return node && node->IsA(SnTexture::info) ? static_cast<SnTexture*>(node) : nullptr;
}

int SnImageTextureLOD::Define(GglRenderTraversal& t)
{
    if (SnTexture* loading = TextureIn(t, loadingTexture))
        if (!loading->isDefined())
            loading->Define(t);
    if (SnTexture* thumb = TextureIn(t, thumbTexture)) {
        if (!thumb->isDefined())
            thumb->Define(t);
        // This is reached only with a thumbnail that resolved to a texture. With "thumbTexture"
        // empty, a TRUE "showThumb" holds nothing back and the full picture is loaded.
        if (showThumb.getValue()) {
            statusFlags |= definedFlag;
            return 0;
        }
    }
    if (url.getNum() > 0)
        return Load(t);
    return SnTexture::Define(t, static_cast<SnSFImage*>(nullptr));
}

int SnImageTextureLOD::Apply(GglRenderTraversal& t)
{
    SnTexture* thumb = TextureIn(t, thumbTexture);
    if (showThumb.getValue() && thumb)
        return thumb->Apply(t);
    // A handle can exist without being usable, so both tests are needed.
    const bool usable = textureHandle && textureHandle->Ok();
    if (usable)
        return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                                (statusFlags & alphaFlag) != 0, t.blending);
    ++unloadedApplyCount;
    // A file already processed goes through Load again whatever the load mode is, since its
    // texture is not usable at this point.
    if (fileRef.state == kFileProcessed || t.loadModes[kThumbImageLoadLevel] > 1) {
        if (url.getNum() > 0)
            Load(t);
        else
            SnTexture::Define(t, static_cast<SnSFImage*>(nullptr));
    }
    // Load may have moved the request, so the state is brought up to date before the choice below
    // reads it.
    RefreshState();
    // While the file is neither processed nor local, the thumbnail is drawn even with "showThumb"
    // FALSE, and it goes before the loading texture.
    if (fileRef.state != kFileProcessed && fileRef.state != kFileLocal) {
        if (thumb)
            return thumb->Apply(t);
        if (loadingTexture.getValue() && !(textureHandle && textureHandle->Ok()))
            if (SnTexture* loading = TextureIn(t, loadingTexture))
                return loading->Apply(t);
    }
    return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                            (statusFlags & alphaFlag) != 0, t.blending) |
        applyDefinedNow;
}

int SnImageTextureLOD::Define(GglRenderTraversal& t, const char* path, const char* fileUrl,
                              GFileFormat format, bool noShare, GImage* image)
{
    const int answer = SnTexture::Define(t, path, fileUrl, format, noShare, image);
    GString value;
    // With a "format" entry in "parameter", "size" and "aspect" keep their values.
    if (parameter.GetParameter("format", value))
        return answer;
    const GTexture* texture = textureHandle.get();
    // The height test also guards the division: a 512 by 256 picture gives an aspect of 2, and a
    // height of 0 never gets there.
    if (texture && texture->Ok() && texture->imageWidth > 0 && texture->imageHeight > 0) {
        size.setValue(Point2d<float>(texture->imageWidth, texture->imageHeight));
        aspect.setValue(float(texture->imageWidth) / float(texture->imageHeight));
    } else {
        size.setValue(Point2d<float>(-1, -1));
    }
    return answer;
}

int SnImageTextureLOD::TryDefineByUrl(GglRenderTraversal&, const char*, bool)
{
    return 0;
}

int SnImageTextureLOD::Do(GTraversal& t)
{
    if (SnNode* loading = loadingTexture.getValue())
        loading->Traverse(t);
    SnNode* thumb = thumbTexture.getValue();
    return thumb ? thumb->Traverse(t) : 0;
}

int SnImageTextureLOD::Prefetch(GTraversal& t)
{
    SnNode* thumb = thumbTexture.getValue();
    if (thumb && !thumb->IsA(SnTexture::info))
        thumb = nullptr;
    if (SnNode* loading = loadingTexture.getValue())
        loading->Traverse(t);
    const int thumbResult = thumb ? thumb->Traverse(t) : 0;
    if (thumb && showThumb.getValue() && t.loadModes[kThumbImageLoadLevel] <= 1)
        return thumbResult;
    return SnImageTexture::Prefetch(t);
}

void SnImageTextureLOD::set_unload(SnField* value)
{
    // The type is compared before the cast; null, a field of another type and FALSE change
    // nothing.
    if (!value || value->getFieldType() != SnSFBoolClass ||
        !static_cast<SnSFBool*>(value)->getValue())
        return;
    statusFlags &= ~definedFlag;
    ReleaseTexture();
    ResetRequest();
    // Sent last, when the texture and the request have already been let go.
    SendLoaded(false);
}

void SnImageTextureLOD::Term()
{
    if (SnNode* node = thumbTexture.getValue()) {
        SnNode* thumb = node->Eval(false);
        // Only a thumbnail that is an SnImageTexture is terminated; the loading texture is not
        // touched.
        if (thumb && thumb->IsA(SnImageTexture::info))
            static_cast<SnImageTexture*>(thumb)->Term();
    }
    statusFlags &= ~definedFlag;
    ReleaseTexture();
}
