#include "io/GFindNodeTraversal.h"

#include "render/GPathElement.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(GFindNodeTraversal, GPathTraversal)

GFindNodeTraversal::GFindNodeTraversal(GNode* node) : sought(node)
{
    traverseAll = true;
}

int GFindNodeTraversal::Do(GNode* node)
{
    if (!node || node != sought)
        return GPathTraversal::Do(node);
    GPathElement here(static_cast<SnNode*>(node), currentPath);
    path.SetByList(&here);
    found = 1;
    done = 1;
    return 0;
}
