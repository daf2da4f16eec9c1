#pragma once
// SnMultiTexture: several textures on one shape, one per texture unit. Each unit gets one
// fixed-function stage (colour and alpha operation with their arguments, Direct3D numbering)
// parsed from the words of "mode", "source" and "function", a texture transform from
// "textureTransform" and, for bump-environment stages, a BumpTransform. "color" and "alpha" are
// the constant (texture factor) the stages may read.

#include <cstdint>
#include <vector>

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFColor.h"

class GPathTraversal;
class GReporter;

// One fixed-function texture stage; values in Direct3D numbering.
struct GFixedFunctionTextureStage {
    enum : uint32_t { threeArguments = 2 };  // flags: an operation above 24 reads argument 0

    uint32_t flags = 0;
    uint32_t colorOp = 4;    // MODULATE
    uint32_t colorArg1 = 2;  // TEXTURE
    uint32_t colorArg2 = 1;  // CURRENT
    uint32_t alphaOp = 4;
    uint32_t alphaArg1 = 2;
    uint32_t alphaArg2 = 1;
    // The third arguments start as the previous stage's result, so a three-argument operation
    // without a third source reads something defined.
    uint32_t colorArg0 = 1;
    uint32_t alphaArg0 = 1;
};

class SnMultiTexture : public SnTexture {
    SN_NODE_DECLARE(SnMultiTexture);

public:
    SnMultiTexture();

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    // Textures to "texture", texture transforms to "textureTransform", BumpTransforms to
    // "bumpTransform"; anything else as any node takes it.
    int addChild(SnNode* child) override;
    int OnFieldChanged(SnField* field) override;
    // Defines each texture on its unit.
    int Define(GglRenderTraversal& t) override;
    // Sets up every unit: texture, stage and texture matrix; answers the apply bits.
    int Apply(GglRenderTraversal& t) override;
    // Only the texture of one stage, as on a device with a single unit.
    int Apply(GglRenderTraversal& t, int stage);

    // Fills stage (reset by the caller) from mode (null: "MODULATE"), then from entry `index`
    // of "source" and "function". An unknown operation word is reported to reporter.
    void ParseStage(GReporter* reporter, unsigned index, const char* mode,
                    GFixedFunctionTextureStage& stage) const;
    // Reads one optional argument group (source prefix, then modifiers) at the front of text.
    static void LookupArg(const char*& text, int which, uint32_t& first, uint32_t& second);
    // The operation number of a mode word (exact, case-sensitive), or -1.
    static int LookupOperation(const char* word);

    const std::vector<GFixedFunctionTextureStage>& getStages() const { return stageList; }

    SnSFBool materialColor;
    SnSFBool materialAlpha;
    SnSFBool materialSpecular;
    SnSFBool transparent;
    SnSFBool nomipmap;
    SnMFString mode;
    SnMFString source;
    SnMFString function;
    SnMFString type;
    SnMFNode texture;
    SnMFNode textureTransform;
    SnMFNode bumpTransform;
    SnMFInt32 textureOp;
    SnSFColor color;
    SnSFFloat alpha;

private:
    // The evaluated texture of stage i, or null.
    SnTexture* textureOf(GTraversal& t, int i);
    // The environment of the current unit i for stage s.
    void SetEnvironment(GglRenderTraversal& t, unsigned i, const GFixedFunctionTextureStage& s);
    // The texture matrix of the current unit i; r is the texture's apply answer.
    void SetMatrix(GglRenderTraversal& t, unsigned i, int r);
    // Visits the three node lists in order; here names this node on a path walk.
    int visitLists(GTraversal& t, class GPathElement* here);

    bool stagesDirty = true;
    // Set while the textures may hold composite textures, updated before the stages are set.
    bool compositeCheck = true;
    std::vector<GFixedFunctionTextureStage> stageList;
};
