/*
 * Keeps the lights and enclosing nodes of a walk as stacked attributes of the traversal. Push
 * derives a new light element from the current one, one slot higher, and Set brings the render
 * state's light slots in line with whichever element is current. Both forms of Set do nothing
 * unless the traversal is a GglRenderTraversal with a render state.
 */
#include "render/SnElement.h"

#include "render/GMatrixStack.h"
#include "render/GNodeRoles.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(SnElement, GStackableAttribute)
RT_IMPLEMENT_TYPE(SnLightElement, SnElement)
RT_IMPLEMENT_TYPE(SnglLightElement, SnLightElement)
RT_IMPLEMENT_TYPE(SnWWWAnchorElement, SnElement)
RT_IMPLEMENT_TYPE(SnWWWInlineElement, SnElement)

void SnElement::termClass()
{
    SnElement::FreePool();
    SnLightElement::FreePool();
    SnglLightElement::FreePool();
    SnWWWAnchorElement::FreePool();
    SnWWWInlineElement::FreePool();
}

SnLightElement* SnLightElement::Current(GTraversal& t)
{
    return static_cast<SnLightElement*>(t.GetAttribute(attrId));
}

// NewInstance is called on the current element so that the new one has its class, which lets the
// same call serve OpenGL and other walks. From the base slot -1 the first light gets slot 0 and
// one nested in it slot 1.
bool SnLightElement::Push(GTraversal& t, SnNode* light)
{
    SnLightElement* current = Current(t);
    if (!current)
        return false;
    auto* e = static_cast<SnLightElement*>(current->NewInstance());
    e->node = light;
    e->slot = current->slot + 1;
    return t.Push(e);
}

SnWWWInlineElement* SnWWWInlineElement::Current(GTraversal& t)
{
    return static_cast<SnWWWInlineElement*>(t.GetAttribute(attrId));
}

void InitializeSnAttributes(GTraversal& t, int)
{
    t.Set(SnWWWAnchorElement::NewElement());
    t.Set(SnWWWInlineElement::NewElement());
}

namespace {

GglRenderTraversal* RenderTraversal(GTraversal& t)
{
    return t.IsA(GglRenderTraversal::info) ? static_cast<GglRenderTraversal*>(&t) : nullptr;
}

GLightRole* LightNode(SnNode* node)
{
    return RoleOf<GLightRole>(node);
}

}  // namespace

void SnglLightElement::Set(GTraversal& t)
{
    GglRenderTraversal* rt = RenderTraversal(t);
    GglRenderState* rs = rt ? rt->renderState : nullptr;
    if (!rs)
        return;
    GLightRole* light = LightNode(node);
    // An equal slot is programmed again, because a sibling light reuses the slot of the one before
    // it. A lower slot means the walk has come back from a deeper light, so only the cut in the
    // else branch is needed.
    if (light && slot >= rs->maxLightIndex) {
        if (GMatrixStack* m = GMatrixStack::Current(t))
            transformation = m->transformation;
        else
            transformation.SetIdentity();
        // Counted only when the light is really programmed, so each such call gets a new number.
        serial = ++rt->lightCounter;
        light->Apply(rs, slot, rt->physicalCamera, transformation);
        rs->maxLightIndex = slot;
    } else {
        rs->SetMaxLight(slot);
    }
}

void SnglLightElement::Set(GTraversal& t, const Matrix& lightTransformation)
{
    GglRenderTraversal* rt = RenderTraversal(t);
    GglRenderState* rs = rt ? rt->renderState : nullptr;
    if (!rs)
        return;
    GLightRole* light = LightNode(node);
    if (light && slot >= rs->maxLightIndex) {
        // Neither the stored transformation nor the serial is touched.
        light->Apply(rs, slot, rt->physicalCamera, lightTransformation);
        rs->maxLightIndex = slot;
    } else {
        rs->SetMaxLight(slot);
    }
}
