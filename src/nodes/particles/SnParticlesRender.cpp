// Drawing the particle system: culling, the transparent deferral, quads facing the viewer (or
// lying in the node's plane) with trails, geometry copies, sorting and the bounding box.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "geometry/FaceRun.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "nodes/particles/SnParticles.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/shape/SnShape.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTransparentElement.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"

namespace {

// A full batch holds 4096 * 4 vertices * 9 floats = 147456 floats, which bounds quadVertices.
constexpr int kQuadsPerBatch = 4096;

// One attribute level deeper with the identity as the model matrix.
GMatrixStack* openIdentityLevel(GTraversal& t)
{
    // The level rises even when Push returns null, so each caller pairs this with t.Unwind()
    // whatever the answer is.
    t.level++;
    GMatrixStack* m = GMatrixStack::Push(t, Matrix());
    if (m) {
        m->transformation = Matrix();
        m->Reset();
        m->Set(t);
    }
    return m;
}

// Drawing a particle system inside its own geometry (directly or through a Shape) would never
// end: the inner visit draws nothing.
struct DrawGuard {
    // entered takes the flag's value before the body sets it. Only the outermost guard clears the
    // flag again; if an inner one did, the next nested visit would get through.
    explicit DrawGuard(bool& flag) : flag(flag), entered(!flag) { flag = true; }
    ~DrawGuard()
    {
        if (entered)
            flag = false;
    }
    bool& flag;
    bool entered;
};

}  // namespace

bool SnParticles::getBBox(BBox3<float>& box)
{
    const Point3<float>& size = bboxSize.getValue();
    // Only the x component decides whether a box is declared. The default size of 100 around
    // centre 0 spans -50 to 50 on each axis.
    if (size.x < 0) {
        box = BBox3<float>();
        return false;
    }
    const Point3<float>& c = bboxCenter.getValue();
    box = BBox3<float>(c - size * 0.5f, c + size * 0.5f);
    return true;
}

int SnParticles::Do(GBBoxTraversal& t)
{
    BBox3<float> box;
    if (!getBBox(box)) {
        // Without a declared box the bounds are the cube around the emitter sphere; a radius of 0
        // shrinks it to the point emitterPosition.
        const Point3<float>& p = emitterPosition.getValue();
        const float r = emitterRadius.getValue();
        box = BBox3<float>(p - Point3<float>(r, r, r), p + Point3<float>(r, r, r));
    }
    addLocalBox(t, box);
    return 1;
}

int SnParticles::Do(GRaySelectTraversal&)
{
    return 0;
}

// Culling and deferral both return before FrameStep, so a visit that draws nothing for those
// reasons does not advance the simulation. A deferred node is stepped when the transparent pass
// visits it.
int SnParticles::Do(GglRenderTraversal& t)
{
    DrawGuard guard(drawing);
    if (!guard.entered)
        return GDO_NOTHING;

    if (t.viewCulling && !t.CullCheck(bboxCenter, bboxSize, false))
        return GDO_CULLED;
    // Registers once, on the first visit that is not culled. Without a browser the flag stays
    // false and the next visit tries again.
    if (!registeredForTicks) {
        if (IBrowserContext* browser = t.player ? t.player : getBrowser()) {
            browser->RegisterNode(this);
            registeredForTicks = true;
        }
    }
    // The look has to be applied before the translucency test below, which reads the material and
    // texture flags from the traversal.
    if (!t.appearanceApplied && t.currentAppearance &&
        t.currentAppearance->IsA(SnAppearanceNode::info))
        static_cast<SnAppearanceNode*>(t.currentAppearance)->Apply(t);

    GMatrixStack* element = GMatrixStack::Current(t);
    const Matrix model = element ? element->transformation : Matrix();
    const bool translucent =
        (t.materialFlags & SnMaterial::transparent) || (t.textureFlags & SnMaterial::transparent);
    if (t.transparencyDeferral > 0 && translucent && t.IsA(GSnglRenderTraversal::info)) {
        // The deferred element's box is the single point emitterPosition, not the extent of the
        // particles. The matrix and global alpha are captured now because the element is drawn
        // later, outside this node's place in the walk.
        const Point3<float>& p = emitterPosition.getValue();
        const float alpha = t.renderState ? t.renderState->GetGlobalAlpha() : 1.0f;
        static_cast<GSnglRenderTraversal&>(t).AddTransparentElement(
            new GTransparentElement(t.currentAppearance, this, BBox3<float>(p, p), model, alpha));
        return GDO_DEFERRED;
    }

    // Quads and copies may be seen from either side, so back faces must not be culled.
    t.currentSolid = false;
    t.currentClockwise = false;
    if (t.flag80 && t.renderState)
        t.renderState->SetCulling(false, false);

    const int simulated = FrameStep(t);
    // The list is tested after the step, because the step can emit the first particles or end the
    // last ones.
    if (!liveList)
        return simulated;
    if (geometry.getValue())
        return RenderGeometry(t);

    const GCamera* camera = t.physicalCamera ? t.physicalCamera : t.camera;
    const Matrix view = camera ? camera->viewMatrix : Matrix();
    Matrix orientation;
    // Local records are drawn under the node's own matrix, so facing the viewer means undoing the
    // rotation of both model and view. Without billboard the orientation stays the identity and
    // the quads lie in the node's xy plane.
    if (emitLocal.getValue()) {
        if (billboard.getValue())
            orientation.SetToInverse(model * view);
        return RenderBillboard(t, orientation);
    }
    // These records are already in world space. Only the view needs undoing here, and the identity
    // level opened below keeps the node's matrix from being applied to their positions a second
    // time. Without billboard, model still tilts the quads into the node's plane.
    if (billboard.getValue())
        orientation.SetToInverse(view);
    else
        orientation = model;
    openIdentityLevel(t);
    const int answer = RenderBillboard(t, orientation);
    t.Unwind();
    return answer;
}

int SnParticles::RenderBillboard(GglRenderTraversal& t, const Matrix& orientation)
{
    const float k = orientation.ScaleFactor();
    static const float corners[4][4] = {
        {-1, 1, 0, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}};  // x, y, s, t
    // The corner offsets are the same for the whole system at radius 1, so they are worked out
    // once and each record only scales them. Corners at -1 and 1 make a quad two radii wide.
    Point3<float> offset[4];
    for (int i = 0; i < 4; ++i)
        offset[i] = RotateOnly(orientation, Point3<float>(corners[i][0] * k, corners[i][1] * k, 0));

    int records = 0;
    if (sort.getValue()) {
        GMatrixStack* element = GMatrixStack::Current(t);
        Point3<float> viewer = t.eye;
        // The eye must be in the same space as the record positions. In world mode the current
        // level is the identity, so the local eye is then the world eye.
        if (element)
            viewer = element->GetLocalEye(t);
        records = SortParticles(viewer);
    }
    quadsDrawn = 0;
    GglRenderState* rs = t.renderState;
    // Returns after sorting but before any state is touched, so there is nothing to restore;
    // sortList is filled and quadsDrawn is 0.
    if (!rs || rs->GetDeviceType() != 2)
        return 1;

    // These states are changed for the quads and put back at the end. Depth writing goes off so
    // that blended quads do not hide those drawn after them, and lighting goes off so that the
    // vertex colours show as they are.
    const bool lighting = rs->lighting, depthWrite = rs->depthWrite, blend = rs->blend;
    rs->clippingNeeded = true;
    rs->SetClipping();
    rs->depthWrite = false;
    rs->SetZWrite();
    rs->SetBlendFromMaterial(true);
    rs->lighting = false;
    rs->SetLighting();

    // Quads go out in batches of a bounded size, so the vertex store stays small whatever the
    // number of particles.
    const bool align = directionAlign.getValue();
    const int trails = numTrails.getValue();
    quadVertices.clear();
    int batched = 0;
    // clear keeps the capacity, so later batches and frames reuse the same storage.
    auto flush = [&]() {
        rs->RenderQuadBatch(quadVertices.data(), batched);
        quadVertices.clear();
        batched = 0;
    };
    auto drawRecord = [&](const PARTICLE_LIST& p) {
        Point3<float> rgb;
        float alpha = 1;
        DrawnColor(p, rgb, alpha);
        Point3<float> corner[4];
        // The offsets already carry the common orientation; the record's own rotation towards its
        // velocity is applied on top, then the radius.
        if (align) {
            Matrix q;
            QuaternationToMatrix(p.orientation, q);
            q.kind = MK_ROTATION;
            for (int i = 0; i < 4; ++i)
                corner[i] = RotateOnly(q, offset[i]) * p.radius;
        } else {
            for (int i = 0; i < 4; ++i)
                corner[i] = offset[i] * p.radius;
        }
        const int copies = TrailCopies(p.velocity, trails);
        // The trail covers 0.04 seconds of travel backwards, split evenly. At velocity (0, 10, 0)
        // with 4 copies each step is -0.1 in y, so the copies lie 0, 0.1, 0.2 and 0.3 behind the
        // particle.
        const Point3<float> stepBack = p.velocity * (-0.04f / float(copies));
        Point3<float> at = p.position;
        for (int c = 0; c < copies; ++c) {
            for (int i = 0; i < 4; ++i) {
                const Point3<float> v = at + corner[i];
                // One vertex is nine floats in the order position, texture coordinates, colour,
                // alpha; RenderQuadBatch receives them in this layout.
                const float vertex[9] = {v.x,   v.y,   v.z,   corners[i][2], corners[i][3],
                                         rgb.x, rgb.y, rgb.z, alpha};
                quadVertices.insert(quadVertices.end(), vertex, vertex + 9);
            }
            at += stepBack;
            ++quadsDrawn;
            // The test sits inside the trail loop, so a trail may be split over two batches
            // without the store exceeding its bound.
            if (++batched == kQuadsPerBatch)
                flush();
        }
    };
    if (sort.getValue()) {
        for (int i = 0; i < records; ++i)
            drawRecord(*sortList[size_t(i)]);
    } else {
        for (const PARTICLE_LIST* p = liveList; p; p = p->next)
            drawRecord(*p);
    }
    // Sends the last, partly filled batch.
    flush();

    rs->lighting = lighting;
    rs->SetLighting();
    rs->depthWrite = depthWrite;
    rs->SetZWrite();
    // Blending was switched on above, so it only needs undoing if it was off before.
    if (!blend)
        rs->SetBlendFromMaterial(false);
    // The batch left its last colour current: the next shape loads its material again.
    t.currentMaterial = GglRenderTraversal::NotApplied();
    t.appearanceApplied = false;
    return 1;
}

int SnParticles::RenderGeometry(GglRenderTraversal& t)
{
    quadsDrawn = 0;
    SnNode* shape = geometry.getValue();
    GMatrixStack* current = GMatrixStack::Current(t);
    // Copied before the identity level is pushed, since local copies are placed relative to the
    // node's own matrix.
    const Matrix model = current ? current->transformation : Matrix();
    GMatrixStack* element = openIdentityLevel(t);

    // The tint goes through the material's diffuseColor; the world's own value is put back
    // afterwards, so that drawing never changes what the world holds.
    SnMaterial* material = nullptr;
    // NotApplied is a marker rather than a material to tint, so it is ruled out before IsA is
    // called. The Ref below keeps the material alive until its colour has been put back.
    if (t.currentMaterial != GglRenderTraversal::NotApplied() && t.currentMaterial &&
        t.currentMaterial->IsA(SnMaterial::info))
        material = static_cast<SnMaterial*>(t.currentMaterial);
    Ref<SnMaterial> keepMaterial(material);
    const Point3<float> worldColour =
        material ? material->diffuseColor.getValue() : Point3<float>();
    // Remembered separately because restoring the colour through setValue does not by itself
    // restore the field's default state.
    const bool worldDefault = material && material->diffuseColor.isDefaultValue();

    const bool local = emitLocal.getValue();
    const int trails = numTrails.getValue();
    // The cap is measured again after the first copy, which builds a shell not yet built.
    int64_t triangles = CopiedTriangles(shape);
    // A copy of 12 triangles allows 1000000 / 12 = 83333 copies; one of 3000000 would allow 0 and
    // is raised to 1. CopiedTriangles returns at least 1, so the division is defined.
    int64_t copyCap = std::max<int64_t>(1, kMaxCopiedTriangles / triangles);
    int64_t copiesLeft = copyCap;
    bool capped = false;
    for (const PARTICLE_LIST* p = liveList; p && !capped; p = p->next) {
        Point3<float> rgb;
        float alpha = 1;
        DrawnColor(*p, rgb, alpha);
        const int copies = TrailCopies(p->velocity, trails);
        const Point3<float> stepBack = p->velocity * (-0.04f / float(copies));
        Point3<float> at = p->position;
        for (int c = 0; c < copies; ++c, at += stepBack, --copiesLeft) {
            // Reached only when a further copy is wanted, so a system that uses up the cap exactly
            // is not reported as capped.
            if (copiesLeft == 0) {
                capped = true;
                break;
            }
            Matrix place = Matrix::TranslationMatrix(at);
            // The scale goes on the left so that it acts on the shape before the move: the radius
            // changes the copy's size, not its distance from the origin.
            if (p->radius != 1)
                place.ScaleByLeft(Point3<float>(p->radius, p->radius, p->radius));
            if (element) {
                element->transformation = local ? place * model : place;
                element->Reset();
                element->Set(t);
            }
            // The new colour takes effect only if the material is loaded again, hence the reset of
            // currentMaterial here and of appearanceApplied before Apply below.
            if (material) {
                material->diffuseColor.setValue(rgb);
                t.currentMaterial = GglRenderTraversal::NotApplied();
            }
            if (t.currentAppearance && t.currentAppearance->IsA(SnAppearanceNode::info)) {
                t.appearanceApplied = false;
                static_cast<SnAppearanceNode*>(t.currentAppearance)->Apply(t);
            }
            static_cast<GNode*>(shape)->Do(t);
            // The budget is reset before the loop's decrement, so the first copy counts against
            // the new cap: with a cap of 1 the counter falls to 0 and the second copy is refused.
            if (++quadsDrawn == 1) {
                triangles = CopiedTriangles(shape);
                copyCap = std::max<int64_t>(1, kMaxCopiedTriangles / triangles);
                copiesLeft = copyCap;
            }
        }
    }
    // Resetting currentMaterial makes the next shape load the restored colour instead of keeping
    // the last particle's tint.
    if (material) {
        material->diffuseColor.setValue(worldColour);
        if (worldDefault)
            material->diffuseColor.setDefault(true);
        t.currentMaterial = GglRenderTraversal::NotApplied();
    }
    t.Unwind();
    if (capped) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "copies of a geometry of %lld triangles: at most %lld drawn per frame "
                      "(%lld triangles)",
                      static_cast<long long>(triangles), static_cast<long long>(copyCap),
                      static_cast<long long>(kMaxCopiedTriangles));
        WarnOnce(warnedCopiedTriangles, text);
    }
    return 1;
}

// Looks through a Shape to its geometry node and counts from the shell. A face of n vertices
// counts as n - 2 triangles, so a quad is 2; holes are skipped and degenerate runs count as 1.
// Null, another kind of node or no shell gives 1, which keeps the callers' division valid.
int64_t SnParticles::CopiedTriangles(SnNode* geometry)
{
    SnNode* node = geometry && geometry->IsA(SnShape::info)
        ? static_cast<SnShape*>(geometry)->geometry.getValue()
        : geometry;
    GShell* shell = node && node->IsA(SnGeometryNode::info)
        ? static_cast<SnGeometryNode*>(node)->getShell()
        : nullptr;
    int64_t triangles = 0;
    if (shell)
        shell->Faces().ForEachRun([&triangles](const FaceRun& run) {
            if (!run.IsHole())
                triangles += std::max(1, run.size - 2);
        });
    return std::max<int64_t>(1, triangles);
}

int SnParticles::CompareParticle(PARTICLE_LIST* const* a, PARTICLE_LIST* const* b)
{
    // The larger key sorts first, so the farthest record is drawn first and nearer ones blend over
    // it.
    if ((*a)->sortKey > (*b)->sortKey)
        return -1;
    if ((*a)->sortKey < (*b)->sortKey)
        return 1;
    return 0;
}

int SnParticles::SortParticles(const Point3<float>& viewer)
{
    // Rebuilt from the live list on each call, because records may have been recycled since the
    // last sort. Squared distances order the same as distances and need no root.
    sortList.clear();
    for (PARTICLE_LIST* p = liveList; p; p = p->next) {
        p->sortKey = (p->position - viewer).Length2();
        sortList.push_back(p);
    }
    std::qsort(sortList.data(), sortList.size(), sizeof(PARTICLE_LIST*),
               [](const void* a, const void* b) {
                   // qsort passes the addresses of the array elements, which are themselves record
                   // pointers, hence the pointer to pointer.
                   return CompareParticle(static_cast<PARTICLE_LIST* const*>(a),
                                          static_cast<PARTICLE_LIST* const*>(b));
               });
    return int(sortList.size());
}
