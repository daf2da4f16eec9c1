#include "media/SnMovieTexture.h"

#include "base/Ref.h"
#include "media/SnSoundNode.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMovieTexture, SnTexture)

SnMovieTexture::SnMovieTexture()
    : speed(1), startTime(-1), stopTime(-1), duration(0), mediaTime(-1), imageAspect(1),
      scaleImage(true), load(true)
{
    imageSize.editValue() = Point2d<float>(-1, -1);
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("loop", loop, SnFieldKindExposedField);
    registration.field("speed", speed, SnFieldKindExposedField);
    registration.field("startTime", startTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnMovieTexture::set_startTime));
    registration.field("stopTime", stopTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnMovieTexture::set_stopTime));
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("repeatS", repeatS, SnFieldKindField);
    registration.field("repeatT", repeatT, SnFieldKindField);
    registration.field("duration", duration, SnFieldKindEventOut);
    registration.field("isActive", isActive, SnFieldKindEventOut);
    registration.eventIn("set_pause", SN_FIELD_HANDLER(SnMovieTexture::set_pause), &SnSFBool::info,
                         SnSFBoolClass);
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnMovieTexture::set_unload),
                         &SnSFBool::info, SnSFBoolClass);
    registration.eventIn("set_seekTime", SN_FIELD_HANDLER(SnMovieTexture::set_seekTime),
                         &SnSFTime::info, SnSFTimeClass);
    registration.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("isEos", isEos, SnFieldKindEventOut);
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

void SnMovieTexture::Term()
{
    SnMFNode sounds;
    if (GetParentSounds(sounds))
        for (int i = 0; i < sounds.getNum(); ++i)
            if (SnNode* sound = sounds.get1(i))
                sound->Term();
    mediaKind = MEDIA_NONE;
    SnTexture::Term();
}

bool SnMovieTexture::GetParentSounds(SnMFNode& out)
{
    out.deleteAll();
    Ref<SnNode> alive = this;
    for (int i = getNumOwners() - 1; i >= 0; --i) {
        SnNode* owner = getOwner(i);
        if (owner && owner->IsA(SnSound::info))
            out.append(owner);
    }
    alive.Clear();
    return out.getNum() > 0;
}

int SnMovieTexture::OnFieldChanged(SnField* field)
{
    if (field == &mediaTime || field == &duration || field == &isActive || field == &imageSize ||
        field == &imageAspect || field == &isLoaded || field == &isFlipped)
        return 0;
    if (field == &url) {
        statusFlags &= ~definedFlag;
        Term();
        setRedraw();
    }
    return SnTexture::OnFieldChanged(field);
}

int SnMovieTexture::OnTimeChange(double now)
{
    const double start = startTime.getValue(), stop = stopTime.getValue();
    const bool active = isActive.getValue();
    const bool timed = !(clipLength < 0);  // a NaN length counts as not negative
    if (now < start) {
        times.nextEventTime = start;
        if (active)
            isActive.setValue(false);
    } else if (stop > start && now > stop + 1e-7) {
        if (active)
            isActive.setValue(false);
        else
            times.nextEventTime = stop;
    } else if (loop.getValue()) {
        if (!active)
            isActive.setValue(true);
    } else if (timed && now - start > clipLength) {
        // a still image stays active
        if (active && (mediaKind == MEDIA_GIF || mediaKind == MEDIA_PLAYER))
            isActive.setValue(false);
    } else if (timed && isEos.getValue()) {
        // ended: the frame follows the clock without activating
    } else if (!active) {
        isActive.setValue(true);
    }
    return 0;  // without media there is no frame to select
}

void SnMovieTexture::set_startTime(SnField* value)
{
    if (!value || value->getFieldType() != SnSFTimeClass)
        return;
    if (times.start(*this, startTime, isActive.getValue(),
                    static_cast<SnSFTime*>(value)->getValue()))
        isEos.setValue(false);
}

void SnMovieTexture::set_stopTime(SnField* value)
{
    if (value && value->getFieldType() == SnSFTimeClass)
        times.stop(*this, startTime, stopTime, isActive.getValue(),
                   static_cast<SnSFTime*>(value)->getValue(), true);
}

void SnMovieTexture::set_unload(SnField* value)
{
    if (!value || value->getFieldType() != SnSFBoolClass ||
        !static_cast<SnSFBool*>(value)->getValue())
        return;
    statusFlags &= ~definedFlag;
    Term();
    if (isActive.getValue())
        isActive.setValue(false);
    if (isLoaded.getValue())
        isLoaded.setValue(false);
    setRedraw();
}
