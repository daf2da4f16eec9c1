/*
 * Ties one skeleton joint into the tree walks and into the skinning of its humanoid. While
 * drawing, Do extends the joint matrix chain held in the traversal's GSkinningSlots, lets
 * addSkinShare add this joint's part to the deformed arrays, and then visits the children, which
 * find the extended chain in the same slot. Those arrays are only added to here, so they must be
 * prepared before the skeleton is walked and hold the full result only after it. The path and pick
 * walks follow the tree without touching the skin.
 */
#include "nodes/hanim/SnJoint.h"

#include <vector>

#include "nodes/hanim/HAnimWalk.h"
#include "nodes/hanim/SnDisplacer.h"
#include "nodes/hanim/SnSegment.h"
#include "nodes/hanim/SnSite.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnJoint, SnTransform)

SnJoint::SnJoint()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("center", center, SnFieldKindExposedField);
    r.field("children", children, SnFieldKindExposedField);
    r.field("llimit", llimit, SnFieldKindExposedField);
    r.field("limitOrientation", limitOrientation, SnFieldKindExposedField);
    r.field("name", name, SnFieldKindExposedField);
    r.field("rotation", rotation, SnFieldKindExposedField);
    r.field("scale", scale, SnFieldKindExposedField);
    r.field("scaleOrientation", scaleOrientation, SnFieldKindExposedField);
    r.field("skinCoordIndex", skinCoordIndex, SnFieldKindExposedField);
    r.field("skinCoordWeight", skinCoordWeight, SnFieldKindExposedField);
    r.field("stiffness", stiffness, SnFieldKindExposedField);
    r.field("translation", translation, SnFieldKindExposedField);
    r.field("ulimit", ulimit, SnFieldKindExposedField);
    registerChildEvents(r);
    r.field("displacers", displacers, SnFieldKindExposedField, SnFieldEntry::x3dOnly);
    addMetadataField(r);
    setStandardNode(false);
}

// Metadata is offered to SnNodeMetadata only after the skeleton types and Displacer are ruled out,
// and whatever it declines still lands in children. Only a null child is therefore answered with
// 0.
int SnJoint::addChild(SnNode* child)
{
    if (!child)
        return 0;
    if (child->IsA(SnJoint::info) || child->IsA(SnSegment::info) || child->IsA(SnSite::info)) {
        children.append(child);
        children.OnChanged();
        return 1;
    }
    if (child->IsA(SnDisplacer::info)) {
        displacers.append(child);
        displacers.OnChanged();
        return 1;
    }
    if (SnNodeMetadata::addChild(child))
        return 1;
    children.append(child);
    children.OnChanged();
    return 1;
}

int SnJoint::Do(GTraversal& t)
{
    return HAnimWalk::Traverse(*this, t, {&children});
}

// When the walk visits the lists itself, the Transform's version does the work. Otherwise this
// joint puts itself on the current path and pushes its matrix at a new level, so that nodes in its
// other node fields are also reached below it.
int SnJoint::Do(GPathTraversal& t)
{
    if (HAnimWalk::VisitsLists(t))
        return SnTransform::Do(t);
    t.level++;
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    Matrix local;
    getMatrix(local);
    GMatrixStack::Push(t, local);
    const int result = TraverseAllNodeFields(t);
    // The path element lives on this call's stack, so the path must go back to the previous
    // element before returning.
    t.currentPath = here.next;
    t.Unwind();
    return result;
}

int SnJoint::Do(GRaySelectTraversal& t)
{
    return children.getNum() > 0 ? SnTransform::Do(t) : 0;
}

// Adds to the output and never assigns, because several joints may list the same point: with
// weights 0.25 and 0.75, each adds its part and the point ends at the blend of both. An index
// listed twice in one joint counts twice.
void SnJoint::addSkinShare(GSkinningSlots& slots, const Matrix& j)
{
    const int n = skinCoordIndex.getNum();
    const int r = slots.restCoordCount;
    if (n <= 0 || !slots.restCoords || !slots.deformedCoords)
        return;
    const Point3<float>* source = slots.restCoords;
    std::vector<Point3<float>> displaced;
    for (int d = 0; d < displacers.getNum(); d++) {
        auto* displacer = dynamic_cast<SnDisplacer*>(displacers.get1(d));
        const float w = displacer ? displacer->weight.getValue() : 0.0f;
        if (w == 0)
            continue;
        // The rest pose is shared with the other joints, so displacements go into a private copy,
        // made only once a displacer with a non-zero weight turns up.
        if (displaced.empty())
            displaced.assign(slots.restCoords, slots.restCoords + r);
        const int m = std::min(displacer->coordIndex.getNum(), displacer->displacements.getNum());
        for (int i = 0; i < m; i++) {
            const int k = displacer->coordIndex[i];
            // Displacers move the point before the joint matrix does: weight 0.5 and displacement
            // (0, 2, 0) raise it by 1 in the rest pose's space. Indexes outside the rest pose are
            // passed over.
            if (k >= 0 && k < r)
                displaced[size_t(k)] += displacer->displacements[i] * w;
        }
    }
    if (!displaced.empty())
        source = displaced.data();
    const int weights = skinCoordWeight.getNum();
    std::vector<Point3<float>>& out = *slots.deformedCoords;
    int skipped = 0;
    for (int i = 0; i < n; i++) {
        const int k = skinCoordIndex[i];
        if (k < 0 || k >= r) {
            skipped++;
            continue;
        }
        // Indexes beyond the end of the weight list count with full weight 1.
        const float weight = i < weights ? skinCoordWeight[i] : 1.0f;
        out[size_t(k)] += (j * source[k]) * weight;
        if (slots.weightSums)
            (*slots.weightSums)[size_t(k)] += weight;
    }
    if (skipped && slots.skippedIndexes)
        *slots.skippedIndexes += skipped;
    // Normals are optional and have their own count, so the indexes are checked again against that
    // count. Entries out of range here are not added to skippedIndexes, and displacers do not
    // alter normals.
    if (!slots.restNormals || !slots.deformedNormals)
        return;
    const int m = slots.restNormalCount;
    std::vector<Point3<float>>& normals = *slots.deformedNormals;
    for (int i = 0; i < n; i++) {
        const int k = skinCoordIndex[i];
        if (k < 0 || k >= m)
            continue;
        const float weight = i < weights ? skinCoordWeight[i] : 1.0f;
        normals[size_t(k)] += RotateOnly(j, slots.restNormals[k]) * weight;
    }
}

int SnJoint::Do(GglRenderTraversal& t)
{
    Matrix local;
    getMatrix(local);
    const bool hasChildren = children.getNum() > 0;
    // A joint without children needs no matrix level, yet it still contributes to the skin below.
    if (hasChildren) {
        t.level++;
        GMatrixStack::Push(t, local);
    }
    GSkinningSlots& slots = t.skinning;
    const Matrix* outer = slots.jointMatrix;
    Matrix j;
    // A null joint matrix means that no skin is being deformed, and the joint then draws as a
    // plain transformation.
    if (outer) {
        j = local * *outer;
        slots.jointMatrix = &j;
        addSkinShare(slots, j);
    }
    int result = 0;
    if (hasChildren) {
        for (int i = 0; i < children.getNum(); i++)
            if (SnNode* child = children.get1(i))
                result = child->Traverse(t);
        t.Unwind();
    }
    // The slot points at the local variable j, so it must be reset before returning; this also
    // gives the next sibling its parent's matrix instead of this joint's.
    if (outer)
        slots.jointMatrix = outer;
    return result;
}
