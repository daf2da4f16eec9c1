#pragma once
// SnPixelTexture: the PixelTexture node, a texture whose picture is given inline as an SFImage.
// Its picture reaches the render state through the texture base's SFImage definition.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnSFImage.h"

class SnPixelTexture : public SnTexture {
    SN_NODE_DECLARE(SnPixelTexture);

public:
    SnPixelTexture();

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Defines the texture ahead when the appearance does not apply textures.
    int Do(GglRenderTraversal& t) override;
    int Define(GglRenderTraversal& t) override;
    // Binds the texture object, defining it first when it has none.
    int Apply(GglRenderTraversal& t) override;
    // A picture of the texture object's size is uploaded into the same object at the next
    // definition; another picture, or new options, make a new object.
    int OnFieldChanged(SnField* field) override;
    SnSFImage* getImage(GTraversal&) { return &image; }

    SnSFImage image;
};
