/*
 * Adds visibility, fading and a common appearance to an Anchor. The general and path walks only
 * check visible before they pass to SnAnchor, while the render walk also prepares the render state
 * and the appearance for the children and puts both back afterwards. SnAssembly shares all of this
 * and differs in its field order.
 */
#include "nodes/cad/SnPart.h"

#include "render/D3DCompat.h"
#include "render/GRenderStateScope.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnPart, SnAnchor)
SN_NODE_IMPLEMENT(SnAssembly, SnPart)

SnPart::SnPart()
{
    visible.setValue(true);
    // A negative value means no fading: the render walk then leaves alpha, blending and depth
    // writes alone.
    transparency.setValue(-1.0f);
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r, false);
}

SnAssembly::SnAssembly()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r, true);
}

void SnPart::registerFields(SnFieldRegistration& r, bool appearanceFirst)
{
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    addMetadataField(r);
    r.field("visible", visible, SnFieldKindExposedField);
    r.field("name", name, SnFieldKindExposedField);
    r.field("description", description, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    r.field("url", url, SnFieldKindExposedField);
    if (appearanceFirst)
        r.field("appearance", appearance, SnFieldKindExposedField);
    r.field("transparency", transparency, SnFieldKindExposedField);
    if (!appearanceFirst)
        r.field("appearance", appearance, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

int SnPart::Do(GTraversal& t)
{
    return t.traverseAll || visible.getValue() ? SnAnchor::Do(t) : GDO_CULLED;
}

int SnPart::Do(GPathTraversal& t)
{
    return t.traverseAll || visible.getValue() ? SnAnchor::Do(t) : GDO_CULLED;
}

int SnPart::Do(GglRenderTraversal& t)
{
    // Unlike the other walks, drawing makes no exception for traverseAll: a hidden part is not
    // drawn.
    if (!visible.getValue())
        return GDO_CULLED;
    GRenderState* state = t.renderState;
    const bool applyAppearance = t.facesFilled;
    const float fade = transparency.getValue();
    // Created before the first change, and it covers the global alpha too, although that is set
    // directly on the state.
    GRenderStateScope restore(state, {GRV_GLOBALALPHA, GRV_BLEND, GRV_ZWRITE});
    if (state && fade >= 0) {
        state->SetGlobalAlpha(fade);
        if (fade < 1) {
            restore.Set(GRV_BLEND, true);
            state->SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
            // A blended surface that wrote depth would hide things behind it that are drawn later.
            restore.Set(GRV_ZWRITE, false);
        } else {
            restore.Set(GRV_ZWRITE, true);
        }
    }
    if (SnNode* look = appearance.getValue()) {
        look->Traverse(t);
        // Cleared only after the part's own appearance has been traversed, and put back after the
        // children, so that what follows the part sees the former value. A part nested inside
        // saves and restores the cleared value.
        t.facesFilled = false;
    }
    const int result = SnAnchor::Do(t);
    t.facesFilled = applyAppearance;
    return result;
}
