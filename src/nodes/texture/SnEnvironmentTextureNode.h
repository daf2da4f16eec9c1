#pragma once
// The X3D cube-map environment textures. SnEnvironmentTextureNode is their common base (no node
// type name). ComposedCubeMapTexture builds a cube map from the pictures of its six face nodes
// (PixelTexture or Image nodes, square, all of one size) and draws it with coordinates from the
// reflected view direction; GeneratedCubeMapTexture and ImageCubeMapTexture keep their fields and
// bind nothing.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"

class SnEnvironmentTextureNode : public SnTexture {
    SN_NODE_DECLARE_ABSTRACT(SnEnvironmentTextureNode);

public:
    SnEnvironmentTextureNode();
};

class SnComposedCubeMapTexture : public SnEnvironmentTextureNode {
    SN_NODE_DECLARE(SnComposedCubeMapTexture);

public:
    SnComposedCubeMapTexture();

    using SnTexture::Apply;
    using SnTexture::Define;
    // Builds the cube map from the six faces; a missing face, a face that is not square or of
    // another size is reported and the node draws untextured until a face changes.
    int Define(GglRenderTraversal& t) override;
    // Binds the cube map (clamped); nothing when it could not be built.
    int Apply(GglRenderTraversal& t) override;
    // A new face builds the cube map again at the next drawing.
    int OnFieldChanged(SnField* field) override;

    SnSFNode back;
    SnSFNode bottom;
    SnSFNode front;
    SnSFNode left;
    SnSFNode right;
    SnSFNode top;
};

class SnGeneratedCubeMapTexture : public SnEnvironmentTextureNode {
    SN_NODE_DECLARE(SnGeneratedCubeMapTexture);

public:
    SnGeneratedCubeMapTexture();
    // Rendered into by the browser, as render-target textures are.
    bool IsCompositeTexture() override { return true; }

    SnSFString update;
    SnSFInt32 size;
};

class SnImageCubeMapTexture : public SnEnvironmentTextureNode {
    SN_NODE_DECLARE(SnImageCubeMapTexture);

public:
    SnImageCubeMapTexture();

    SnMFString url;
};
