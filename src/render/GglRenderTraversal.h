#pragma once
// GglRenderTraversal: the OpenGL render traversal. Everything is drawn through its render state.
// Some render operations are held by the traversal itself; the others belong to the render
// state. PushRenderOp saves an operation's value on the render-op stack and PopRenderOps writes
// the saved values back as it unwinds a level.

#include <cstdint>

#include "base/GString.h"
#include "base/math/Matrix.h"
#include "render/GRenderTraversal.h"

class GMatrixStack;
class GShaderParameters;
class GglRenderState;
class SnNode;
class SnSFVec3f;
struct SnCellPass;
template <class T> class BBox3;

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

    // Apply a Material, texture or texture transform node (or none) outside an appearance,
    // skipping what the appearance cache shows as applied. ApplyTexture answers -1 after a node
    // of the wrong kind; ApplyTextureTransform answers the node's answer, 1 for the identity.
    int ApplyMaterial(SnNode* node);
    int ApplyTexture(SnNode* node);
    int ApplyTextureTransform(SnNode* node);

    int SetRenderOp(GRenderOp op, int value);
    int SetRenderOp(GRenderOp op, const float* values);
    // Saves the op's current value at the current level: 1 when saved (or when there is no
    // render-op stack to save it on), 0 when neither the traversal nor the render state knows op.
    int PushRenderOp(GRenderOp op);
    // Unwinds the current level, writing saved render ops back; answers the new level.
    int PopRenderOps();

    // View-volume test of a box given in the current matrix element's frame: false when it lies
    // outside. Does not read the view-culling switch; with mayDisable, a box wholly inside
    // switches it off (the caller restores it after its subtree). A size with a negative x
    // declares no box: true.
    bool CullCheck(const SnSFVec3f& center, const SnSFVec3f& size, bool mayDisable);
    // The same for a computed box, answering true whenever view culling is off; never changes
    // the switch.
    bool CullCheck(BBox3<float>& box);
    // The field form's test for a computed box (not reading the switch either).
    bool CullCheck(const BBox3<float>& box, bool mayDisable);
    // Occlusion query of a box in the current matrix element's frame: true when it is hidden
    // behind what is drawn so far (fewer samples pass than occlusionSamples, none with 0);
    // false when any is visible or the render state has no queries. The box's faces leave no
    // trace; with cullBackFaces its inner faces do not count (the box crosses no view plane).
    bool OcclusionTest(const SnSFVec3f& center, const SnSFVec3f& size, bool cullBackFaces);
    bool OcclusionTest(const BBox3<float>& box, bool cullBackFaces);

    // Queries made, queries that found nothing visible, and queries that found fewer visible
    // samples than the threshold; process-wide.
    static uint32_t occlusionChecks, occlusionChecksSucceeded, occlusionChecksCulledSmall;

    // After each Shape drawn, with what its drawing sent the driver (its weight in the walk
    // count's units, kLeastSent at least): the commands go to the driver every kSentPerFlush,
    // which would otherwise hold what it was given until the frame ends. With a limit to the
    // frame's waits for the driver, the walk also reads waitClock every kSentPerCheck sent, or
    // sooner where the driver draws slowly, and waits there for the driver to draw what it was
    // given: at the first check, then once kSecondsPerWait passed since the last wait or once
    // what it sent since would hold the driver for kSecondsPerWait at the pace the last wait
    // showed, so that no wait holds much more than that (a window covered many times over, a
    // busy machine). Those waits, and the walk's own processor time past kForeseen times what
    // the weight it sent foresees (kSecondsPerSent each), are the driver's work that the count
    // does not foresee (shapes that cover the window, heavy meshes drawn many times), however
    // few the shapes; once it passes the limit the walk enters no more shared nodes
    // (stoppedByTime, sharedUsesFrom). A walk slow for its own work (a slower machine), within
    // four times its weight, is not stopped, nor one that waited for the processor (a busier
    // machine).
    void ShapeDrawn(int64_t weight);
    // Starts the frame's waits: limit seconds at most (0 for none), timed on clock; the walk's
    // own time on walkClock, the thread's processor time (null: on clock, the waits left out).
    void LimitDriverWaits(double limit, double (*clock)(), double (*walkClock)() = nullptr);
    static constexpr int64_t kLeastSent = 100;  // a Box's
    static constexpr int64_t kSentPerFlush = 4000000;
    static constexpr int64_t kSentPerCheck = 200000;
    static constexpr double kSecondsPerWait = 0.125;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' checks make the walk's own code several times slower, not the driver's.
    static constexpr double kSecondsPerSent = 100e-9;
#else
    static constexpr double kSecondsPerSent = 25e-9;
#endif
    static constexpr double kForeseen = 4;
    int64_t shapesDrawn = 0;
    int64_t sentSinceFlush = 0, sentSinceCheck = 0, sentTimed = 0, sentSinceWait = 0;
    int64_t nextCheck = kSentPerCheck;    // sent from the last check to the next
    double driverPerSent = 0;             // seconds the last wait took for each unit sent before it
    double driverWaitLimit = 0;           // seconds; 0 for none
    double driverWait = 0;                // seconds of the driver's so far
    double waited = 0;                    // seconds waited for the driver so far
    double waitsStart = 0, lastWait = 0;  // waitClock at the start and after the last wait
    double walkStart = 0;                 // walkClock at the start

    GglRenderState* renderState = nullptr;
    double (*waitClock)() = nullptr;  // seconds
    double (*walkClock)() = nullptr;  // seconds
    // Set to 1 by a view-volume test that cannot tell the box lies wholly inside (also under a
    // mirroring transform, which is never tested).
    int32_t crossing = 0;
    GMatrixStack* cullMatrix = nullptr;  // the element the last test ran under
    int32_t lightCounter = -1;
    GStringT<char> renderPath;
    // While set, a render operation applied from the scene first saves the value it replaces,
    // so that the enclosing level's PopRenderOps puts it back.
    bool restoreRenderOps = false;
    // The shader-texture target: while shaderTextureParameters is set, a texture's Apply binds
    // the texture on shaderTextureUnit for the sampler at shaderTextureHandle (and hands its
    // texture matrix to shaderTextureMatrixHandle, when that names a parameter) instead of on the
    // fixed-function stage. nextSamplerUnit counts the units given out while a program is set.
    GShaderParameters* shaderTextureParameters = nullptr;
    unsigned long shaderTextureHandle = 0xFFFFFFFFul;
    unsigned long shaderTextureMatrixHandle = 0xFFFFFFFFul;
    unsigned shaderTextureUnit = 0;
    unsigned nextSamplerUnit = 0;

    // Drawing state shared by the appearances and geometry of one frame.
    SnNode* currentMaterial = NotApplied();
    int32_t materialFlags = 0;  // the material flags of the current material
    SnNode* currentTexture = nullptr;
    SnNode* currentTextureTransform = NotApplied();
    // Set while geometry or appearance already blends: textures with alpha then blend too.
    bool blending = false;
    // The matrix a texture with a matrix of its own (sub-texture, flipped) writes; the texture
    // transform is applied on top of it.
    Matrix textureBaseMatrix;
    // The LineProperties node in force (none, or NotApplied() until a material or appearance
    // names one); linePropertiesApplied tells whether the render state holds its style.
    SnNode* currentLineProperties = NotApplied();
    // The face culling the last geometry asked for.
    bool currentSolid = false, currentClockwise = false;
    // Line and point geometry sets unlitLines while its appearance is applied and drawn, when
    // the linesUnlit setting is on.
    bool unlitLines = false;
    bool linesUnlit = true;
    // The collecting pass of the cell group being drawn, read by the cells and portals below it;
    // a nested group installs its own and puts the outer one back.
    SnCellPass* cellPass = nullptr;

private:
    // The traversal-held integer op's field, or null when the render state holds op.
    bool* FlagOf(GRenderOp op);
    int32_t* IntOf(GRenderOp op);
    // Whether box lies outside the view volume in the current element's frame; inside is set
    // when it lies wholly inside.
    bool BoxOutsideView(const BBox3<float>& box, bool& inside);
};
