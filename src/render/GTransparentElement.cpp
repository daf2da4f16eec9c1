/*
 * Captures a transparent shape when it is deferred, so that it can be drawn after the walk has
 * left its place in the scene. The constructor references both nodes, places the bounds in world
 * space and builds the key that orders and matches elements. Do later rebuilds the captured
 * lights, matrix, alpha, appearance and clip planes around the geometry's own drawing.
 */
#include "render/GTransparentElement.h"

#include <atomic>
#include <cstring>
#include <tuple>

#include "render/GMatrixStack.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GglRenderState.h"
#include "render/SnElement.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_ABSTRACT_TYPE(GTransparentElement, GNode)

namespace {

// A new salt for every element of a shape whose vertex data change while it is drawn.
uint64_t NextSalt()
{
    static std::atomic<uint64_t> counter {0};
    return ++counter;
}

}  // namespace

bool GTransparentKey::operator<(const GTransparentKey& o) const
{
    return std::tie(matrix, appearance, geometry, salt) <
        std::tie(o.matrix, o.appearance, o.geometry, o.salt);
}

bool GTransparentKey::operator==(const GTransparentKey& o) const
{
    return std::tie(matrix, appearance, geometry, salt) ==
        std::tie(o.matrix, o.appearance, o.geometry, o.salt);
}

GTransparentElement::GTransparentElement(SnNode* appearanceNode, SnNode* geometryNode,
                                         const BBox3<float>& localBox, const Matrix& model,
                                         float globalAlpha)
    : alpha(globalAlpha), modelMatrix(model), appearance(appearanceNode), geometry(geometryNode)
{
    if (appearance)
        appearance->AddRef();
    if (geometry)
        geometry->AddRef();

    // All eight corners are transformed because a rotation can make any of them the extreme one.
    // An empty box adds nothing to worldBox and uses the transformed origin as centre.
    if (!localBox.IsEmpty()) {
        const Point3<float> c = localBox.min + (localBox.max - localBox.min) * 0.5f;
        centre = modelMatrix * c;
        for (int i = 0; i < 8; ++i)
            worldBox.Extend(modelMatrix * localBox.Corner(i));
    } else {
        centre = modelMatrix * Point3<float>(0, 0, 0);
    }

    // Copies the entries' raw bits row by row, i = 6 being m[1][2], so 0.0 and -0.0 give different
    // keys.
    for (int i = 0; i < 16; ++i)
        std::memcpy(&key.matrix[i], &modelMatrix.m[i / 4][i % 4], sizeof(uint32_t));
    key.appearance = reinterpret_cast<uintptr_t>(appearance);
    key.geometry = reinterpret_cast<uintptr_t>(geometry);
    // A fresh salt keeps two elements with equal matrix and nodes from comparing equal when the
    // vertices may differ between them.
    if (GFaceRole* g = GroupableGeometry(); g && g->RewrittenWhileDrawn())
        key.salt = NextSalt();
}

GTransparentElement::~GTransparentElement()
{
    faceRecord.reset();
    if (geometry)
        geometry->Release();
    if (appearance)
        appearance->Release();
}

void GTransparentElement::Release()
{
    if (--refCount <= 0)
        delete this;
}

GFaceRole* GTransparentElement::GroupableGeometry() const
{
    GFaceRole* g = RoleOf<GFaceRole>(geometry);
    return g && g->JoinsFaceTrees() ? g : nullptr;
}

int GTransparentElement::Do(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    t.level++;
    // Read before the snapshots are set, so the lights added for this shape can be dropped again
    // at the end.
    const int32_t savedMaxLight = rs ? rs->maxLightIndex : -1;

    if (t.IsA(GSnglRenderTraversal::info)) {
        auto& st = static_cast<GSnglRenderTraversal&>(t);
        for (int serial : lights)
            if (SnglLightElement* snapshot = st.LightSnapshot(serial))
                snapshot->Set(t, snapshot->transformation);
    }

    // The captured matrix replaces the current transformation instead of being multiplied onto it,
    // because it already leads to world space.
    if (GMatrixStack* current = GMatrixStack::Current(t)) {
        auto* m = static_cast<GMatrixStack*>(current->NewInstance());
        m->transformation = modelMatrix;
        t.Push(m);
    }
    if (rs)
        rs->SetGlobalAlpha(alpha);
    if (appearance)
        static_cast<GNode*>(appearance)->Do(t);
    // Just the enable mask is kept for restoring; the plane equations read into unused are
    // discarded.
    uint32_t clipBefore = 0;
    std::array<double, 4> unused[32];
    if (rs && clipMask) {
        clipBefore = rs->GetEyeClipPlanes(unused, 32);
        rs->SetEyeClipPlanes(clipMask, clipPlanes.data(), int(clipPlanes.size()));
    }
    const int answer = geometry ? static_cast<GNode*>(geometry)->Do(t) : -1;
    if (rs && clipMask)
        rs->SetClipPlaneEnable(clipBefore);

    if (rs)
        rs->SetMaxLight(savedMaxLight);
    // Closes the level opened at the top, so the matrix pushed here does not reach the next
    // element.
    t.Unwind();
    return answer;
}
