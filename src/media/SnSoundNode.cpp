#include "media/SnSoundNode.h"

#include "media/SnAudioClip.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnSoundNode, SnChildNode)
SN_NODE_IMPLEMENT(SnSound, SnSoundNode)
SN_NODE_IMPLEMENT(SnSound2, SnSound)

SnSoundNode::SnSoundNode() : intensity(1), spatialize(true)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("intensity", intensity, SnFieldKindExposedField);
    registration.field("priority", priority, SnFieldKindExposedField);
    registration.field("source", source, SnFieldKindExposedField);
    registration.field("spatialize", spatialize, SnFieldKindExposedField);
    registerTail(registration);
}

void SnSoundNode::registerTail(SnFieldRegistration& registration)
{
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnSoundNode::set_unload), &SnSFBool::info,
                         SnSFBoolClass);
    addMetadataField(registration);
}

int SnSoundNode::addChild(SnNode* child)
{
    if (child && child->IsA(SnAudioNode::info)) {
        source.set(child, true);
        return 1;
    }
    return SnChildNode::addChild(child);
}

bool SnSoundNode::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnChildNode::computeCopyOnInstance(ctx);
}

void SnSoundNode::Term()
{
    emitterState = emitterNone;
    rendered = false;
}

void SnSoundNode::SetUnused()
{
    // Without a sound device there is no emitter to stop; the state says it is silent.
    if (emitterState == emitterPlaying)
        emitterState = emitterStopped;
    rendered = false;
}

void SnSoundNode::set_pause(bool)
{
    SnNode* node = source.getValue() ? source.getValue()->Eval(true) : nullptr;
    if (node && node->IsA(SnAudioClip::info) && rendered && emitterState == emitterPlaying)
        emitterState = emitterStopped;
}

int SnSoundNode::OnFieldChanged(SnField* field)
{
    setRedraw();
    if (field == &source || field == &spatialize)
        Term();
    return SnChildNode::OnFieldChanged(field);
}

int SnSoundNode::OnChildChanged(SnNode* child)
{
    if (reentry == 0) {
        SnNode* node = source.getValue() ? source.getValue()->Eval(true) : nullptr;
        if (node && node->IsA(SnAudioClip::info)) {
            ++reentry;
            node->OnTimeChange(getTime());
            --reentry;
        }
    }
    return SnChildNode::OnChildChanged(child);
}

void SnSoundNode::GetLocation(Point3<float>& position, Point3<float>& direction)
{
    position = Point3<float>(0, 0, 0);
    direction = Point3<float>(0, 0, 1);
}

int SnSoundNode::OnAudioClipLoaded(SnAudioNode*)
{
    Term();
    setRedraw();
    return 1;
}

int SnSoundNode::OnAudioClipUnload(SnAudioNode*)
{
    Term();
    setRedraw();
    return 1;
}

void SnSoundNode::set_unload(SnField* value)
{
    if (value && value->getFieldType() == SnSFBoolClass &&
        static_cast<SnSFBool*>(value)->getValue())
        Term();
}

SnSound::SnSound() : direction(0, 0, 1), maxBack(10), maxFront(10), minBack(1), minFront(1)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerSoundFields(registration);
    registerTail(registration);
}

void SnSound::registerSoundFields(SnFieldRegistration& registration)
{
    registration.field("direction", direction, SnFieldKindExposedField);
    registration.field("intensity", intensity, SnFieldKindExposedField);
    registration.field("location", location, SnFieldKindExposedField);
    registration.field("maxBack", maxBack, SnFieldKindExposedField);
    registration.field("maxFront", maxFront, SnFieldKindExposedField);
    registration.field("minBack", minBack, SnFieldKindExposedField);
    registration.field("minFront", minFront, SnFieldKindExposedField);
    registration.field("priority", priority, SnFieldKindExposedField);
    registration.field("source", source, SnFieldKindExposedField);
    registration.field("spatialize", spatialize, SnFieldKindField);
}

int SnSound::OnFieldChanged(SnField* field)
{
    needsUpdate = true;
    return SnSoundNode::OnFieldChanged(field);
}

void SnSound::GetLocation(Point3<float>& position, Point3<float>& dir)
{
    position = location.getValue();
    dir = direction.getValue();
}

SnSound2::SnSound2()
    : updateVelocity(true), insideConeAngle(6.2831855f), outsideConeAngle(6.2831855f),
      muteAtMaxDistance(true)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerSoundFields(registration);
    registration.field("updateVelocity", updateVelocity, SnFieldKindExposedField);
    registration.field("velocity", velocity, SnFieldKindExposedField);
    registration.field("insideConeAngle", insideConeAngle, SnFieldKindExposedField);
    registration.field("outsideConeAngle", outsideConeAngle, SnFieldKindExposedField);
    registration.field("outsideVolume", outsideVolume, SnFieldKindExposedField);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("muteAtMaxDistance", muteAtMaxDistance, SnFieldKindExposedField);
    registration.field("distanceModel", distanceModel, SnFieldKindExposedField);
    registration.field("soundFx", soundFx, SnFieldKindExposedField);
    registerTail(registration);
}
