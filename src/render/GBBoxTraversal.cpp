#include "render/GBBoxTraversal.h"

#include "render/GBBoxStack.h"
#include "render/GNode.h"

RT_IMPLEMENT_TYPE(GBBoxTraversal, GGeometryTraversal)

int GBBoxTraversal::Do(GNode* node)
{
    return node ? node->Do(*this) : -1;
}

void GBBoxTraversal::InitializeAttributes()
{
    GGeometryTraversal::InitializeAttributes();
    Set(GBBoxStack::NewElement());
}
