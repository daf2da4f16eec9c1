#pragma once
// SnPixelTexture: the PixelTexture node, a texture whose picture is given inline as an SFImage.
// Uploading the picture through the render state is added with the render state's texture
// objects.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnSFImage.h"

class SnPixelTexture : public SnTexture {
    SN_NODE_DECLARE(SnPixelTexture);

public:
    SnPixelTexture();

    // A new picture or parameter leaves the texture to be defined again.
    int OnFieldChanged(SnField* field) override;

    SnSFImage image;
};
