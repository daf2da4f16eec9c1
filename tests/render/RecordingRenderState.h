#pragma once
// A render state without a graphics context that records what the render traversal asks of it:
// lights programmed and cut back, blend and depth-write switches, world matrices and indexed
// draws, face culling. The stored state is kept as the real render state keeps it.

#include <functional>
#include <utility>
#include <vector>

#include "render/GVertexArray.h"
#include "render/GglRenderState.h"

class RecordingRenderState : public GglRenderState {
public:
    struct Draw {
        const void* vertices;
        std::vector<int> indices;
    };

    int SetDirectionalLight(GLightHandle&, int index, float, float, const float*,
                            const Point3<float>&) override
    {
        programmed.push_back(index);
        maxLightIndex = std::max(maxLightIndex, index);
        return 1;
    }
    int SetSpotLight(GLightHandle&, int index, float, float, const float*, const Point3<float>&,
                     const Point3<float>&, float, const float*, float, float) override
    {
        programmed.push_back(index);
        maxLightIndex = std::max(maxLightIndex, index);
        return 1;
    }
    int EnableLight(int index, GLightHandle&) override
    {
        programmed.push_back(index);
        maxLightIndex = std::max(maxLightIndex, index);
        return 1;
    }
    int SetMaxLight(int n) override
    {
        cutBacks.push_back(n);
        maxLightIndex = n;
        return 1;
    }
    int SetBlend() override
    {
        ++blendSwitches;
        return 1;
    }
    int SetBlendFunc(GBLEND s, GBLEND d) override
    {
        srcBlend = s;
        destBlend = d;
        return 1;
    }
    int SetZWrite() override
    {
        ++zWriteSwitches;
        return 1;
    }
    int SetWorldMatrix(const Matrix& m) override
    {
        worldMatrices.push_back(m);
        return 1;
    }
    int SetCulling(bool cull, bool clockwise) override
    {
        cullings.push_back({cull, clockwise});
        return 1;
    }
    int SetLighting() override { return 1; }
    int SetTexturing() override { return 1; }
    int SetAlphaTest() override { return 1; }
    int RenderIndexedPrimitive(GVertexArray& va, D3DPRIMITIVETYPE, unsigned count,
                               const int* indices) override
    {
        draws.push_back({va.data, std::vector<int>(indices, indices + count)});
        if (onDraw)
            onDraw();
        return 1;
    }

    std::vector<int> programmed, cutBacks;
    int blendSwitches = 0, zWriteSwitches = 0;
    std::vector<Matrix> worldMatrices;
    std::vector<Draw> draws;
    std::vector<std::pair<bool, bool>> cullings;  // (cull back faces, front faces clockwise)
    std::function<void()> onDraw;
};
