#pragma once
// The X3D volume textures. SnTexture3DNode is their common base (no node type name) with wrap
// flags in s, t and r of its own (all FALSE unless set). PixelTexture3D builds its volume from
// the numbers of "image" (components, width, height, depth, then one packed value per pixel,
// slice after slice); ComposedTexture3D stacks the pictures of its PixelTexture or Image slices,
// the first at the lowest r. ImageTexture3D keeps its URLs and binds nothing.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"

class SnTexture3DNode : public SnTexture {
    SN_NODE_DECLARE_ABSTRACT(SnTexture3DNode);

public:
    SnTexture3DNode();

    using SnTexture::Apply;
    using SnTexture::Define;
    // Binds the volume with the node's wrap modes; nothing when there is none.
    int Apply(GglRenderTraversal& t) override;
    // New content builds the volume again at the next drawing.
    int OnFieldChanged(SnField* field) override;

    SnSFBool repeatS3D;
    SnSFBool repeatT3D;
    SnSFBool repeatR;

protected:
    // Registers metadata and the three wrap flags, the first fields of every volume texture.
    void RegisterWrapFields(SnFieldRegistration& registration);
    // Uploads depth RGBA slices of width x height, or reports why not and leaves the node
    // untextured; answers the render state's answer.
    int DefineVolume(GglRenderTraversal& t, int width, int height, int depth,
                     const std::vector<unsigned char>& rgba);
    // Reports a refused volume and marks the node defined without a texture.
    int Refuse(GglRenderTraversal& t, const char* format, ...);
    // The field whose change makes the volume again; null when none does.
    SnField* content = nullptr;
};

class SnComposedTexture3D : public SnTexture3DNode {
    SN_NODE_DECLARE(SnComposedTexture3D);

public:
    SnComposedTexture3D();

    using SnTexture::Define;
    // Stacks the slices' pictures; all must have one size.
    int Define(GglRenderTraversal& t) override;
    // A metadata node goes to the node base; every other node is appended to "texture".
    int addChild(SnNode* child) override;

    SnMFNode texture;
};

class SnImageTexture3D : public SnTexture3DNode {
    SN_NODE_DECLARE(SnImageTexture3D);

public:
    SnImageTexture3D();

    SnMFString url;
};

class SnPixelTexture3D : public SnTexture3DNode {
    SN_NODE_DECLARE(SnPixelTexture3D);

public:
    SnPixelTexture3D();

    using SnTexture::Define;
    // Checks the header against the number of pixel values and uploads the volume.
    int Define(GglRenderTraversal& t) override;

    SnMFInt32 image;
};
