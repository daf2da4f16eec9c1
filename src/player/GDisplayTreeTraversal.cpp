/*
 * Answers, node by node, what a tree view should list: 1 to list, 0 to pass over, and for an
 * opened group or Anchor whatever its TraverseChildren returns. The field overload sends nodes
 * through Traverse, and the node overload judges by type first, then by displayMode. Only routes
 * and objects that are not scene nodes write label, so after other nodes it keeps its older text.
 */
#include "player/GDisplayTreeTraversal.h"

#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnGroup.h"
#include "player/SnInline.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnRoute.h"

RT_IMPLEMENT_TYPE(GDisplayTreeTraversal, GGeometryTraversal)

namespace {

constexpr int kNamedNodesMode = 1;  // named nodes listed, groups opened
constexpr int kOpenGroupsMode = 2;  // groups and link-free Anchors opened, nothing listed

const char* nameOf(const SnNode* node)
{
    // The result is never null, so a caller may test its first character; a route from an unnamed
    // node's x to B.y reads "ROUTE .x TO B.y".
    const char* name = node ? node->getName().getString() : nullptr;
    return name ? name : "";
}

}  // namespace

GDisplayTreeTraversal::GDisplayTreeTraversal(SnDict* given)
    : items(given ? given : new SnDict(251)), ownItems(!given)
{
    traverseAll = true;
    revisitsPath = true;  // a Script's nodes are listed under it, its group among them
}

GDisplayTreeTraversal::~GDisplayTreeTraversal()
{
    if (ownItems)
        delete items;
}

int GDisplayTreeTraversal::Do(SnField& field)
{
    if (auto* single = dynamic_cast<SnSFNode*>(&field))
        return single->getValue() ? single->getValue()->Traverse(*this) : 0;
    auto* list = dynamic_cast<SnMFNode*>(&field);
    if (!list)
        return 0;
    // A later answer replaces the one before: nodes answering 1 and then 0 give 0.
    int answer = 0;
    for (int i = 0; i < list->getNum(); i++)
        if (SnNode* node = list->get1(i))
            answer = node->Traverse(*this);
    return answer;
}

int GDisplayTreeTraversal::Do(GNode* object)
{
    auto* node = dynamic_cast<SnNode*>(object);
    if (!node) {
        label = object ? object->Id().getName() : "";
        return 1;
    }
    if (auto* route = dynamic_cast<SnRoute*>(node)) {
        label = "ROUTE ";
        for (const char* part :
             {nameOf(route->getFrom()), ".", route->getFromEventName().getString(), " TO ",
              nameOf(route->getTo()), ".", route->getToEventName().getString()})
            label += part ? part : "";
        return 1;
    }
    if (node->IsA(SnInline::info) || node->IsA(SnProto::info))
        return 0;
    const bool opens = displayMode == kNamedNodesMode || displayMode == kOpenGroupsMode;
    // Taken before the group test, so an Anchor with one URL answers 0 even in mode 2.
    if (auto* anchor = dynamic_cast<SnAnchor*>(node)) {
        if (displayMode == kOpenGroupsMode && anchor->url.getNum() == 0)
            return anchor->TraverseChildren(static_cast<GTraversal&>(*this));
        return 0;
    }
    if (auto* group = dynamic_cast<SnGroup*>(node))
        return opens ? group->TraverseChildren(static_cast<GTraversal&>(*this)) : 1;
    if (displayMode == kNamedNodesMode)
        return *nameOf(node) ? 1 : 0;
    // A leaf, named or not, answers 0 in mode 2 and 1 in mode 0.
    return displayMode == kOpenGroupsMode ? 0 : 1;
}
