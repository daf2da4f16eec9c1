#pragma once
// Routes: the connections on a source field that carry its changes to another node's field or
// event handler, their trace variants that print every delivery, and the back link that the
// target node keeps so that it can take its incoming routes down when it goes.

#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnFieldHandler.h"

// A route from (from node, from index) to (to node, to index). Destroying it removes its back
// link from the to node.
class SnRouteToConnection : public SnConnectionBase {
    RT_DECLARE_TYPE(SnRouteToConnection);

public:
    SnRouteToConnection() = default;
    SnRouteToConnection(SnNode* from, int fromIndex, SnNode* to, int toIndex)
        : fromNode(from), fromIndex(fromIndex), toNode(to), toIndex(toIndex)
    {
    }
    ~SnRouteToConnection() override;

    SnNode* fromNode = nullptr;
    int fromIndex = -1;
    SnNode* toNode = nullptr;
    int toIndex = -1;
};

// Sets the to field from the source field, which notifies onward.
class SnSetFieldConnection : public SnRouteToConnection {
    RT_DECLARE_TYPE(SnSetFieldConnection);

public:
    SnSetFieldConnection() = default;
    SnSetFieldConnection(SnNode* from, int fromIndex, SnNode* to, int toIndex, SnField* field)
        : SnRouteToConnection(from, fromIndex, to, toIndex), toField(field)
    {
    }

    int OnTrigger(SnField* source) override;
    using SnConnectionBase::OnTrigger;

    SnField* toField = nullptr;
};

class SnSetFieldConnectionTrace : public SnSetFieldConnection {
    RT_DECLARE_TYPE(SnSetFieldConnectionTrace);

public:
    using SnSetFieldConnection::SnSetFieldConnection;
    SnSetFieldConnectionTrace() = default;

    int OnTrigger(SnField* source) override;
    using SnConnectionBase::OnTrigger;
};

// Calls a handler of the to node with the source field.
class SnNodeMethodConnection : public SnRouteToConnection {
    RT_DECLARE_TYPE(SnNodeMethodConnection);

public:
    SnNodeMethodConnection() = default;
    SnNodeMethodConnection(SnNode* from, int fromIndex, SnNode* to, int toIndex, SnFieldHandler h)
        : SnRouteToConnection(from, fromIndex, to, toIndex), handler(h)
    {
    }

    int OnTrigger(SnField* source) override;
    using SnConnectionBase::OnTrigger;

    SnFieldHandler handler = nullptr;
};

class SnNodeMethodConnectionTrace : public SnNodeMethodConnection {
    RT_DECLARE_TYPE(SnNodeMethodConnectionTrace);

public:
    using SnNodeMethodConnection::SnNodeMethodConnection;
    SnNodeMethodConnectionTrace() = default;

    int OnTrigger(SnField* source) override;
    using SnConnectionBase::OnTrigger;
};

// The back link on the target node's list of a route that arrives there.
class SnRouteFromConnection : public SnConnectionBase {
    RT_DECLARE_TYPE(SnRouteFromConnection);

public:
    SnRouteFromConnection() = default;
    explicit SnRouteFromConnection(SnRouteToConnection* r) : route(r) { }

    SnRouteToConnection* route = nullptr;
};
