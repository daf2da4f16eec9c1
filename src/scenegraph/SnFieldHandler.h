#pragma once
// The member function of a node that handles an event: called with the field that carries the
// event's value.

class SnField;
class SnNode;

typedef void (SnNode::*SnFieldHandler)(SnField* value);

// A handler of a node class given as a handler of the node base; the node it is called on must
// be of that class.
#define SN_FIELD_HANDLER(memberFunction) static_cast<SnFieldHandler>(&memberFunction)
