#pragma once
// The prototype IS links, kept on the connection list of a prototype body node: which interface
// entry of the prototype a body field is linked to, and how an instance routes or copies it. They
// are never fired; the prototype machinery reads them when it makes an instance.

#include "scenegraph/SnConnectionBase.h"

class SnField;
class SnNode;
class SnProto;
class SnProtoInstance;

// A body field whose value the interface entry supplies.
class SnProtoIsConnection : public SnConnectionBase {
    RT_DECLARE_TYPE(SnProtoIsConnection);

public:
    SnProto* proto = nullptr;
    int interfaceIndex = -1;

    // The field that supplies the linked value for an instance: the instance's mapped interface
    // field, else the interface entry's default; null when neither exists.
    SnField* eval(SnProtoInstance* instance) const;
};

// An event link between an interface entry and a body node's field.
class SnProtoEventIsConnection : public SnConnectionBase {
    RT_DECLARE_TYPE(SnProtoEventIsConnection);

public:
    SnProto* proto = nullptr;
    int interfaceIndex = -1;
    int nodeFieldIndex = -1;
    bool routeIn = true;     // the instance's interface event is routed into the body field
    bool routeOut = false;   // the body field is routed out to the instance's interface
    bool copyValue = false;  // the body value is copied into the interface field of an instance

    // Routes between the instance's interface field and the copy's field, in the directions
    // the flags give; false when the interface entry does not map into the instance.
    bool instanceRoute(SnProtoInstance* instance, SnNode* copy) const;
};

// A field link between an interface entry and a body node's field.
class SnProtoFieldIsConnection : public SnConnectionBase {
    RT_DECLARE_TYPE(SnProtoFieldIsConnection);

public:
    SnProto* proto = nullptr;
    int interfaceIndex = -1;
    int nodeFieldIndex = -1;
    bool input = true;  // the interface entry accepts input (exposedField or eventIn)

    // Sets the copy's field, without notification, from the instance's interface field or the
    // interface default; false when neither exists.
    bool copyValue(SnProtoInstance* instance, SnNode* copy) const;
};
