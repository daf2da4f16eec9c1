/*
 * Passes itself to the node's matching Do overload; a null node answers GDO_NOTHING.
 */
#include "render/GOptimizeTraversal.h"

#include "render/GNode.h"

RT_IMPLEMENT_TYPE(GOptimizeTraversal, GTraversal)

int GOptimizeTraversal::Do(GNode* node)
{
    return node ? node->Do(*this) : GDO_NOTHING;
}
