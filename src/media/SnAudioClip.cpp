#include "media/SnAudioClip.h"

#include <algorithm>

#include "base/Ref.h"
#include "media/SnSoundNode.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnAudioNode, SnNodeMetadata)
SN_NODE_IMPLEMENT(SnAudioClip, SnAudioNode)

SnAudioNode::SnAudioNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
}

template <class Call> int SnAudioNode::notifySounds(Call call)
{
    Ref<SnNode> alive = this;  // a Sound node may let go of the clip while it hears of it
    int result = 0;
    for (int i = getNumOwners() - 1; i >= 0; --i) {
        if (i >= getNumOwners())
            continue;
        SnNode* owner = getOwner(i);
        if (owner && owner->IsA(SnSoundNode::info))
            result = call(static_cast<SnSoundNode*>(owner));
    }
    return result;
}

int SnAudioNode::NotifyOnAudioClipLoaded()
{
    return notifySounds([this](SnSoundNode* s) { return s->OnAudioClipLoaded(this); });
}

int SnAudioNode::NotifyOnAudioClipUnload()
{
    return notifySounds([this](SnSoundNode* s) { return s->OnAudioClipUnload(this); });
}

int SnAudioNode::NotifyOnAudioClipPitchChanged()
{
    return notifySounds([this](SnSoundNode* s) { return s->OnAudioClipPitchChanged(this); });
}

int SnAudioClip::NotifyOnAudioClipLoopChanged()
{
    return notifySounds([this](SnSoundNode* s) { return s->OnAudioClipLoopChanged(this); });
}

SnAudioClip::SnAudioClip() : pitch(1), duration(0)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("description", description, SnFieldKindExposedField);
    registration.field("loop", loop, SnFieldKindExposedField);
    registration.field("pitch", pitch, SnFieldKindExposedField);
    registration.field("startTime", startTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnAudioClip::set_startTime));
    registration.field("stopTime", stopTime, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnAudioClip::set_stopTime));
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("duration", duration, SnFieldKindEventOut);
    registration.field("isActive", isActive, SnFieldKindEventOut);
    addMetadataField(registration);
}

bool SnAudioClip::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnAudioNode::computeCopyOnInstance(ctx);
}

int SnAudioClip::OnFieldChanged(SnField* field)
{
    if (field == &pitch)
        return NotifyOnAudioClipPitchChanged();
    if (field == &loop)
        return NotifyOnAudioClipLoopChanged();
    if (field == &url && url.getNum() == 0) {
        NotifyOnAudioClipUnload();
        duration.setValue(-1);
    }
    setRedraw();
    return SnAudioNode::OnFieldChanged(field);
}

int SnAudioClip::OnTimeChange(double now)
{
    const double start = startTime.getValue(), stop = stopTime.getValue();
    const double d = duration.getValue();
    const bool active = isActive.getValue();
    bool on = active;
    if (now < start) {
        on = false;
    } else if (stop > start) {
        const double end = loop.getValue() ? stop : std::min(stop, start + d);
        on = now < end;
    } else if (loop.getValue() || d < 0) {
        on = true;
    } else if (!active && now <= start + d) {
        on = true;  // an active clip is ended by its Sound node when playback finishes
    }
    if (on != active)
        isActive.setValue(on);
    return on ? 1 : 0;
}

void SnAudioClip::set_startTime(SnField* value)
{
    if (value && value->getFieldType() == SnSFTimeClass)
        times.start(*this, startTime, isActive.getValue(),
                    static_cast<SnSFTime*>(value)->getValue());
}

void SnAudioClip::set_stopTime(SnField* value)
{
    if (value && value->getFieldType() == SnSFTimeClass)
        times.stop(*this, startTime, stopTime, isActive.getValue(),
                   static_cast<SnSFTime*>(value)->getValue(), false);
}
