/*
 * Builds the field table of a movie texture node that also carries stereo fields, and wraps two
 * steps of its base class. The constructor sends the time fields and the pause, unload and seek
 * events to handlers inherited from SnMovieTexture. Define turns the text of "type" into a layout
 * code before the base class defines the picture, and Term gives up the right-eye texture before
 * the base class terminates. Both end in the SnMovieTexture method of the same name, so the order
 * is own state first, then the inherited work.
 */
#include "media/SnStereoMovieTexture.h"

#include "nodes/texture/SnStereoTexture.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnStereoMovieTexture, SnMovieTexture)

SnStereoMovieTexture::SnStereoMovieTexture()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("type", type, SnFieldKindExposedField);
    registration.field("viewMap", viewMap, SnFieldKindExposedField);
    registration.field("loop", loop, SnFieldKindExposedField);
    registration.field("speed", speed, SnFieldKindExposedField);
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("rightUrl", rightUrl, SnFieldKindExposedField);
    registration.field("textureTransform", textureTransform, SnFieldKindExposedField);
    // startTime and stopTime name a handler as well as a field, unlike the plain exposed fields
    // around them, so their changes go through the movie texture's own code.
    registration.field("startTime", startTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnMovieTexture::set_startTime));
    registration.field("stopTime", stopTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnMovieTexture::set_stopTime));
    registration.field("repeatS", repeatS, SnFieldKindExposedField);
    registration.field("repeatT", repeatT, SnFieldKindExposedField);
    registration.eventIn("set_pause", SN_FIELD_HANDLER(SnMovieTexture::set_pause), &SnSFBool::info,
                         SnSFBoolClass);
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnMovieTexture::set_unload),
                         &SnSFBool::info, SnSFBoolClass);
    registration.eventIn("set_seekTime", SN_FIELD_HANDLER(SnMovieTexture::set_seekTime),
                         &SnSFTime::info, SnSFTimeClass);
    registration.field("duration", duration, SnFieldKindEventOut);
    registration.field("isActive", isActive, SnFieldKindEventOut);
    registration.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registration.field("isEos", isEos, SnFieldKindEventOut);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("mediaTime", mediaTime, SnFieldKindEventOut);
    registration.field("imageSize", imageSize, SnFieldKindEventOut);
    registration.field("imageAspect", imageAspect, SnFieldKindEventOut);
    registration.field("scaleImage", scaleImage, SnFieldKindExposedField);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("load", load, SnFieldKindExposedField);
    registration.field("thumbEnabled", thumbEnabled, SnFieldKindExposedField);
    registration.field("thumbSize", thumbSize, SnFieldKindExposedField);
    registration.field("thumbTexture", thumbTexture, SnFieldKindExposedField);
    registration.field("showThumb", showThumb, SnFieldKindExposedField);
    registration.field("stream", stream, SnFieldKindExposedField);
    addMetadataField(registration);
}

int SnStereoMovieTexture::Define(GglRenderTraversal& t, const char* path, const char* fileUrl,
                                 GFileFormat format)
{
    // The path may live in the request the load releases after this call.
    const GString localPath(path ? path : "");
    // Read anew on each call, so a change of "type" shows in layoutCode only after the next
    // Define; until then the old code stays.
    layoutCode = GetStereoFormat(type.getValue().c_str());
    // A null path must stay null: localPath holds an empty string in that case, and passing it on
    // would hide the difference from the base class.
    return SnMovieTexture::Define(t, path ? localPath.c_str() : nullptr, fileUrl, format);
}

void SnStereoMovieTexture::Term()
{
    rightTexture.Release();
    SnMovieTexture::Term();
}
