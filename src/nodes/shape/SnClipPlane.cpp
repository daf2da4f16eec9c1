/*
 * Gives an enabled clip plane a free device plane and records it in a mask element on the
 * traversal's attribute stack. Do looks for the lowest clear bit in the current mask; Apply then
 * sends the equation to the render state and pushes a new element with that bit added. Set carries
 * an element's mask to the render state, so the planes switched on follow the element that is
 * current.
 */
#include "nodes/shape/SnClipPlane.h"

#include <algorithm>

#include "nodes/shape/ShapeFieldFlags.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

RT_IMPLEMENT_TYPE(GClipPlaneElement, GStackableAttribute)
SN_NODE_IMPLEMENT(SnClipPlane, SnChildNode)

void GClipPlaneElement::Set(GTraversal& t)
{
    // The type test must come first: it is what makes the cast to GglRenderTraversal below valid.
    if (!t.IsA(GglRenderTraversal::info))
        return;
    if (GglRenderState* rs = static_cast<GglRenderTraversal&>(t).renderState)
        rs->SetClipPlaneEnable(enabled);
}

GClipPlaneElement* GClipPlaneElement::Current(GTraversal& t)
{
    if (!t.GetAttribute(attrId)) {
        GClipPlaneElement* base = NewElement();
        t.Set(base);
        // Reading the attribute back shows whether the traversal took the base element; if not,
        // callers get null and clip nothing.
        if (t.GetAttribute(attrId) != base)
            return nullptr;
    }
    return static_cast<GClipPlaneElement*>(t.GetAttribute(attrId));
}

SnClipPlane::SnClipPlane()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    plane.editValue() = Point4<float>(0, 1, 0, 0);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("plane", plane, SnFieldKindExposedField, kX3dOnlyField);
    r.field("global", global, SnFieldKindExposedField, kX3dOnlyField);
    addMetadataField(r);
    // An extension node: the writers declare its interface.
    clearFlags(interfaceFixed);
}

int SnClipPlane::Do(GTraversal&)
{
    return 1;
}

int SnClipPlane::planeCount(GglRenderTraversal& t)
{
    // The clamp keeps indices below 32, so 1u << index stays a valid shift; without a render state
    // the count is 0.
    return t.renderState ? std::clamp<int>(t.renderState->maxClipPlanes, 0, maxPlanes) : 0;
}

int SnClipPlane::Do(GglRenderTraversal& t)
{
    if (!enabled.getValue())
        return 1;
    GClipPlaneElement* current = GClipPlaneElement::Current(t);
    if (!current)
        return 1;
    const int count = planeCount(t);
    // With planes 0 and 2 on (mask 5), bit 1 is the first clear one and plane 1 is taken.
    for (int i = 0; i < count; ++i)
        if (!(current->enabled & (1u << i))) {
            Apply(i, t);
            break;
        }
    return 1;
}

int SnClipPlane::Apply(int index, GglRenderTraversal& t)
{
    if (index < 0 || index >= planeCount(t))
        return 0;
    GClipPlaneElement* current = GClipPlaneElement::Current(t);
    if (!current)
        return 0;
    GMatrixStack* element = GMatrixStack::Current(t);
    if (!Apply(t.renderState, index, t.camera,
               element ? element->transformation : IdentityMatrix()))
        return 0;
    // A new element is pushed instead of changing the current one, whose mask is needed again when
    // the group is left.
    GClipPlaneElement* e = GClipPlaneElement::NewElement();
    e->enabled = current->enabled | (1u << index);
    return t.Push(e) ? 1 : 0;
}

int SnClipPlane::Apply(GRenderState* rs, int index, GCamera*, const Matrix&)
{
    // The device takes the equation in the frame of the model matrix it holds, which is the
    // current matrix element's.
    if (!rs || index < 0 || index >= std::min<int>(rs->maxClipPlanes, maxPlanes))
        return 0;
    const Point4<float>& p = plane.getValue();
    const float equation[4] = {p.x, p.y, p.z, p.w};
    return rs->SetClipPlane(unsigned(index), equation) ? 1 : 0;
}

int SnClipPlane::OnFieldChanged(SnField* field)
{
    if (field == &enabled || enabled.getValue())
        setRedraw();
    return SnChildNode::OnFieldChanged(field);
}
