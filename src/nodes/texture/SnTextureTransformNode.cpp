#include "nodes/texture/SnTextureTransformNode.h"

#include "render/GTextureMatrixStack.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnTextureTransformNode, SnAttribute)

SnTextureTransformNode::SnTextureTransformNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
}

void SnTextureTransformNode::registerMetadata(SnFieldRegistration& registration, bool x3dOnly)
{
    if (!x3dOnly) {
        // As the node base's own "metadata", without a default, but written in every encoding.
        if (registration.declares())
            registration.data()->addField(this, "metadata", &metadata, SnFieldKindExposedField,
                                          nullptr, 0);
        metadata.setOwner(this);
    } else {
        addMetadataField(registration);
    }
    clearFlags(interfaceFixed);  // the X3D writer declares the fields with the node
}

int SnSingleTextureTransform::Do(GTraversal& t)
{
    Matrix* m = GetTransform();
    return m && GTextureMatrixStack::Push(t, *m) ? 1 : 0;
}

int SnSingleTextureTransform::OnChanged()
{
    matrixChanged = true;
    return SnTextureTransformNode::OnChanged();  // asks for a redraw, tells the owners
}

int SnSingleTextureTransform::Apply(GglRenderTraversal& t)
{
    Matrix* m = GetTransform();
    if (!m || !t.renderState)
        return 0;
    if (matrixChanged) {
        matrixId = 0;
        matrixChanged = false;
    }
    if (matrixId == 0)
        matrixId = t.renderState->NextTextureMatrixId();
    t.renderState->SetTextureMatrix(*m, matrixId);
    return 1;
}

int SnSingleTextureTransform::Apply(GglRenderTraversal& t, const Matrix& base)
{
    Matrix* m = GetTransform();
    if (!m || !t.renderState)
        return 0;
    // Texture coordinates pass the node's transform first, then the texture's own matrix.
    Matrix combined;
    combined.Multiply(*m, base);
    matrixChanged = false;
    matrixId = t.renderState->NextTextureMatrixId();
    t.renderState->SetTextureMatrix(combined, matrixId);
    return 1;
}
