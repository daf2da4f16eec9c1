/*
 * Passes itself to the node's matching Do overload; a null node answers -1.
 */
#include "render/GPathTraversal.h"

#include "render/GNode.h"

RT_IMPLEMENT_TYPE(GPathTraversal, GGeometryTraversal)

int GPathTraversal::Do(GNode* node)
{
    return node ? node->Do(*this) : -1;
}
