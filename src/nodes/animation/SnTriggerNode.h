#pragma once
// The event utility nodes that turn one event into one or two events of another type or value:
// BooleanFilter splits a boolean stream by value and negates it, BooleanToggle flips a stored
// boolean, BooleanTrigger turns a time into TRUE, IntegerTrigger turns a boolean into a stored
// integer and TimeTrigger turns a boolean into the current world time. Every input is answered
// at once, also when the outputs keep their values.

#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class SnTriggerNode : public SnChildNode {
    SN_NODE_DECLARE_ABSTRACT(SnTriggerNode);

public:
    SnTriggerNode();

protected:
    // The value of a boolean event; false for an event of another type.
    static bool booleanEvent(SnField* event, bool& value);
};

class SnBooleanFilter : public SnTriggerNode {
    SN_NODE_DECLARE(SnBooleanFilter);

public:
    SnBooleanFilter();
    // TRUE: inputTrue TRUE, then inputNegate FALSE. FALSE: inputFalse FALSE, then inputNegate
    // TRUE.
    void set_boolean(SnField* event);

    SnSFBool inputTrue;
    SnSFBool inputFalse;
    SnSFBool inputNegate;
};

class SnBooleanToggle : public SnTriggerNode {
    SN_NODE_DECLARE(SnBooleanToggle);

public:
    SnBooleanToggle();
    // TRUE flips toggle; FALSE does nothing.
    void set_boolean(SnField* event);

    SnSFBool toggle;
};

class SnBooleanTrigger : public SnTriggerNode {
    SN_NODE_DECLARE(SnBooleanTrigger);

public:
    SnBooleanTrigger();
    // Any time sends triggerTrue TRUE.
    void set_triggerTime(SnField* event);

    SnSFBool triggerTrue;
};

class SnIntegerTrigger : public SnTriggerNode {
    SN_NODE_DECLARE(SnIntegerTrigger);

public:
    SnIntegerTrigger();
    // Either boolean sends triggerValue = integerKey.
    void set_boolean(SnField* event);

    SnSFInt32 integerKey {-1};
    SnSFInt32 triggerValue;
};

class SnTimeTrigger : public SnTriggerNode {
    SN_NODE_DECLARE(SnTimeTrigger);

public:
    SnTimeTrigger();
    // Either boolean sends triggerTime = the world time (0 without a player).
    void set_boolean(SnField* event);

    SnSFTime triggerTime {-1};
};
