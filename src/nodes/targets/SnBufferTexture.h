#pragma once
// SnBufferTexture: an empty texture of a given size, pixel format and number of levels, made
// through the render state for code that fills it. It keeps the render state's description of
// the pixel layout (format, internal format, data type) under bufferLock for that code.

#include <cstdint>
#include <mutex>

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnSFString.h"

class SnBufferTexture : public SnTexture {
    SN_NODE_DECLARE(SnBufferTexture);

public:
    // pendingChanges bit: "parameter" changed since the last definition.
    static constexpr uint32_t kParameterChanged = 2;

    SnBufferTexture();
    ~SnBufferTexture() override;

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Creates the texture; the render state's answer.
    int Define(GglRenderTraversal& t) override;
    // Binds the texture, defining it first when it has none or "parameter" changed.
    int Apply(GglRenderTraversal& t) override;
    // Defines the texture ahead only when the appearance does not apply textures.
    int Do(GglRenderTraversal& t) override;
    // Releases the texture object and forgets pending changes and updates.
    void Term() override;
    // Size, levels and the outputs take effect at the next creation only; "parameter" at the
    // next application.
    int OnFieldChanged(SnField* field) override;
    // Content written since the texture was last shown asks for a redraw: 1 then, else 0.
    int OnTimeChange(double time) override;
    void set_unload(SnField* value);

    // The usage flags of the "parameter" entries, and the format code an entry "format" names
    // (else `format`'s).
    unsigned long UsageFlags() const;
    int FormatCode() const;

    SnSFString format;
    SnSFInt32 pixelWidth {128};
    SnSFInt32 pixelHeight {128};
    SnSFInt32 levels {1};
    SnSFBool isLoaded;

    std::recursive_mutex bufferLock;  // re-entered by Term from Define's callers
    uint32_t pendingChanges = 0;
    uint32_t pendingUpdates = 0;
    unsigned glPixelFormat = 0;
    int glInternalFormat = 0;
    unsigned glDataType = 0;
};
