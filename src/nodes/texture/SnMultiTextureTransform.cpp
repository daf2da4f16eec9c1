/*
 * Loads one texture matrix per texture unit from a list of transform nodes. addChild and the
 * registered field fill the list, and Apply walks it, moving the render state's current unit as it
 * goes. Unit 0 is made current again at the end.
 */
#include "nodes/texture/SnMultiTextureTransform.h"

#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMultiTextureTransform, SnTextureTransformNode)

SnMultiTextureTransform::SnMultiTextureTransform()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("textureTransform", textureTransform, SnFieldKindExposedField);
    registerMetadata(registration, true);
}

int SnMultiTextureTransform::addChild(SnNode* child)
{
    if (child && child->IsA(SnTextureTransformNode::info)) {
        textureTransform.append(child);
        textureTransform.setDefault(false);
        textureTransform.OnChanged();
        return 1;
    }
    return SnTextureTransformNode::addChild(child);
}

int SnMultiTextureTransform::Apply(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!rs)
        return 0;
    const unsigned n = unsigned(textureTransform.getNum());
    for (unsigned i = 0; i < n; ++i) {
        if (!rs->SetTexUnit(i))
            break;  // beyond the units the driver has
        SnNode* entry = textureTransform.get1(int(i));
        // The type test and the cast below need the node that Eval answers, not the list entry
        // itself. A null entry takes the identity branch.
        entry = entry ? entry->Eval(t) : nullptr;
        if (entry && entry->IsA(SnTextureTransformNode::info)) {
            static_cast<SnTextureTransformNode*>(entry)->Apply(t);
            if (i == 0)
                t.currentTextureTransform = entry;
        } else {
            rs->SetTextureMatrixIdentity();
        }
    }
    // Units past the list would otherwise keep a matrix loaded earlier; with two entries this
    // starts at unit 2.
    for (unsigned j = n; j <= rs->texUnitsInUse && j < unsigned(GRenderState::kMaxTextureUnits);
         ++j) {
        if (rs->SetTexUnit(j))
            rs->SetTextureMatrixIdentity();
    }
    rs->SetTexUnit(0);
    return 1;
}
