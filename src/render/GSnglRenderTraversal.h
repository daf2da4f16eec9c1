#pragma once
// GSnglRenderTraversal: the traversal that draws a scene into the OpenGL render state, built by
// the player for every frame. Besides the OpenGL render traversal it installs the scene's state
// elements (scoped lights, anchors, inlines), queues the transparent shapes and layers that
// nodes defer, and draws them after the scene: transparent shapes back to front (grouped into
// face trees by the transparency quality), then layers in their order, each in its viewport.

#include <cstdint>
#include <vector>

#include "render/GglRenderTraversal.h"

class GBspFaceTreeCollectorList;
class GLayerElement;
class GShaderParameters;
class GTransparentElement;
class SnglLightElement;

// Frame-state values a shader parameter can be bound to.
enum GShaderStateParameter : int {
    GSSP_MATRIX_LAST = 39,  // 0 to 39: the render state's state matrices
    GSSP_CAMERA_POSITION = 40,
    GSSP_CAMERA_TARGET = 41,
    GSSP_CAMERA_UP = 42,
    GSSP_VIEW_DIRECTION = 43,
    GSSP_CAMERA_RIGHT = 44,
    GSSP_FIELD_OF_VIEW = 45,
    GSSP_NEAR_FAR = 46,
    GSSP_LOCAL_EYE = 47,
    GSSP_VIEWPORT_SIZE = 48,
    GSSP_WORLD_TIME = 49,
    GSSP_FRAME_DURATION = 50,
    GSSP_RANDOM = 51,
    GSSP_RENDER_PATH = 52,
    GSSP_RENDER_PATH_COUNT = 53,
};

// Hands frame-state values to shader parameters.
class GSetStateParameter {
public:
    virtual ~GSetStateParameter() = default;
    virtual int SetStateParameter(GShaderStateParameter code, unsigned long handle,
                                  GShaderParameters* target) = 0;
};

class GSnglRenderTraversal : public GglRenderTraversal, public GSetStateParameter {
    RT_DECLARE_TYPE(GSnglRenderTraversal);

public:
    GSnglRenderTraversal();
    // Deletes what is still queued and returns the light snapshots to their pool.
    ~GSnglRenderTraversal() override;

    // Also resets the render state's texture, alpha-test and shader state.
    void InvalidateAppearanceCache() override;
    // The scoped-light base element (when the player scopes lights), the anchor and inline
    // elements, then the OpenGL render traversal's elements.
    void InitializeAttributes() override;
    // The lights set before the walk (headlight, global lights): n slots taken, so the first
    // scoped light of the scene takes slot n. The base light element follows.
    void SetDefinedLights(int n);

    // Queues a transparent shape: its depth along the viewing direction, the lights that light
    // it, then the queue. Null is ignored. The traversal owns the element from here.
    void AddTransparentElement(GTransparentElement* e);
    // Queues a layer to be drawn after the scene. Null is ignored.
    void AddTransparentElement(GLayerElement* e);

    int GetNumTransparentElements() const override { return int(transparent.size()); }
    int GetNumLayerElements() const { return layerElements.getLength(); }
    // Draws the queue from first on with blending on and depth writes off, restores the blend,
    // depth-write and alpha state, then deletes those elements. -1 when the queue is empty.
    int RenderTransparentElements(int first) override;
    // Draws the layers from first on, then deletes them. -1 when there are none.
    int RenderLayerElements(int first) override;
    // Sorts, groups and draws the transparent queue from first on; answers the last answer of
    // an element drawn by itself, 0 when none.
    virtual int DoTransparentElements(int first);
    // Draws the layers from first on in key order, each in its own rectangle with layer mode 2;
    // answers the last layer's answer, 0 when none.
    virtual int DoLayerElements(int first);
    // Deletes the transparent elements from first on.
    void DeleteTransparentElements(int first);
    // Returns every light snapshot to its pool.
    void FreeLightStack();

    // The snapshot of the light element with this serial, or null.
    SnglLightElement* LightSnapshot(int serial) const
    {
        return serial >= 0 && serial < int(lightSnapshots.size()) ? lightSnapshots[serial]
                                                                  : nullptr;
    }
    const std::vector<GTransparentElement*>& TransparentQueue() const { return transparent; }

    int SetStateParameter(GShaderStateParameter code, unsigned long handle,
                          GShaderParameters* target) override;

    // The unit viewing direction of the physical camera (zero without one).
    Point3<float> ViewDirection() const;

    // The player's rendering switches, copied from the player when one is set (InitializeAttributes)
    // and settable without one.
    int32_t transparencyQuality = 0;
    bool scopedLighting = false;
    float frameDuration = 0;                          // the player's last frame, in milliseconds
    GBspFaceTreeCollectorList* collectors = nullptr;  // kept by the player across frames

private:
    // Groups the queue from first on into the collectors; answers whether any element went into
    // a collector.
    bool GroupTransparentElements(int first);
    void DrawTransparentElement(GTransparentElement* e, int& answer);

    std::vector<GTransparentElement*> transparent;
    std::vector<SnglLightElement*> lightSnapshots;
};
