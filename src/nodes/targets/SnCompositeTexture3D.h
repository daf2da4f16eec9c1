#pragma once
// SnCompositeTexture3D: a texture whose picture is a small scene of its own (children with an
// optional Background, Fog, NavigationInfo and Viewpoint) drawn by the browser into a
// framebuffer-object render target, from the texture's own camera, at most once per world time.
// "update" says when the scene is drawn again: "ALWAYS", "NEXT_FRAME_ONLY" (then "NONE"), or
// "NONE" (the last picture stays). The render-to-texture group and the shadow group draw into
// the same nodes.

#include "nodes/texture/SnTexture.h"
#include "render/GCamera.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"

class GPathTraversal;
class GTargetPass;
class GTraversal;
class SnBackgroundNode;

class SnCompositeTexture3D : public SnTexture {
    SN_NODE_DECLARE(SnCompositeTexture3D);

public:
    SnCompositeTexture3D();
    ~SnCompositeTexture3D() override;

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Traversals without a handler of their own reach the children.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // Creates the render target from pixelWidth, pixelHeight and "parameter"; true on success.
    int Define(GglRenderTraversal& t) override;
    // Defines and updates as needed, then binds the picture; 0 when the texture cannot be used.
    int Apply(GglRenderTraversal& t) override;
    bool IsCompositeTexture() override { return true; }
    // Size and parameter changes make the next use create the target again.
    int OnFieldChanged(SnField* field) override;

    // Draws the scene into the target when due (a cube face by face, from the camera's eye);
    // false only when the texture cannot be used.
    bool Update(GglRenderTraversal& t) override;
    // The two halves of Update around the drawing, for a caller that draws other content into
    // the texture. SetRenderTarget defines the texture when needed, binds it (the first face of
    // a cube) and prepares it as Update does, without the "NONE" and time tests, the children
    // and "sceneLOD"; false when the texture cannot be used or bound. RestoreRenderTarget gives
    // the target back with the caller's colour mask and filter (a stereo eye's), ends the
    // attribute level and ends "NEXT_FRAME_ONLY"; the caller restores viewport, cameras, clear
    // colour, depth state and fog.
    virtual bool SetRenderTarget(GglRenderTraversal& t);
    virtual bool RestoreRenderTarget(GglRenderTraversal& t);
    // Whether the texture object exists and can be drawn into and bound.
    bool Usable() const;
    // After a drawing by someone else (the render-to-texture group, the shadow group): no forced
    // drawing is pending and the picture is that of world time `time`.
    void MarkUpdated(double time) override;
    // "NEXT_FRAME_ONLY" turns into "NONE" (sent as an event) after one drawing.
    void EndNextFrameOnly();
    bool NeedsRedefine() const { return needsRedefine; }
    // The target's colour format when "parameter" names none (an image format code): RGB unless
    // its user needs the coverage too, as a shadow map whose receivers blend by it. A change
    // makes the texture again.
    void SetDefaultColourFormat(int32_t format);
    // Defined since its last drawing: the picture must be drawn even under "NONE".
    bool NeedsUpdate() const { return needsUpdate; }
    bool HasRenderTarget() const { return hasRenderTarget; }
    double LastUpdateTime() const { return lastUpdateTime; }
    GTextureHandle& TextureHandle() { return textureHandle; }
    // The world time of the frame being drawn (0 outside a player).
    static double WorldTime(GTraversal& t);

    void addChildren(SnField* nodes);
    void removeChildren(SnField* nodes);

    SnMFNode children;
    SnSFInt32 pixelWidth {-1};
    SnSFInt32 pixelHeight {-1};
    SnSFNode background;
    SnSFNode fog;
    SnSFNode navigationInfo;
    SnSFNode viewpoint;
    SnSFString update;

    // What the children hold (SnGroup's status bits: computed, a pointing-device sensor, a
    // DirectionalLight), computed once after each change of the children.
    uint8_t ChildStatus() const { return childStatus; }

private:
    // The common start of Update and SetRenderTarget: defined with a render target, the child
    // status known, the texture object usable (defined again when not or when asked).
    bool Ready(GglRenderTraversal& t);
    void ComputeChildStatus(GTraversal& t);
    // Sets the texture's camera from the viewpoint and navigation info nodes.
    void SetUpCamera(GTraversal& t);
    // With the target bound: the pass state of a w x h picture, the camera, the clear and the
    // camera made current; answers the background node, if any.
    SnBackgroundNode* BeginScene(GglRenderTraversal& t, GTargetPass& pass, int w, int h);
    // The background's sky and ground, then the fog node or fog off.
    void DrawBackdrop(GglRenderTraversal& t, SnBackgroundNode* sky);
    // Points the camera at face `face` of a cube from its eye, a quarter turn wide.
    void AimAtCubeFace(int face);
    int DrawChildren(GglRenderTraversal& t);

    bool hasRenderTarget = true;
    bool needsRedefine = false;
    bool needsUpdate = true;
    bool useSceneLOD = false;
    int32_t defaultColourFormat;
    uint8_t childStatus = 0;
    double lastUpdateTime = -1.0;
    GCamera camera;
    BBox3<float> childrenBBox;
    // The caller's colour mask and filter between SetRenderTarget and RestoreRenderTarget.
    bool callerColoursHeld = false;
    uint32_t callerMask = 15;
    RGBAColor callerFactors[4];
};
