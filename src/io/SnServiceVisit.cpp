#include "io/SnServiceVisit.h"

#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnProtoInstance.h"

namespace {

bool leadsTheWalk(const SnNode* node)
{
    // Grouping nodes and shapes live in libraries above this one.
    static const TypeInfo* const grouping = SnRecordNamed("SnGroupingNode");
    static const TypeInfo* const shape = SnRecordNamed("SnShape");
    return (grouping && node->IsA(grouping)) || node->IsA(SnProtoInstance::info) ||
        (shape && node->IsA(shape));
}

}  // namespace

int SnServiceVisit(GPathTraversal& t, SnNode* node, SnDict& fieldsEntered)
{
    if (!leadsTheWalk(node) && !fieldsEntered.enter(SnDict::Key(node), node))
        return 0;
    return SnServiceEnter(t, node);
}

int SnServiceEnter(GPathTraversal& t, SnNode* node)
{
    if (leadsTheWalk(node))
        return node->Do(t);
    GPathElement here(node, t.currentPath);
    t.currentPath = &here;
    // Nodes a Script holds in its fields are values, not parts of the scene: the registration
    // neither lists their lights and viewpoints nor warns about their geometry.
    static const TypeInfo* const scriptRecord = SnRecordNamed("SnScript");
    const bool script = scriptRecord && node->IsA(scriptRecord);
    t.registrationValue += script;
    const int result = node->TraverseAllNodeFields(t);
    t.registrationValue -= script;
    t.currentPath = here.next;
    return result;
}

bool SnIsOnCurrentPath(const GPathTraversal& t, const SnNode* node)
{
    for (const GPathElement* e = t.currentPath; e; e = e->next)
        if (e->node == node)
            return true;
    return false;
}
