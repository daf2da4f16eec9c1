#pragma once
// Render methods: how one frame is drawn, in how many passes, what each pass changes in the
// render state and the traversal, at which size and with which camera. The player runs the
// output method's pass protocol around the frame; a scene method draws the scene inside each
// output pass in passes of its own (Traverse).
//
//   GRenderMethodDummy       one pass at the window's size, the camera unchanged
//   GRenderMethodSolidEdges  faces with their edges over them (variant 0) or hidden-line
//                            drawing (variant 1), in two passes

#include <cstdint>

#include "base/GString.h"
#include "render/D3DCompat.h"
#include "render/GNode.h"

class GCamera;
class GRenderState;

class GRenderMethod : public GNode {
    RT_DECLARE_TYPE(GRenderMethod);

public:
    virtual int GetNumPathes() { return 1; }
    virtual int Begin(GglRenderTraversal& t) { return 0; }
    virtual int End(GglRenderTraversal& t) { return 0; }
    // The pass in progress.
    virtual int GetPath() const { return 0; }
    virtual int BeginPath(GglRenderTraversal& t, int pass) { return 0; }
    virtual int EndPath(GglRenderTraversal& t) { return 0; }
    virtual int SetSize(int width, int height) { return 0; }
    // A positive answer gives the size the pass renders at; 0 means the window's size.
    virtual int GetPathRenderSize(int& width, int& height) { return 0; }
    // Gives the camera to the traversal.
    virtual int SetCamera(GglRenderTraversal& t, GCamera* camera);
    // Makes the camera the pass's physical camera, on the traversal and in the render state
    // (the back buffer).
    virtual int SetPhysicalCamera(GglRenderTraversal& t, GCamera* camera);
    // Walks the node with the traversal.
    virtual int Do(GglRenderTraversal& t, GNode* node);
    // Runs every pass over one node; answers the last walk's answer.
    virtual int Traverse(GglRenderTraversal& t, GNode* node);
    virtual int Init(GRenderState* rs) { return 1; }
    virtual int Term(GRenderState* rs) { return 1; }
    virtual int OnDeviceReset(GRenderState* rs) { return 0; }
    virtual int OnDeviceRestored(GRenderState* rs) { return 0; }
    virtual int OnDeviceLost(GRenderState* rs) { return 0; }
    // Options a method does not know are refused with 0.
    virtual int SetOption(const char* name, const char* value) { return 0; }
    virtual int GetOption(const char* name, GStringT<char>& value) { return 0; }

    using GNode::Do;
};

class GRenderMethodDummy : public GRenderMethod {
    RT_DECLARE_TYPE(GRenderMethodDummy);
};

class GRenderMethodSolidEdges : public GRenderMethod {
    RT_DECLARE_TYPE(GRenderMethodSolidEdges);

public:
    enum Variant : uint8_t { FACES_WITH_EDGES = 0, HIDDEN_LINE = 1 };

    explicit GRenderMethodSolidEdges(uint8_t variant = FACES_WITH_EDGES, bool silhouette = false)
        : variant(variant), silhouette(silhouette)
    {
    }

    int GetNumPathes() override { return 2; }
    // Saves the colour write mask and depth function that End restores.
    int Begin(GglRenderTraversal& t) override;
    // Restores them and leaves polygon offset off.
    int End(GglRenderTraversal& t) override;
    int BeginPath(GglRenderTraversal& t, int pass) override;

    uint8_t variant;
    bool silhouette;  // hidden line: silhouette edges instead of every edge
    uint32_t savedColorWriteMask = 15;
    GCMPFUNC savedDepthFunc = GCMP_LESS;
};
