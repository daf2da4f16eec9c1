/*
 * Casts one ray through a node or the player's world and copies the resulting hit into the fields
 * of this record. Both triggers follow the same order: Prepare sets the mode and cameras, the ray
 * is set, InitializeAttributes runs, the walk is made, and Fill reads the hit. The list fields go
 * through static helpers that fill them silently and notify once, so a receiver does not see a
 * half-written list.
 */
#include "input/SnRayHitInfo.h"

#include <algorithm>

#include "geometry/GRaySelectTraversal.h"
#include "input/IEventDispatchContext.h"
#include "render/D3DCompat.h"
#include "render/GCamera.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnRayHitInfo, SnNodeMetadata)

namespace {

constexpr int kExactFaces = 2;

}  // namespace

SnRayHitInfo::SnRayHitInfo()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("hitPath", hitPath, SnFieldKindExposedField);
    r.field("hitNormal", hitNormal, SnFieldKindExposedField);
    r.field("hitPoint", hitPoint, SnFieldKindExposedField);
    r.field("hitPointGDC", hitPointGDC, SnFieldKindExposedField);
    r.field("hitColor", hitColor, SnFieldKindExposedField);
    r.field("hitTexCoord", hitTexCoord, SnFieldKindExposedField);
    r.field("hitMultiTexCoord", hitMultiTexCoord, SnFieldKindExposedField);
    r.field("hitNormalLocal", hitNormalLocal, SnFieldKindExposedField);
    r.field("hitPointLocal", hitPointLocal, SnFieldKindExposedField);
    r.field("hitFaceNormalLocal", hitFaceNormalLocal, SnFieldKindExposedField);
    r.field("hitMatrix", hitMatrix, SnFieldKindExposedField);
    r.field("hitInfo", hitInfo, SnFieldKindExposedField);
    r.field("metadata", metadata, SnFieldKindExposedField);
}

// The caller must pass a player that is not null, as both triggers check before calling. The ray
// is not set here.
void SnRayHitInfo::Prepare(GRaySelectTraversal& t, IEventDispatchContext* player)
{
    t.mode = GRaySelectTraversal::PICK_RAY;
    t.precision = kExactFaces;
    t.hitDetails = t.recordPath = true;
    // Without a pointer camera neither camera is set and lastHitWins keeps the traversal's own
    // value.
    if (GCamera* camera = player->GetPointerCamera()) {
        // The global camera, when there is one, takes the place of the pointer camera for the
        // walk; the physical camera is the pointer camera in both cases.
        t.SetCamera(player->GlobalCamera() ? player->GlobalCamera() : camera);
        t.SetPhysicalCamera(camera, GDB_BACK);
        t.lastHitWins = camera->orthographic;
    }
}

int SnRayHitInfo::OnTrigger(IEventDispatchContext* player, const Point3<float>& start,
                            const Point3<float>& end, SnNode* node)
{
    if (!player)
        return 0;
    GRaySelectTraversal t;
    Prepare(t, player);
    t.ray.Set(start, end);
    t.InitializeAttributes();
    // A null node means the whole world of the player rather than an empty search.
    if (node)
        node->Traverse(t);
    else
        player->Traverse(t);
    return Fill(t);
}

int SnRayHitInfo::OnTrigger2D(IEventDispatchContext* player, float x, float y, bool withoutAvatar)
{
    if (!player)
        return 0;
    GRaySelectTraversal t;
    Prepare(t, player);
    // Writes the ray straight into the traversal, so it has to come before the walk; the window
    // point goes in with z = 0.
    player->ComputeWorldRay(Point3<float>(x, y, 0), t.ray);
    t.InitializeAttributes();
    if (withoutAvatar)
        player->TraverseWithoutAvatar(t);
    else
        player->Traverse(t);
    return Fill(t);
}

int SnRayHitInfo::Fill(GRaySelectTraversal& t)
{
    const GHitInfo* hit = t.GetHit();
    // On a miss the fields keep the values of the previous hit, so callers must look at the result
    // before reading them.
    if (!hit)
        return 0;
    hitNormal.setValue(hit->normal);
    hitColor.setValue(Point3<float>(hit->color[0], hit->color[1], hit->color[2]));
    // Only the first two components of set 0 fit here; hitMultiTexCoord takes the sets whole.
    hitTexCoord.setValue(Point2d<float>(hit->texCoord[0].x, hit->texCoord[0].y));
    SendTexCoordSets(hitMultiTexCoord, *hit);
    hitPoint.setValue(hit->worldPoint);
    hitPointLocal.setValue(hit->localPoint);
    hitNormalLocal.setValue(hit->normal);
    hitFaceNormalLocal.setValue(hit->faceNormal);
    hitMatrix.setValue(hit->matrix);
    SendHitNumbers(hitInfo, *hit);
    FillPath(hitPath, *hit);
    return 1;
}

void SnRayHitInfo::SendHitNumbers(SnMFInt32& field, const GHitInfo& hit)
{
    {
        // Each element's assignment alone would send the list, the first ones half filled.
        SnSilentAssignment quiet(field);
        // Slot 0 is the face and slots 1 to 3 its vertex indices: face 7 with vertices 20, 21, 22
        // gives 7 20 21 22.
        field.makeRoom(4, true);
        field.set1(0, hit.faceIndex);
        for (int i = 0; i < 3; i++)
            field.set1(i + 1, hit.vertexIndex[i]);
        field.setDefault(false);
    }
    // Called after the block has ended the silent assignment, so this one notification carries the
    // finished list.
    field.OnChanged();
}

void SnRayHitInfo::SendTexCoordSets(SnMFVec3f& field, const GHitInfo& hit)
{
    {
        // Each element's assignment alone would send the list, the first ones half filled.
        SnSilentAssignment quiet(field);
        // A count above kMaxTexCoordSets is cut to that limit, which bounds the reads from
        // hit.texCoord.
        const int sets = std::min(hit.texCoordCount, int(GHitInfo::kMaxTexCoordSets));
        field.makeRoom(sets, true);
        for (int i = 0; i < sets; i++)
            field.set1(i, hit.texCoord[i]);
        field.setDefault(false);
    }
    field.OnChanged();
}

void SnRayHitInfo::FillPath(SnMFNode& path, const GHitInfo& hit)
{
    {
        // Filled whole before it is sent, as the hit numbers are.
        SnSilentAssignment quiet(path);
        const int length = hit.path.getLength();
        // The old path is dropped first, since append would otherwise add the new nodes behind it.
        path.deleteAll();
        for (int i = 0; i < length; i++) {
            const SnPathElement* e = hit.path[i];
            // A null entry is appended rather than skipped, so positions in the field match those
            // in the hit's path.
            path.append(e ? e->node.get() : nullptr);
        }
        path.setDefault(false);
    }
    path.OnChanged();
}
