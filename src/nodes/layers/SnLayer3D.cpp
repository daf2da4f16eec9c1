/*
 * Gives a group of 3D children a rectangle and camera of its own, and carries a second list,
 * childrenLayer, that is traversed after them. The camera starts as a default volume and is
 * replaced when a viewpoint node is set, which needs the bounding box of the children. That box is
 * cached in childrenBox, where an empty box means it has to be measured. The add and remove events
 * edit childrenLayer and announce the change once per event.
 */
#include "nodes/layers/SnLayer3D.h"

#include "render/GBBoxTraversal.h"
#include "render/GGeometryTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/INavigationContext.h"
#include "view/SnViewpointNode.h"

SN_NODE_IMPLEMENT(SnLayer3D, SnLayerGroup)

SnLayer3D::SnLayer3D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("size", size, SnFieldKindExposedField);
    r.field("background", background, SnFieldKindExposedField);
    r.field("fog", fog, SnFieldKindExposedField);
    r.field("navigationInfo", navigationInfo, SnFieldKindExposedField);
    r.field("viewpoint", viewpoint, SnFieldKindExposedField);
    registerBBoxFields(r);
    addMetadataField(r);
    r.eventIn("addChildrenLayer", SN_FIELD_HANDLER(SnLayer3D::addChildrenLayer), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("removeChildrenLayer", SN_FIELD_HANDLER(SnLayer3D::removeChildrenLayer),
              SnMFNode::info, SnMFNodeClass);
    r.field("childrenLayer", childrenLayer, SnFieldKindExposedField);
    r.field("translation", translation, SnFieldKindExposedField);
    r.field("depth", depth, SnFieldKindExposedField);
    r.field("aspectMode", aspectMode, SnFieldKindExposedField);
    aspectMode.setValue(GString("FIT"));
    setStandardNode(false);
    // Starts empty so that the first setUpCamera with a viewpoint measures the children.
    childrenBox.SetEmpty();
}

GRectInt SnLayer3D::layerRect(const GRectInt& parent, bool pixelMetric)
{
    return getViewportRect(parent, translation.getValue(), size.getValue(), pixelMetric);
}

void SnLayer3D::setUpCamera(GGeometryTraversal& t, const GRectInt& r, bool pixelMetric, bool render)
{
    // Set before the viewpoint is looked up, so a layer without a usable one returns with a
    // complete camera.
    setUpVolume(r, pixelMetric, false);
    SnNode* node = viewpoint.getValue() ? viewpoint.getValue()->Eval(true) : nullptr;
    if (!node || !node->IsA(SnViewpointNode::info))
        return;
    // Rendering measures the children each time, so their movement is followed; other callers
    // reuse the last box unless it is empty. Nodes in childrenLayer do not count towards it.
    if (render || childrenBox.IsEmpty()) {
        GBBoxTraversal box;
        box.player = t.player;
        box.InitializeAttributes();
        for (int i = 0; i < children.getNum(); i++)
            if (SnNode* child = children.get1(i))
                child->Traverse(box);
        childrenBox = box.worldBox;
    }
    static_cast<SnViewpointNode*>(node)->getCamera(layerCamera, childrenBox, 0, 0, nullptr);
    // A viewpoint placed inside the layer's transforms follows them.
    INavigationContext* browser = render ? INavigationContext::From(t.player) : nullptr;
    // If the browser is absent or reports no matrix for this viewpoint, the camera stays as
    // getCamera left it.
    Matrix m;
    if (browser && browser->ViewpointMatrixInLayer(node, m))
        layerCamera.Transform(m);
}

int SnLayer3D::Do(GTraversal& t)
{
    // The raised level is paired with Unwind below, and both lists are walked in between. The
    // answer is that of the children alone; those from childrenLayer are dropped.
    t.level++;
    const int result = TraverseChildren(t);
    for (int i = 0; i < childrenLayer.getNum(); i++)
        if (SnNode* node = childrenLayer.get1(i))
            node->Traverse(t);
    t.Unwind();
    return result;
}

int SnLayer3D::Do(GPathTraversal& t)
{
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    t.level++;
    const int result = TraverseChildren(t);
    // The same path element serves both lists, so it is switched to childrenLayer only once the
    // children are done.
    here.field = &childrenLayer;
    for (int i = 0; i < childrenLayer.getNum(); i++) {
        here.index = i;
        if (SnNode* node = childrenLayer.get1(i))
            node->Traverse(t);
    }
    t.Unwind();
    // Unlinks the stack element before it goes out of scope.
    t.currentPath = here.next;
    return result;
}

int SnLayer3D::renderLayerChildren(GglRenderTraversal& t)
{
    int result = 0;
    for (int i = 0; i < childrenLayer.getNum(); i++)
        if (SnNode* node = childrenLayer.get1(i))
            result = node->Traverse(t);
    return result;
}

int SnLayer3D::pickLayerChildren(GRaySelectTraversal& t)
{
    GPathElement* here = t.currentPath;
    int result = 0;
    for (int i = 0; i < childrenLayer.getNum(); i++) {
        // The pick may run without a path, so the element is updated only when there is one.
        if (here) {
            here->field = &childrenLayer;
            here->index = i;
        }
        if (SnNode* node = childrenLayer.get1(i))
            result = node->Traverse(t);
    }
    return result;
}

void SnLayer3D::addChildrenLayer(SnField* nodes)
{
    auto* list = dynamic_cast<SnMFNode*>(nodes);
    if (!list || list->getNum() == 0)
        return;
    // Each node is looked up in the list as it grows, so repeats within one event are caught too:
    // with A present, adding A B B appends B once.
    for (int i = 0; i < list->getNum(); i++)
        if (SnNode* node = list->get1(i); node && childrenLayer.find(node) < 0)
            childrenLayer.add(node);
    childrenLayer.OnChanged();
}

void SnLayer3D::removeChildrenLayer(SnField* nodes)
{
    // A value that is not a node list, or an empty one, is ignored without a change notice.
    auto* list = dynamic_cast<SnMFNode*>(nodes);
    if (!list || list->getNum() == 0)
        return;
    for (int i = 0; i < list->getNum(); i++)
        childrenLayer.remove(list->get1(i));
    childrenLayer.OnChanged();
}

int SnLayer3D::OnFieldChanged(SnField* field)
{
    // Replaced children make the cached box stale. Emptying it forces a new measurement even when
    // the next setUpCamera is not for rendering.
    if (field == &children)
        childrenBox.SetEmpty();
    return SnLayerGroup::OnFieldChanged(field);
}
