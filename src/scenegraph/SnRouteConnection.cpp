/*
 * Carries a changed source field to the far end of a route, either by setting the target field or
 * by calling the target node's handler. Both ways first stop a delivery that
 * SnRefuseSelfContaining turns down, then leave out the nodes the target field does not take. The
 * trace variants print a line and run the plain delivery, so tracing changes nothing in what
 * arrives.
 */
#include "scenegraph/SnRouteConnection.h"

#include <cstdio>

#include "base/GReporter.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFieldTypes.h"
#include "scenegraph/SnReferenceLoops.h"
#include "scenegraph/SnRoute.h"

RT_IMPLEMENT_TYPE(SnRouteToConnection, SnConnectionBase)
RT_IMPLEMENT_TYPE(SnSetFieldConnection, SnRouteToConnection)
RT_IMPLEMENT_TYPE(SnSetFieldConnectionTrace, SnSetFieldConnection)
RT_IMPLEMENT_TYPE(SnNodeMethodConnection, SnRouteToConnection)
RT_IMPLEMENT_TYPE(SnNodeMethodConnectionTrace, SnNodeMethodConnection)
RT_IMPLEMENT_TYPE(SnRouteFromConnection, SnConnectionBase)

SnRouteToConnection::~SnRouteToConnection()
{
    // A default-made route has no toNode and no back link. Otherwise toNode must still be alive
    // here, so a node has to take its incoming routes down before it goes.
    if (toNode)
        toNode->removeConnection(PredRouteFrom, this);
}

namespace {

const char* nodeNameOf(const SnNode* node)
{
    const char* name = node->getName().getString();
    return name && *name ? name : node->GetType();
}

// A route's value without the nodes its target field does not take (see SnTakenNodes); the
// first refusal of each target field is said, naming the route.
SnField* takenNodes(const SnRouteToConnection& route, SnField* source, SnMFNode& kept)
{
    const SnNode* refused = nullptr;
    SnField* value = SnTakenNodes(route.toNode, route.toIndex, source, kept, refused);
    // SnFirstRefusal is asked last, so a route without a source node, which could not be named in
    // the message, does not use up the field's one report.
    if (refused && route.fromNode &&
        SnFirstRefusal(route.toNode, route.toIndex, SnRefusal::nodeType)) {
        IBrowserContext* browser = route.toNode->getBrowser();
        // The browser's own reporter comes first, then the global one; with neither, the message
        // is dropped.
        GReporter* reporter =
            browser && browser->GetReporter() ? browser->GetReporter() : GReporter::current;
        const GName field = route.toNode->getFieldName(route.toIndex);
        if (reporter)
            reporter->Error("ROUTE %s.%s TO %s.%s: %s", nodeNameOf(route.fromNode),
                            SnRoute::FileEventOutName(route.fromNode, route.fromIndex).getString(),
                            nodeNameOf(route.toNode), field.getString(),
                            SnRefusedNodeText(route.toNode, field, refused).c_str());
    }
    return value;
}

}  // namespace

int SnSetFieldConnection::OnTrigger(SnField* source)
{
    if (!toField || SnRefuseSelfContaining(toNode, toIndex, source))
        return 0;
    // kept must outlive the set below, as value may point at it instead of at source.
    SnMFNode kept;
    SnField* value = takenNodes(*this, source, kept);
    return value ? toField->set(value) : 0;
}

int SnNodeMethodConnection::OnTrigger(SnField* source)
{
    // Answers 1 whether or not the handler runs, unlike the field variant, which passes on the
    // result of set.
    if (!handler || !toNode || SnRefuseSelfContaining(toNode, toIndex, source))
        return 1;
    SnMFNode kept;
    if (SnField* value = takenNodes(*this, source, kept))
        (toNode->*handler)(value);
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
    // snprintf cuts the text at 2047 characters, so a long field value is shortened.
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
    // Printed before the set, so lines of routes that the set fires onward follow this one.
    traceDelivery(*this, source);
    return SnSetFieldConnection::OnTrigger(source);
}

int SnNodeMethodConnectionTrace::OnTrigger(SnField* source)
{
    traceDelivery(*this, source);
    return SnNodeMethodConnection::OnTrigger(source);
}
