#include "io/SnServiceVisit.h"

#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnProtoInstance.h"

int SnServiceVisit(GPathTraversal& t, SnNode* node, SnDict& fieldsEntered)
{
    if (SnIsKindOf(node, "SnGroupingNode") || node->IsA(SnProtoInstance::info) ||
        SnIsKindOf(node, "SnShape"))
        return node->Do(t);
    if (!fieldsEntered.enter(SnDict::Key(node), node))
        return 0;
    GPathElement here(node, t.currentPath);
    t.currentPath = &here;
    // Nodes a Script holds in its fields are values, not parts of the scene: the registration
    // neither lists their lights and viewpoints nor warns about their geometry.
    const bool script = SnIsKindOf(node, "SnScript");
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
