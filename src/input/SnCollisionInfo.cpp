/*
 * Tests one geometry node's shell against a subtree or the whole world and publishes the hit in
 * the node's fields. The trigger sets up a volume-collision traversal, brings the shell's
 * collision model up to date, and hands the walk the shell, its placement and a bounding box. The
 * hit the walk leaves in the traversal is then copied out.
 */
#include "input/SnCollisionInfo.h"

#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "geometry/rapidCollide.h"
#include "input/IEventDispatchContext.h"
#include "input/SnRayHitInfo.h"
#include "nodes/shape/SnGeometryNode.h"
#include "render/GMatrixStack.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCollisionInfo, SnNodeMetadata)

namespace {

// The shell brought up to date with a current collision model.
void readyForCollision(GShell& shell)
{
    shell.Update();
    // Checked after Update, so an ActionRapid flag raised there also forces a new model.
    if (!shell.rapidModel || (shell.action_flags & GShell::ActionRapid))
        shell.ComputeRapidModel();
}

// The box of `box` placed by m: the bounds of its eight placed corners.
BBox3<float> placedBox(const BBox3<float>& box, const Matrix& m)
{
    BBox3<float> out;
    // Bits 0, 1 and 2 of i pick max over min for x, y and z: i = 5 gives max.x, min.y, max.z.
    // Under rotation any corner can become an extreme, so all eight are placed.
    for (int i = 0; i < 8; i++) {
        const Point3<float> corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                                   i & 4 ? box.max.z : box.min.z);
        out.Extend(m * corner);
    }
    return out;
}

}  // namespace

SnCollisionInfo::SnCollisionInfo()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("hitPath", hitPath, SnFieldKindExposedField);
    r.field("hitNormal", hitNormal, SnFieldKindExposedField);
    r.field("hitPoint", hitPoint, SnFieldKindExposedField);
    r.field("hitTexCoord", hitTexCoord, SnFieldKindExposedField);
    r.field("hitNormalLocal", hitNormalLocal, SnFieldKindExposedField);
    r.field("hitPointLocal", hitPointLocal, SnFieldKindExposedField);
    r.field("hitMatrix", hitMatrix, SnFieldKindExposedField);
    r.field("hitInfo", hitInfo, SnFieldKindExposedField);
    r.field("metadata", metadata, SnFieldKindExposedField);
}

int SnCollisionInfo::OnTrigger(IEventDispatchContext* player, SnNode* a, const Matrix* matrixA,
                               SnNode* b, const Matrix* matrixB, int)
{
    // The type check is what makes the later static_cast of a valid; b may be null.
    if (!player || !a || !a->IsA(SnGeometryNode::info))
        return 0;
    GRaySelectTraversal t;
    SnRayHitInfo::Prepare(t, player);
    t.mode = GRaySelectTraversal::COLLIDE_VOLUME;
    rapidCollide collider;
    collider.mode = rapidCollide::FirstPair;
    t.collider = &collider;
    if (matrixA)
        t.avatarMatrix = *matrixA;
    t.InitializeAttributes();
    // The player's default nodes, as its own walk installs them.
    t.player = player;
    for (int slot = 0; slot < IEventDispatchContext::kDefaultNodeSlots; ++slot)
        t.playerNodes[slot] = player->DefaultNode(slot);

    auto* geometry = static_cast<SnGeometryNode*>(a);
    if (!geometry->getShell())
        geometry->BuildShell(t);
    // The counted reference keeps the shell alive through the walk, even if the geometry node
    // replaces its own.
    Ref<GShell> shell(geometry->getShell());
    if (!shell)
        return 0;
    readyForCollision(*shell);
    // Placements the trees cannot take (negative or non-uniform scale) are handled by the shell
    // visitor, which moves a copy of the collider into the other shell's frame.
    t.avatarShell = shell.get();

    const BBox3<float>* own = shell->GetBBox();
    if (!own)
        return 0;
    // The result is axis-aligned and can exceed the shell: a unit cube turned 45 degrees about y
    // gets a box about 1.41 wide in x and z. A null matrixA counts as identity.
    const BBox3<float> volume = matrixA ? placedBox(*own, *matrixA) : *own;
    t.collisionVolume = &volume;
    if (matrixB)
        GMatrixStack::Push(t, *matrixB);
    if (b)
        b->Traverse(t);
    else
        player->Traverse(t);

    const GHitInfo* hit = t.GetHit();
    // A miss leaves the fields holding the previous hit, so callers must go by the return value.
    if (!hit)
        return 0;
    hitNormal.setValue(hit->normal);
    hitTexCoord.setValue(Point2d<float>(hit->texCoord[0].x, hit->texCoord[0].y));
    hitPoint.setValue(hit->worldPoint);
    hitPointLocal.setValue(hit->localPoint);
    hitNormalLocal.setValue(hit->normal);
    hitMatrix.setValue(hit->matrix);
    SnRayHitInfo::SendHitNumbers(hitInfo, *hit);
    SnRayHitInfo::FillPath(hitPath, *hit);
    return 1;
}
