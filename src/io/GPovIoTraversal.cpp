/*
 * Passes each node to its own Do for this traversal.
 */
#include "io/GPovIoTraversal.h"

#include "render/GNode.h"

RT_IMPLEMENT_TYPE(GPovIoTraversal, GioTraversal)

int GPovIoTraversal::Do(GNode* node)
{
    return node ? node->Do(*this) : 0;
}
