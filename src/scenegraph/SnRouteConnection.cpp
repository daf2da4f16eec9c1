#include "scenegraph/SnRouteConnection.h"

#include <cstdio>

#include "base/GReporter.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnReferenceLoops.h"

RT_IMPLEMENT_TYPE(SnRouteToConnection, SnConnectionBase)
RT_IMPLEMENT_TYPE(SnSetFieldConnection, SnRouteToConnection)
RT_IMPLEMENT_TYPE(SnSetFieldConnectionTrace, SnSetFieldConnection)
RT_IMPLEMENT_TYPE(SnNodeMethodConnection, SnRouteToConnection)
RT_IMPLEMENT_TYPE(SnNodeMethodConnectionTrace, SnNodeMethodConnection)
RT_IMPLEMENT_TYPE(SnRouteFromConnection, SnConnectionBase)

SnRouteToConnection::~SnRouteToConnection()
{
    if (toNode)
        toNode->removeConnection(PredRouteFrom, this);
}

int SnSetFieldConnection::OnTrigger(SnField* source)
{
    if (!toField || SnRefuseSelfContaining(toNode, toIndex, source))
        return 0;
    return toField->set(source);
}

int SnNodeMethodConnection::OnTrigger(SnField* source)
{
    if (handler && toNode && !SnRefuseSelfContaining(toNode, toIndex, source))
        (toNode->*handler)(source);
    return 1;
}

// One line per delivery of a traced route, with the value as text.
static void traceDelivery(const SnRouteToConnection& route, SnField* source)
{
    GReporter* reporter = GReporter::current;
    if (!reporter || !route.fromNode || !route.toNode)
        return;
    GString value;
    if (source)
        source->get(value);
    char line[2048];
    std::snprintf(line, sizeof line, "ROUTE SET FIELD: %s (%s).%s  ==> %s (%s).%s  = %s",
                  route.fromNode->getName().getString(), route.fromNode->GetType(),
                  route.fromNode->getFieldName(route.fromIndex).getString(),
                  route.toNode->getName().getString(), route.toNode->GetType(),
                  route.toNode->getFieldName(route.toIndex).getString(), value.getString());
    reporter->Warning("%s", line);
}

int SnSetFieldConnectionTrace::OnTrigger(SnField* source)
{
    traceDelivery(*this, source);
    return SnSetFieldConnection::OnTrigger(source);
}

int SnNodeMethodConnectionTrace::OnTrigger(SnField* source)
{
    traceDelivery(*this, source);
    return SnNodeMethodConnection::OnTrigger(source);
}
