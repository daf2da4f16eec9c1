/*
 * Dispatches nodes to their bounding-box handling, answering -1 for a null node, and supplies the
 * walk's first box element. PrepareMeasure sets the walk's flags first and creates the attributes
 * last.
 */
#include "render/GBBoxTraversal.h"

#include "render/SnElement.h"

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

void GBBoxTraversal::PrepareMeasure(IBrowserContext* browser, bool cameras)
{
    player = browser;
    if (cameras)
        UseBrowserCameras();
    viewCulling = false;
    traverseAll = true;
    traverseAllFields = true;
    useDeclaredBoxes = false;
    InitializeSnAttributes(*this, 0);
    InitializeAttributes();
}
