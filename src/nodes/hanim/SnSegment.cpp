/*
 * Gathers the geometry and mass data of one body part and guides the generic and path walks
 * through it. Added nodes are sorted by type into displacers, coord or children, and only children
 * is handed to the HAnimWalk helpers. No matrix is pushed here, so the parts are placed by the
 * joints above them.
 */
#include "nodes/hanim/SnSegment.h"

#include "nodes/hanim/HAnimWalk.h"
#include "nodes/hanim/SnDisplacer.h"
#include "nodes/hanim/SnJoint.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnSegment, SnGroup)

SnSegment::SnSegment()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("bboxCenter", bboxCenter, SnFieldKindField);
    r.field("bboxSize", bboxSize, SnFieldKindField);
    r.field("centerOfMass", centerOfMass, SnFieldKindExposedField);
    r.field("children", children, SnFieldKindExposedField);
    r.field("coord", coord, SnFieldKindExposedField);
    r.field("displacers", displacers, SnFieldKindExposedField);
    r.field("mass", mass, SnFieldKindExposedField);
    r.field("momentsOfInertia", momentsOfInertia, SnFieldKindExposedField);
    r.field("name", name, SnFieldKindExposedField);
    registerChildEvents(r);
    addMetadataField(r);
    setStandardNode(false);
}

int SnSegment::addChild(SnNode* child)
{
    if (!child)
        return 0;
    if (child->IsA(SnDisplacer::info)) {
        displacers.append(child);
        displacers.OnChanged();
        return 1;
    }
    // The field holds a single node, so a second Coordinate takes the place of the first.
    if (child->IsA(SnCoordinate::info)) {
        coord.set(child, true);
        return 1;
    }
    if (SnNodeMetadata::addChild(child))
        return 1;
    // This broad test comes last, so that Displacer, Coordinate and metadata nodes reach their own
    // fields first.
    if (child->IsA(SnSegment::info) || child->IsA(SnJoint::info) || child->IsA(SnChildNode::info)) {
        children.append(child);
        children.OnChanged();
        return 1;
    }
    return 0;
}

int SnSegment::Do(GTraversal& t)
{
    return HAnimWalk::Traverse(*this, t, {&children});
}

// Opens a level and links this node into the current path for the duration of the walk. The
// element is a local variable, so the path is set back to here.next before the level is unwound
// and the call returns.
int SnSegment::Do(GPathTraversal& t)
{
    t.level++;
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int result = HAnimWalk::TraversePath(*this, t, here, {&children});
    t.currentPath = here.next;
    t.Unwind();
    return result;
}
