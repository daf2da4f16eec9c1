#pragma once
// SnConnectionBase: an object on a field's or a node's connection list.
//
// A field's list holds what acts when the field changes (routes into fields and into node
// handlers, "=" links, prototype IS links); a node's list holds the back links of the routes that
// arrive at it and the prototype links of its fields. A connection belongs to the list that holds
// it and is deleted when it is removed from that list or when its field or node goes.

#include "base/TypeInfo.h"

class SnField;
class SnNode;

class SnConnectionBase : public RTRoot {
    RT_DECLARE_TYPE(SnConnectionBase);

public:
    SnConnectionBase() : next(nullptr) { }

    // Fired with the changed field, or with a node; the base does nothing and answers 0.
    virtual int OnTrigger(SnField* source);
    virtual int OnTrigger(SnNode* source);

    SnConnectionBase* next;  // the following connection of the list
};

// A test on a connection, used to find or remove connections.
typedef bool (*SnConnectionPred)(const SnConnectionBase* c, const void* data);

// Predicates that find connections (each takes a connection and one pointer).
// A set-field route (or derived) whose to field is the given field.
bool PredToField(const SnConnectionBase* c, const void* field);
// A node-method route (or derived) with the template's to node and handler.
bool PredToNode(const SnConnectionBase* c, const void* templateConnection);
// A route back link whose route is the given route.
bool PredRouteFrom(const SnConnectionBase* c, const void* route);
