#include "io/GFindNodeTraversal.h"

#include <cstdint>

#include "render/GPathElement.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GFindNodeTraversal, GPathTraversal)

GFindNodeTraversal::GFindNodeTraversal(GNode* node) : sought(node)
{
    traverseAll = true;
    // Entering each node once, the walk makes at most one visit per node and reference: it
    // needs no bound, and it finds what the drawing walks leave out where they would draw it.
    cutNodes = CutNodes::entered;
    nodeVisitLimit = INT64_MAX / 2;  // never reached, and room for what a walk adds to it
}

int GFindNodeTraversal::pathLength() const
{
    int n = 0;
    for (const GPathElement* e = currentPath; e; e = e->next)
        if (e->node && e->node->IsA(SnNode::info))
            n++;
    return n;
}

int GFindNodeTraversal::Do(GNode* node)
{
    if (!node)
        return GPathTraversal::Do(node);
    if (node == sought) {
        GPathElement here(static_cast<SnNode*>(node), currentPath);
        path.SetByList(&here);
        last = std::make_shared<const SnPath>(path);
        found = 1;
        done = 1;
        return 0;
    }
    if (const auto met = explored.find(node); met != explored.end()) {
        // The path above this use, then the node's own part as its first visit found it.
        if (const Below& below = met->second; below.path) {
            path.SetByList(currentPath);
            for (int i = below.from; i < below.path->getLength(); i++)
                path.Append(*(*below.path)[i]);
            last = std::make_shared<const SnPath>(path);
        }
        return 0;
    }
    explored.emplace(node, Below());
    const std::shared_ptr<const SnPath> before = last;
    const int result = GPathTraversal::Do(node);
    if (last != before)
        explored[node] = Below {last, pathLength()};
    return result;
}
