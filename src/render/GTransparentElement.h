#pragma once
// GTransparentElement: a transparent shape queued during the walk and drawn after every opaque
// shape, back to front. It keeps what drawing needs later: the appearance and geometry nodes
// (counted), a copy of the model matrix, the world box and its centre, the global alpha and the
// serials of the lights that lit it. Its key identifies the shape across frames, so that the
// face trees of transparent groups persist while their shapes stay the same.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "render/GNode.h"
#include "render/GNodeRoles.h"
#include "render/GVertexArray.h"

class SnNode;

// The identity of a transparent shape across frames: its whole model matrix, its appearance and
// geometry nodes, and a salt that changes every frame for geometry rewritten while drawn. Keys
// compare field by field, so distinct shapes never share one.
struct GTransparentKey {
    std::array<uint32_t, 16> matrix {};
    uintptr_t appearance = 0;
    uintptr_t geometry = 0;
    uint64_t salt = 0;

    bool operator<(const GTransparentKey& o) const;
    bool operator==(const GTransparentKey& o) const;
    bool operator!=(const GTransparentKey& o) const { return !(*this == o); }
};

// The vertex records the face tree reads positions from and draws with: position and normal of
// every shell vertex, in world-independent (shell) coordinates.
// Two-sided geometry has every vertex twice, the second time with its normal reversed.
struct GFaceRecord {
    std::vector<float> data;
    GVertexArray vertices;
    uint32_t shellVertexCount = 0;
    bool twoSided = false;
};

class GTransparentElement : public GNode {
    RT_DECLARE_ABSTRACT_TYPE(GTransparentElement);

public:
    GTransparentElement(SnNode* appearance, SnNode* geometry, const BBox3<float>& localBox,
                        const Matrix& model, float alpha);
    ~GTransparentElement() override;
    GTransparentElement(const GTransparentElement&) = delete;
    GTransparentElement& operator=(const GTransparentElement&) = delete;

    using GNode::Do;
    // Draws the element with its saved lights, matrix, alpha and appearance; answers the
    // geometry's answer.
    int Do(GglRenderTraversal& t) override;

    // References held by face trees; the element is deleted when the last one goes.
    void AddRef() { ++refCount; }
    void Release();

    // The element's geometry node in its face-tree role when it may join a face tree (not a
    // particle system); else null.
    GFaceRole* GroupableGeometry() const;

    float depth = 0;
    float alpha = 1;
    Point3<float> centre;
    GTransparentKey key;
    int32_t refCount = 0;
    BBox3<float> worldBox;
    Matrix modelMatrix;
    SnNode* appearance = nullptr;
    SnNode* geometry = nullptr;
    std::vector<int> lights;  // serials of the light elements that lit it, innermost first
    std::unique_ptr<GFaceRecord> faceRecord;
    // The clip planes in effect where the shape was met (eye space), applied again when drawn.
    uint32_t clipMask = 0;
    std::vector<std::array<double, 4>> clipPlanes;
};
