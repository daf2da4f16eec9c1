#pragma once
// SnTexture: the base of every texture node. It holds the wrap flags, the option words of
// "parameter", the load priority, the "isFlipped" output and the status flags that tell the
// appearance whether the texture is defined and how it blends. Defining and binding the texture
// object through the render state is added with the render state's texture objects.

#include <cstdint>

#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class SnCopyContext;
class SnFieldRegistration;

class SnTexture : public SnAttribute {
    SN_NODE_DECLARE_ABSTRACT(SnTexture);

public:
    enum StatusFlags : uint32_t {
        definedFlag = 0x1,    // defined (also after a failure): the appearance does not ask again
        alphaFlag = 0x2,      // the picture has alpha
        alphaTestFlag = 0x4,  // the alpha is only on or off: alpha test instead of blending
        greyFlag = 0x8,       // grey picture: the material's diffuse colour is kept
        subclassFlag = 0x10
    };

    // Option bits of the "parameter" words; they are also the key under which texture objects
    // are shared.
    enum OptionBits : int {
        optionFlip = 0x10,
        optionNoMipmap = 0x100,
        optionAnimated = 0x200,
        optionSubTexture = 0x400,
        optionNoAlphaBlend = 0x8000,
        optionPreload = 0x10000,
        optionColorKey = 0x20000,
        optionManaged = 0x40000,
        optionForceMipmap = 0x80000,
        optionNoAutoMipmap = 0x200000,
        optionCompress = 0x400000
    };

    SnTexture();

    // Leaves the texture undefined, so that the next drawing defines it again.
    void Term() override;
    // Every prototype instance gets a texture node of its own.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;

    // The "set_priority" handler: stores the value and sends it.
    void set_priority(SnField* value);

    // The option bits of the words of "parameter" that texture definitions read; "flip" only
    // when asked (the file road does not read it).
    int getOptionBits(bool withFlip) const;

    bool isDefined() const { return (statusFlags & definedFlag) != 0; }
    uint32_t getStatusFlags() const { return statusFlags; }

    SnSFBool repeatS;
    SnSFBool repeatT;
    SnMFString parameter;
    SnSFBool isFlipped;
    SnSFFloat priority;

protected:
    uint32_t statusFlags = 0;
};
