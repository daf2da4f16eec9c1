#pragma once
// GGeometryTraversal: a traversal that carries a camera and its view volume (corner points and
// culling planes with outward normals), a visibility limit, the viewport rectangles and the
// layer elements queued in the current pass. The render, path and bounding-box traversals derive
// from it.

#include <cstdint>

#include "base/Array.h"
#include "base/math/Plane3.h"
#include "base/math/PointArray.h"
#include "render/D3DCompat.h"
#include "render/GRenderTypes.h"
#include "render/GTraversal.h"

class GCamera;
class GLayerElement;
class GMatrixStack;

class GGeometryTraversal : public GTraversal {
    RT_DECLARE_TYPE(GGeometryTraversal);

public:
    GGeometryTraversal() = default;
    ~GGeometryTraversal() override;

    void InitializeAttributes() override;

    virtual void SetCamera(GCamera* c) { camera = c; }
    // The browser's view camera as camera and its viewing camera as physical camera (back
    // buffer), for a walk outside a frame; nothing without a browser or before it has cameras.
    void UseBrowserCameras();
    // Stores the pass's camera and buffer and rebuilds the eye, corners and planes; the current
    // matrix element's cached eye, corners and planes go stale.
    virtual void SetPhysicalCamera(GCamera* c, GDrawBuffer buffer);
    // The physical camera's far distance.
    virtual float GetVisibilityLimit();
    // Moves the far plane: the current matrix element's local corners and planes go stale.
    virtual void SetVisibilityLimit(float limit);
    virtual int GetNumTransparentElements() const { return 0; }
    virtual int RenderTransparentElements(int first) { return -1; }
    virtual int RenderLayerElements(int first) { return -1; }
    virtual int RaySelectLayerElements(int first) { return -1; }

    // Deletes the queued layer elements from index first on.
    void DeleteLayerElements(int first);
    // Puts the queued layer elements from first on in drawing order (key, then queuing index);
    // answers first, not below 0.
    int SortLayerElements(int first);

    // The view volume of a camera: corners and planes as SetPhysicalCamera builds them.
    static void BuildViewVolume(const GCamera& camera, Point3<float>& eye, PointArray& corners,
                                Array<Plane3<float>>& planes);

    // True when p lies outside one of the view-volume planes.
    bool IsOutside(const Point3<float>& p) const;

    GCamera* camera = nullptr;
    GCamera* physicalCamera = nullptr;
    // Where LOD nodes measure the viewer from when set (else the camera's position).
    const Point3<float>* lodViewer = nullptr;
    GDrawBuffer drawBuffer = GDB_BACK;
    GRectInt viewport;
    GRectInt windowRect;
    GRectInt layerRect;
    bool layerFlag1 = false, layerFlag2 = true;
    int32_t passValue = 0;
    // occlusionTest is the group-occlusion switch; geometryFlag and op38Value are the
    // shape-occlusion switch and its vertex limit.
    bool viewCulling = false, occlusionTest = false, geometryFlag = false;  // ops 34, 35, 36
    int32_t op38Value = 128, occlusionSamples = 0;                          // ops 38, 37
    bool distanceScaled = false;                                            // op 39
    float distanceScale = 1.0f;
    int32_t lodValue = 0;
    int32_t eyeIndex = 0, renderPathIndex = 0, renderPathCount = 1;
    int32_t transparencyDeferral = 0;
    int32_t layerMode = 0;     // 0 draw layers directly, 1 queue them, 2 draw a queued layer now
    int32_t layerNesting = 0;  // how many layers the walk is drawing inside
    bool drawGroupFlag = false;
    GMatrixStack* currentMatrix = nullptr;
    Point3<float> eye;
    PointArray corners;
    Array<Plane3<float>> planes;
    int32_t partitionValue = 0;  // op 40
    Array<GLayerElement*> layerElements;
    // Kept by cell, portal and cell-group nodes while they cull.
    int32_t portalInts[4] = {};
    Point3<float> portalPoints[2];
    int32_t portalInts2[2] = {};
    int32_t portalLimit = 100;
};
