/*
 * Walks a set of node lists for a node, choosing between those lists and all node-valued fields by
 * the traversal's flags. Traverse manages the attribute level itself, while TraversePath expects
 * its caller to have raised it and linked the path element. Both visit every list but answer from
 * the first alone.
 */
#include "nodes/hanim/HAnimWalk.h"

#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

namespace HAnimWalk {

bool VisitsLists(const GTraversal& t)
{
    return !t.traverseAll || t.traverseAllFields;
}

int Traverse(SnNode& node, GTraversal& t, std::initializer_list<SnMFNode*> lists)
{
    t.level++;
    int result = 0;
    if (VisitsLists(t)) {
        bool first = true;
        for (SnMFNode* list : lists) {
            for (int i = 0; i < list->getNum(); i++)
                if (SnNode* child = list->get1(i)) {
                    const int answer = child->Traverse(t);
                    // Later lists are walked for their effect only: answers 1 and 5 from the first
                    // list and 7 from the second give 5.
                    if (first)
                        result = answer;
                }
            first = false;
        }
    } else {
        result = node.TraverseAllNodeFields(t);
    }
    t.Unwind();
    return result;
}

int TraversePath(SnNode& node, GPathTraversal& t, GPathElement& here,
                 std::initializer_list<SnMFNode*> lists)
{
    if (!VisitsLists(t))
        return node.TraverseAllNodeFields(t);
    int result = 0;
    bool first = true;
    for (SnMFNode* list : lists) {
        // Updated before each visit, because the child sees the path through this element.
        here.field = list;
        for (int i = 0; i < list->getNum(); i++) {
            here.index = i;
            if (SnNode* child = list->get1(i)) {
                const int answer = child->Traverse(t);
                if (first)
                    result = answer;
            }
        }
        first = false;
    }
    return result;
}

}  // namespace HAnimWalk
