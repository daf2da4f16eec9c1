/*
 * Gives connections a trigger that does nothing, and the tests by which a list search picks out a
 * connection by its target or its route.
 */
#include "scenegraph/SnConnectionBase.h"

#include "scenegraph/SnRouteConnection.h"

RT_IMPLEMENT_TYPE(SnConnectionBase, RTRoot)

int SnConnectionBase::OnTrigger(SnField*)
{
    return 0;
}

int SnConnectionBase::OnTrigger(SnNode*)
{
    return 0;
}

bool PredToField(const SnConnectionBase* c, const void* field)
{
    // The type test must come first, since the cast is unchecked and a list mixes kinds of
    // connection.
    return c->IsA(SnSetFieldConnection::info) &&
        static_cast<const SnSetFieldConnection*>(c)->toField == field;
}

bool PredToNode(const SnConnectionBase* c, const void* templateConnection)
{
    if (!c->IsA(SnNodeMethodConnection::info))
        return false;
    const auto* a = static_cast<const SnNodeMethodConnection*>(c);
    // The second argument is cast untested, so it must point to an SnNodeMethodConnection.
    const auto* b = static_cast<const SnNodeMethodConnection*>(templateConnection);
    if (a->toNode != b->toNode)
        return false;
    if (!a->handler && !b->handler)
        return true;
    return a->handler == b->handler;
}

bool PredRouteFrom(const SnConnectionBase* c, const void* route)
{
    return c->IsA(SnRouteFromConnection::info) &&
        static_cast<const SnRouteFromConnection*>(c)->route == route;
}
