/*
 * Forwards each walk to the node held in shape and returns that node's result. A path walk also
 * records this node and the shape field on the path while the shape is visited.
 */
#include "nodes/cad/SnCADFace.h"

#include "render/GBBoxTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCADFace, SnNodeMetadata)

SnCADFace::SnCADFace()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("name", name, SnFieldKindExposedField);
    r.field("shape", shape, SnFieldKindExposedField);
}

int SnCADFace::addChild(SnNode* child)
{
    if (!child)
        return 0;
    // The base is asked first, so metadata does not end up as the shape. A second shape replaces
    // the first.
    if (SnNodeMetadata::addChild(child))
        return 1;
    shape.set(child, true);
    return 1;
}

bool SnCADFace::getBBox(BBox3<float>& box)
{
    SnNode* node = shape.getValue();
    if (!node)
        return false;
    GBBoxTraversal t;
    t.player = getBrowser();
    t.traverseAll = true;
    t.InitializeAttributes();
    node->Traverse(t);
    box = t.worldBox;
    // For a shape without extent box is overwritten and false returned; without a shape box stays
    // untouched.
    return !box.IsEmpty();
}

int SnCADFace::Do(GTraversal& t)
{
    SnNode* node = shape.getValue();
    return node ? node->Traverse(t) : 0;
}

int SnCADFace::Do(GglRenderTraversal& t)
{
    SnNode* node = shape.getValue();
    return node ? node->Traverse(t) : 0;
}

int SnCADFace::Do(GPathTraversal& t)
{
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    int result = 0;
    if (SnNode* node = shape.getValue()) {
        here.field = &shape;
        result = node->Traverse(t);
    }
    // Unlinks the element before its stack frame ends.
    t.currentPath = here.next;
    return result;
}
