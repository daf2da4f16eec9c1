/*
 * Runs an animated figure whose skeleton deforms a shared skin. On a draw, Do resets the
 * traversal's skinning slots and renderSkin points them at rest copies and zeroed output arrays;
 * the skeleton walk fills the outputs, which are written into the coordinate and normal nodes
 * before the skin shapes are drawn. The rest copies are taken once and kept until skinCoord or
 * skinNormal changes, since the nodes themselves hold deformed values after the first draw. The
 * other walks visit the skeleton and skin in the node's local frame without deforming anything.
 */
#include "nodes/hanim/SnHumanoid.h"

#include <algorithm>
#include <cmath>

#include "base/GReporter.h"
#include "geometry/GRaySelectTraversal.h"
#include "nodes/hanim/HAnimWalk.h"
#include "nodes/hanim/SnJoint.h"
#include "nodes/hanim/SnSegment.h"
#include "nodes/hanim/SnSite.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnBeforeEvents.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnSFNumber.h"
#include "view/SnViewpointNode.h"

SN_NODE_IMPLEMENT(SnHumanoid, SnTransform)

SnHumanoid::SnHumanoid()
{
    version.setValue(GString("2.0"));
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("set_fraction", SN_FIELD_HANDLER(SnHumanoid::set_fraction), SnSFFloat::info,
              SnSFFloatClass);
    r.eventIn("set_joints", SN_FIELD_HANDLER(SnHumanoid::set_joints), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("set_skeleton", SN_FIELD_HANDLER(SnHumanoid::set_skeleton), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("set_skinCoord", SN_FIELD_HANDLER(SnHumanoid::set_skinCoord), SnSFNode::info,
              SnSFNodeClass);
    r.field("bboxCenter", bboxCenter, SnFieldKindField);
    r.field("bboxSize", bboxSize, SnFieldKindField);
    r.field("center", center, SnFieldKindExposedField);
    // The inherited children list serves as the skeleton, so base class code that walks children
    // walks the joints.
    r.field("skeleton", children, SnFieldKindExposedField);
    r.field("info", infoText, SnFieldKindExposedField);
    r.field("joints", joints, SnFieldKindExposedField);
    r.field("name", name, SnFieldKindExposedField);
    r.field("rotation", rotation, SnFieldKindExposedField);
    r.field("scale", scale, SnFieldKindExposedField);
    r.field("scaleOrientation", scaleOrientation, SnFieldKindExposedField);
    r.field("segments", segments, SnFieldKindExposedField);
    r.field("sites", sites, SnFieldKindExposedField);
    r.field("skin", skin, SnFieldKindExposedField);
    r.field("skinCoord", skinCoord, SnFieldKindExposedField);
    r.eventIn("set_skinNormal", SN_FIELD_HANDLER(SnHumanoid::set_skinNormal), SnSFNode::info,
              SnSFNodeClass);
    r.field("skinNormal", skinNormal, SnFieldKindExposedField);
    r.field("translation", translation, SnFieldKindExposedField);
    r.field("version", version, SnFieldKindExposedField);
    r.field("viewpoints", viewpoints, SnFieldKindExposedField);
    addMetadataField(r);
    setStandardNode(false);
}

namespace {

// Appends node to list and notifies, as a child read from a file.
int appendTo(SnMFNode& list, SnNode* node)
{
    list.append(node);
    list.OnChanged();
    return 1;
}

}  // namespace

// Sorts a child into the field that fits its type. The broad SnChildNode test stands last, so that
// segments, joints, viewpoints and the like are taken by their own lists and only the remaining
// child nodes become skin. A null or unfit node answers 0 and is not taken.
int SnHumanoid::addChild(SnNode* child)
{
    if (!child)
        return 0;
    if (child->IsA(SnSegment::info))
        return appendTo(segments, child);
    if (child->IsA(SnSite::info))
        return appendTo(sites, child);
    if (child->IsA(SnJoint::info))
        return appendTo(children, child);
    if (child->IsA(SnViewpointNode::info))
        return appendTo(viewpoints, child);
    if (child->IsA(SnCoordinate::info)) {
        skinCoord.set(child, true);
        return 1;
    }
    if (child->IsA(SnNormal::info)) {
        skinNormal.set(child, true);
        return 1;
    }
    if (SnNodeMetadata::addChild(child))
        return 1;
    if (child->IsA(SnChildNode::info))
        return appendTo(skin, child);
    return 0;
}

int SnHumanoid::OnFieldChanged(SnField* field)
{
    if (field == &skinCoord) {
        // An empty rest copy is the sign for renderSkin to capture a new one; keeping the old copy
        // would deform the new node with the former node's points. The weights are checked again
        // too, as the point count may differ.
        restCoords.clear();
        checkRestPose = true;
        setRedrawBBox();
    } else if (field == &skinNormal) {
        restNormals.clear();
        setRedrawBBox();
    }
    return SnGroup::OnFieldChanged(field);
}

void SnHumanoid::set_fraction(SnField*) { }

void SnHumanoid::takeList(SnMFNode& target, SnField* value)
{
    // With no value, or when the list itself is the value, there is nothing to copy: the list is
    // only marked as set and its change announced, which avoids assigning it to itself.
    if (!value || value == &target) {
        target.setDefault(false);
        target.OnChanged();
        return;
    }
    target = *value;  // references the new nodes, releases the old ones and notifies
}

void SnHumanoid::set_joints(SnField* value)
{
    takeList(joints, value);
}

void SnHumanoid::set_skeleton(SnField* value)
{
    takeList(children, value);
}

void SnHumanoid::set_skinCoord(SnField* value)
{
    auto* node = dynamic_cast<SnSFNode*>(value);
    // A value that is not a single-node field clears skinCoord, after which only the skeleton is
    // drawn.
    skinCoord.set(node ? node->getValue() : nullptr, true);
    restCoords.clear();
    checkRestPose = true;
}

void SnHumanoid::set_skinNormal(SnField* value)
{
    auto* node = dynamic_cast<SnSFNode*>(value);
    skinNormal.set(node ? node->getValue() : nullptr, true);
    restNormals.clear();
}

int SnHumanoid::Do(GTraversal& t)
{
    return HAnimWalk::Traverse(*this, t, {&children, &skin, &viewpoints});
}

int SnHumanoid::Do(GPathTraversal& t)
{
    t.level++;
    // The element lives on the stack and is linked in for the length of this call, so currentPath
    // must go back to here.next before returning or it would point at a dead element.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    Matrix local;
    getMatrix(local);
    GMatrixStack::Push(t, local);
    const int result = HAnimWalk::TraversePath(*this, t, here, {&children, &skin, &viewpoints});
    t.currentPath = here.next;
    t.Unwind();
    return result;
}

int SnHumanoid::Do(GRaySelectTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    Matrix local;
    getMatrix(local);
    t.level++;
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    GMatrixStack::Push(t, local);
    int result = GDO_CULLED;
    // Tested after the push, because the declared box is given in the node's local frame. When it
    // fails, neither skeleton nor skin is walked and GDO_CULLED is answered.
    if (!(status & hasDeclaredBox) || t.CullCheck(bboxCenter, bboxSize)) {
        if (t.mode == GRaySelectTraversal::PICK_SENSORS)
            ApplyGeometrySensors(t);
        // The cast picks the path overload of TraverseChildren, which covers the skeleton only;
        // the skin is walked by hand below, recorded under its own field, and its answers are
        // dropped.
        result = TraverseChildren(static_cast<GPathTraversal&>(t));
        here.field = &skin;
        for (int i = 0; i < skin.getNum(); i++) {
            here.index = i;
            if (SnNode* node = skin.get1(i))
                node->Traverse(t);
        }
    }
    t.currentPath = here.next;
    t.Unwind();
    return result;
}

int SnHumanoid::Do(GBBoxTraversal& t)
{
    Matrix local;
    getMatrix(local);
    t.level++;
    GBBoxStack* pushed = pushBox(t);
    GMatrixStack::Push(t, local);
    int result = 0;
    // A negative x size, such as the usual default -1 -1 -1, means that no box was declared. The
    // contents are then measured, as they also are when the walk refuses declared boxes.
    if (bboxSize.getValue().x < 0 || !t.useDeclaredBoxes) {
        for (int i = 0; i < children.getNum(); i++)
            if (SnNode* node = children.get1(i))
                result = node->Traverse(t);
        for (int i = 0; i < skin.getNum(); i++)
            if (SnNode* node = skin.get1(i))
                node->Traverse(t);
    } else {
        addDeclaredBox(t);
    }
    handUpBox(t, pushed, local, false);
    return result;
}

int SnHumanoid::renderSkeleton(GglRenderTraversal& t)
{
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* node = children.get1(i))
            result = node->Traverse(t);
    return result;
}

namespace {

// Sizes out to the rest pose and zeroes it; reused from frame to frame.
void zeroed(std::vector<Point3<float>>& out, size_t n)
{
    out.assign(n, Point3<float>(0, 0, 0));
}

// Replaces the field's values with the deformed ones, so that skin shapes sharing this node draw
// the deformed figure.
void writeBack(SnMFVec3f& field, const std::vector<Point3<float>>& values)
{
    // Written while the frame draws: whatever reads the world beside the draw stops first.
    SnBeforeEvents::Run();
    // The field is sized to the rest pose before copying, as copy does no bounds check of its own.
    field.makeRoom(int(values.size()), false);
    std::copy(values.begin(), values.end(), field.editValues().getData());
    field.setDefault(false);
    field.OnChanged();
}

}  // namespace

// Deforms the skin for one frame and draws it. The order is fixed: capture the rest pose, set the
// slots, walk the skeleton, write the results back, draw the skin. Drawing the skin any earlier
// would show the previous frame's pose.
int SnHumanoid::renderSkin(GglRenderTraversal& t, SnCoordinate& coordinate)
{
    SnMFVec3f& points = coordinate.point;
    // Taken only while the copy is empty. Capturing again on each frame would start from points
    // that writeBack has already deformed, and the deformation would pile up.
    if (restCoords.empty() && points.getNum() > 0) {
        restCoords.assign(points.getValues(), points.getValues() + points.getNum());
        checkRestPose = true;
    }
    GSkinningSlots& slots = t.skinning;
    // The output starts from zero and not from the rest pose, because the joints' weighted shares
    // are summed into it.
    zeroed(deformedCoords, restCoords.size());
    slots.restCoords = restCoords.data();
    slots.restCoordCount = int(restCoords.size());
    slots.deformedCoords = &deformedCoords;
    // With no normal node, or one of another type, the normal slots stay at their defaults and
    // only the points are deformed.
    SnNode* normalNode = skinNormal.getValue() ? skinNormal.getValue()->Eval(t) : nullptr;
    SnNormal* normal = normalNode && normalNode->IsA(SnNormal::info)
        ? static_cast<SnNormal*>(normalNode)
        : nullptr;
    if (normal) {
        const SnMFVec3f& vectors = normal->vector;
        if (restNormals.empty() && vectors.getNum() > 0)
            restNormals.assign(vectors.getValues(), vectors.getValues() + vectors.getNum());
        zeroed(deformedNormals, restNormals.size());
        slots.restNormals = restNormals.data();
        slots.restNormalCount = int(restNormals.size());
        slots.deformedNormals = &deformedNormals;
    }
    int skipped = 0;
    slots.skippedIndexes = &skipped;
    std::vector<float> weightSums;
    // The weight check runs once for each captured rest pose, not on every frame; with no points
    // it stays pending.
    const bool check = checkRestPose && !restCoords.empty();
    if (check) {
        weightSums.assign(restCoords.size(), 0.0f);
        slots.weightSums = &weightSums;
    }
    renderSkeleton(t);
    // Both slots point at locals of this function, so they are cleared as soon as the skeleton
    // walk is over, before the skin is traversed.
    slots.weightSums = nullptr;
    slots.skippedIndexes = nullptr;
    if (check) {
        checkRestPose = false;
        int unbalanced = 0;
        for (float sum : weightSums)
            if (sum != 0 && std::fabs(sum - 1.0f) > 1e-3f)
                unbalanced++;
        if (skipped || unbalanced)
            reportSkinProblems(t, skipped, unbalanced);
    }
    writeBack(points, deformedCoords);
    if (normal)
        writeBack(normal->vector, deformedNormals);
    // From here on the answer is that of the last skin node; the skeleton's answer is not used.
    int result = 0;
    for (int i = 0; i < skin.getNum(); i++)
        if (SnNode* node = skin.get1(i))
            result = node->Traverse(t);
    return result;
}

void SnHumanoid::reportSkinProblems(GTraversal& t, int skipped, int unbalanced)
{
    GReporter* reporter = t.getReporter();
    if (!reporter)
        return;
    // The node's own name comes first, then the name field; if both are missing the message
    // carries an empty label.
    const char* label = getName().getString();
    if (!label || !*label)
        label = name.getValue().getString();
    if (skipped)
        reporter->Warning("Humanoid %s: %d skinCoordIndex entries outside the %d skin points "
                          "skipped\n",
                          label ? label : "", skipped, int(restCoords.size()));
    if (unbalanced)
        reporter->Warning("Humanoid %s: the joint weights of %d skin points do not sum to one; "
                          "used as given\n",
                          label ? label : "", unbalanced);
}

int SnHumanoid::Do(GglRenderTraversal& t)
{
    Matrix local;
    getMatrix(local);
    if (!(status & statusComputed))
        computeStatusFlags(t);
    const bool viewCulling = t.viewCulling;
    t.level++;
    GMatrixStack::Push(t, local);
    int result = GDO_CULLED;
    // The box is tested only if one is declared and view culling is still on; otherwise the figure
    // is drawn without a test.
    if (!(status & hasDeclaredBox) || !t.viewCulling || t.CullCheck(bboxCenter, bboxSize, false)) {
        // Fresh slots keep a humanoid nested in another one's skeleton or skin from adding to the
        // outer figure's arrays; the outer slots come back after the walk.
        const GSkinningSlots saved = t.skinning;
        t.skinning = GSkinningSlots();
        const Matrix identity;
        // Joint matrices start from identity, so the skin is deformed in the humanoid's own frame
        // and the pushed local matrix places it once. The slot holds a pointer to this local, so
        // the saved slots must be restored before the block ends.
        t.skinning.jointMatrix = &identity;
        // Without a usable coordinate node there is nothing to deform, so the skeleton alone is
        // drawn and the skin list is not visited.
        SnNode* node = skinCoord.getValue() ? skinCoord.getValue()->Eval(t) : nullptr;
        if (node && node->IsA(SnCoordinate::info))
            result = renderSkin(t, *static_cast<SnCoordinate*>(node));
        else
            result = renderSkeleton(t);
        t.skinning = saved;
    }
    t.Unwind();
    // Put back so that a change of the flag inside this subtree does not reach the siblings drawn
    // next.
    t.viewCulling = viewCulling;
    return result;
}
