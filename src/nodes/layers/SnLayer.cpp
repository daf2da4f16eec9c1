/*
 * Draws, picks and searches a list of children as one layer with its own rectangle and camera. The
 * layer passes call back into this class: layerRect gives the area, setUpCamera fits a copy of the
 * world's camera to it, and renderChildren or pickChildren walks the list. Rendering aims its
 * headlight with layerCamera, so the camera must be set up first. The walks skip null children and
 * return the answer of the last child traversed.
 */
#include "nodes/layers/SnLayer.h"

#include "geometry/GPickSensorRole.h"
#include "geometry/GRaySelectTraversal.h"
#include "nodes/layers/SnViewport.h"
#include "render/GGeometryTraversal.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnLayer, SnLayerNode)

SnLayer::SnLayer()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerLayerFields(r);
    r.field("children", children, SnFieldKindExposedField);
}

int SnLayer::addChild(SnNode* child)
{
    if (!child)
        return 0;
    if (child->IsA(SnViewport::info)) {
        viewport.set(child, true);
        return 1;
    }
    // The base class is offered the node next; a nonzero answer means it was dealt with and must
    // not be appended as a child too.
    if (const int taken = SnLayerNode::addChild(child))
        return taken;
    children.append(child);
    children.OnChanged();
    return 1;
}

GRectInt SnLayer::layerRect(const GRectInt& parent, bool)
{
    // The viewport is evaluated first, so the type test sees the node it stands for. Without a
    // usable viewport node the layer fills its parent.
    SnNode* node = viewport.getValue() ? viewport.getValue()->Eval(true) : nullptr;
    if (node && node->IsA(SnViewportNode::info))
        return static_cast<SnViewportNode*>(node)->ClipRect(parent);
    return parent;
}

void SnLayer::setUpCamera(GGeometryTraversal& t, const GRectInt& r, bool, bool)
{
    // The world's view, fitted to the layer's rectangle.
    if (t.camera)
        layerCamera = *t.camera;
    // Only the copy is changed, so the world's camera keeps its own size. A 400 by 200 rectangle
    // gives an aspect of 2; a height of 0 gives 1 instead of a division by zero.
    layerCamera.pixelWidth = r.width;
    layerCamera.pixelHeight = r.height;
    layerCamera.aspect = r.height > 0 ? double(r.width) / double(r.height) : 1.0;
    layerCamera.OnChanged();
}

int SnLayer::renderChildren(GglRenderTraversal& t)
{
    // The flag limits this check to the first time the layer renders.
    if (!lightsChecked) {
        children.CheckLights();
        lightsChecked = true;
    }
    // The scene's lights are off while layers draw: a layer has the headlight and its own.
    GglRenderState* rs = t.renderState;
    GLightHandle headlight;
    const bool lit = rs && t.player && t.player->HeadlightOn();
    if (lit) {
        // The headlight shines from the eye towards the target. The vector is scaled to unit
        // length unless the two points coincide, where scaling would divide by zero.
        Point3<float> d = layerCamera.target - layerCamera.position;
        if (const float length = d.Length(); length > 0)
            d = d * (1.0f / length);
        const float white[3] = {1, 1, 1};
        rs->SetDirectionalLight(headlight, 0, 0.0f, 1.0f, white, d);
    }
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    if (lit)
        rs->SetMaxLight(-1);
    return result;
}

int SnLayer::Do(GRaySelectTraversal& t)
{
    if (!isPickable.getValue())
        return 0;
    return pickLayer(t);
}

int SnLayer::pickChildren(GRaySelectTraversal& t)
{
    // Picking takes two walks: pick sensors among the direct children are applied first, so they
    // are in force for every child traversed afterwards, whatever their order in the list.
    GPathElement* here = t.currentPath;
    for (int i = 0; i < children.getNum(); i++) {
        SnNode* child = children.get1(i);
        SnNode* node = child ? child->Eval(t) : nullptr;
        if (auto* sensor = RoleOf<GPickSensorRole>(node))
            sensor->Apply(t, this);
    }
    int result = 0;
    for (int i = 0; i < children.getNum(); i++) {
        // The current path element is kept pointing at the child about to be visited, so the path
        // names the right field and index during its traversal.
        if (here) {
            here->field = &children;
            here->index = i;
        }
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    }
    return result;
}

int SnLayer::Do(GTraversal& t)
{
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    return result;
}

int SnLayer::Do(GPathTraversal& t)
{
    // The path element lives on the stack and is linked in only for this walk. The previous
    // element must be put back before returning, or currentPath would point at a dead object.
    GPathElement here(this, t.currentPath);
    here.field = &children;
    t.currentPath = &here;
    int result = 0;
    for (int i = 0; i < children.getNum(); i++) {
        here.index = i;
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    }
    t.currentPath = here.next;
    return result;
}
