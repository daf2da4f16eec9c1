/*
 * Answers each accepted event inside its handler by setting output fields, with no queue in
 * between. Handlers check the event's type first, the boolean ones through booleanEvent, and a
 * null event or one of another type produces no output. The constructors connect the handlers to
 * their input names and register the fields that carry the results.
 */
#include "nodes/animation/SnTriggerNode.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnTriggerNode, SnChildNode)
SN_NODE_IMPLEMENT(SnBooleanFilter, SnTriggerNode)
SN_NODE_IMPLEMENT(SnBooleanToggle, SnTriggerNode)
SN_NODE_IMPLEMENT(SnBooleanTrigger, SnTriggerNode)
SN_NODE_IMPLEMENT(SnIntegerTrigger, SnTriggerNode)
SN_NODE_IMPLEMENT(SnTimeTrigger, SnTriggerNode)

SnTriggerNode::SnTriggerNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
}

// Writes value only when it returns true. The handlers pass an uninitialised local, so they must
// test the result before they read it.
bool SnTriggerNode::booleanEvent(SnField* event, bool& value)
{
    if (!event || !event->IsA(SnSFBool::info))
        return false;
    value = static_cast<SnSFBool*>(event)->getValue();
    return true;
}

SnBooleanFilter::SnBooleanFilter()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("set_boolean", SN_FIELD_HANDLER(SnBooleanFilter::set_boolean), &SnSFBool::info,
              SnSFBoolClass);
    r.field("inputTrue", inputTrue, SnFieldKindEventOut);
    r.field("inputFalse", inputFalse, SnFieldKindEventOut);
    r.field("inputNegate", inputNegate, SnFieldKindEventOut);
    addMetadataField(r);
}

void SnBooleanFilter::set_boolean(SnField* event)
{
    bool value;
    if (!booleanEvent(event, value))
        return;
    // Just one of the two outputs is set per event, so a route from one branch is not triggered by
    // the other.
    if (value)
        inputTrue.setValue(true);
    else
        inputFalse.setValue(false);
    // Stands outside the branches because the negation follows either value.
    inputNegate.setValue(!value);
}

SnBooleanToggle::SnBooleanToggle()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("set_boolean", SN_FIELD_HANDLER(SnBooleanToggle::set_boolean), &SnSFBool::info,
              SnSFBoolClass);
    r.field("toggle", toggle, SnFieldKindExposedField);
    addMetadataField(r);
}

void SnBooleanToggle::set_boolean(SnField* event)
{
    bool value;
    // The order of the test matters: value is read only after booleanEvent has filled it. Starting
    // from FALSE, the events TRUE, FALSE, TRUE leave toggle at TRUE, TRUE, FALSE.
    if (booleanEvent(event, value) && value)
        toggle.setValue(!toggle.getValue());
}

SnBooleanTrigger::SnBooleanTrigger()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("set_triggerTime", SN_FIELD_HANDLER(SnBooleanTrigger::set_triggerTime),
              &SnSFTime::info, SnSFTimeClass);
    r.field("triggerTrue", triggerTrue, SnFieldKindEventOut);
    addMetadataField(r);
}

void SnBooleanTrigger::set_triggerTime(SnField* event)
{
    // Only the event's type counts; the time it carries is not read.
    if (event && event->IsA(SnSFTime::info))
        triggerTrue.setValue(true);
}

SnIntegerTrigger::SnIntegerTrigger()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("set_boolean", SN_FIELD_HANDLER(SnIntegerTrigger::set_boolean), &SnSFBool::info,
              SnSFBoolClass);
    r.field("integerKey", integerKey, SnFieldKindExposedField);
    r.field("triggerValue", triggerValue, SnFieldKindEventOut);
    addMetadataField(r);
}

void SnIntegerTrigger::set_boolean(SnField* event)
{
    bool value;
    // The boolean is fetched just to check the type. What goes out is integerKey as it stands now,
    // -1 unless it was set, and a later change of integerKey is sent with the next boolean.
    if (booleanEvent(event, value))
        triggerValue.setValue(integerKey.getValue());
}

SnTimeTrigger::SnTimeTrigger()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("set_boolean", SN_FIELD_HANDLER(SnTimeTrigger::set_boolean), &SnSFBool::info,
              SnSFBoolClass);
    r.field("triggerTime", triggerTime, SnFieldKindEventOut);
    addMetadataField(r);
}

void SnTimeTrigger::set_boolean(SnField* event)
{
    bool value;
    // The time is taken when the event is handled, not from the event.
    if (booleanEvent(event, value))
        triggerTime.setValue(getTime());
}
