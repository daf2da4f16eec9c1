#pragma once
// The saved value of one render operation, pushed before a node changes the operation and
// written back when PopRenderOps unwinds it. Op 100 marks the base element.

#include <cstdint>

#include "render/D3DCompat.h"
#include "render/GStackableAttribute.h"

class GRenderOpStack : public GAttributePool<GRenderOpStack, GAttributeKind<GRenderOpStack>> {
    RT_DECLARE_TYPE(GRenderOpStack);

public:
    void Reset()
    {
        floatValued = false;
        op = GROP_BASE;
        intValue = 0;
        forGroup = false;
    }
    bool OutlivesUnwind() const override { return forGroup; }

    bool floatValued = false;
    GRenderOp op = GROP_BASE;
    int32_t intValue = 0;
    float floatValues[4] = {0, 0, 0, 0};
    // Saved for a group that gives its operations' changes back: kept, whatever level the
    // operation stood at, until that group's PopRenderOps writes it back.
    bool forGroup = false;
};
