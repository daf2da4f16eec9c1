#pragma once
// SnMultiTextureTransform: one texture transform per texture unit, in "textureTransform".

#include "nodes/texture/SnTextureTransformNode.h"
#include "scenegraph/SnMFNode.h"

class SnMultiTextureTransform : public SnTextureTransformNode {
    SN_NODE_DECLARE(SnMultiTextureTransform);

public:
    SnMultiTextureTransform();

    using SnTextureTransformNode::Do;
    int Do(GTraversal& t) override { return 0; }  // its units are set up by the appearance
    int Do(GglRenderTraversal& t) override { return 0; }
    Matrix* GetTransform() override { return nullptr; }
    // Entry i on texture unit i (the identity for an entry that is no texture transform), the
    // identity on the further units in use, then unit 0 current again.
    int Apply(GglRenderTraversal& t) override;
    int Apply(GglRenderTraversal& t, const Matrix& base) override { return 0; }
    // A texture transform is appended to "textureTransform", a metadata node goes to
    // "metadata"; anything else is refused (0).
    int addChild(SnNode* child) override;

    SnMFNode textureTransform;
};
