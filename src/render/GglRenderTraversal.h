#pragma once
// GglRenderTraversal: the OpenGL render traversal. Everything is drawn through its render state.
// Some render operations are held by the traversal itself; the others belong to the render
// state. PushRenderOp saves an operation's value on the render-op stack and PopRenderOps writes
// the saved values back as it unwinds a level.

#include <cstdint>

#include "base/GString.h"
#include "render/GRenderTraversal.h"

class GglRenderState;
class SnNode;

class GglRenderTraversal : public GRenderTraversal {
    RT_DECLARE_TYPE(GglRenderTraversal);

public:
    GglRenderTraversal();

    int Do(GNode* node) override;
    void InitializeAttributes() override;
    // Also forgets the material, texture and texture transform last applied.
    void InvalidateAppearanceCache() override;

    // The mark of a material or texture transform slot that holds nothing applied yet: distinct
    // from every node and from none.
    static SnNode* NotApplied() { return reinterpret_cast<SnNode*>(~uintptr_t(0)); }

    // Answers 1 and forgets the applied appearance when the render path's name changes.
    virtual int SetRenderPath(const GStringT<char>& name);

    int SetRenderOp(GRenderOp op, int value);
    int SetRenderOp(GRenderOp op, const float* values);
    // Saves the op's current value at the current level: 1 when saved (or when there is no
    // render-op stack to save it on), 0 when neither the traversal nor the render state knows op.
    int PushRenderOp(GRenderOp op);
    // Unwinds the current level, writing saved render ops back; answers the new level.
    int PopRenderOps();

    GglRenderState* renderState = nullptr;
    int32_t lightCounter = -1;
    GStringT<char> renderPath;
    int32_t shaderParameterState[3] = {};

    // Drawing state shared by the appearances and geometry of one frame.
    SnNode* currentMaterial = NotApplied();
    int32_t materialFlags = 0;  // the material flags of the current material
    SnNode* currentTexture = nullptr;
    SnNode* currentTextureTransform = NotApplied();
    // The face culling the last geometry asked for.
    bool currentSolid = false, currentClockwise = false;

private:
    // The traversal-held integer op's field, or null when the render state holds op.
    bool* FlagOf(GRenderOp op);
    int32_t* IntOf(GRenderOp op);
};
