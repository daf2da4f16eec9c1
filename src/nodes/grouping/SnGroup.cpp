/*
 * Holds the walks a plain group needs and the helpers that derived groups build on. Generic and
 * path walks visit the children in order; box walks gather them in a stack element that is handed
 * up to the enclosing one; drawing culls by the declared box and then gives lights and clip planes
 * precedence. Status bits computed from the children select the drawing route and are computed
 * again after the list changes. Helpers that raise the level also unwind it, except
 * renderChildren, whose caller must do both.
 */
#include "nodes/grouping/SnGroup.h"

#include "nodes/grouping/SnAnchor.h"
#include "nodes/grouping/SnTransform.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnSFBool.h"

SN_NODE_IMPLEMENT(SnGroup, SnGroupingNode)

SnGroup::SnGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // Every field is the grouping node's, adopted by its construction: only a construction that
    // declares names them again, for this class's table.
    if (r.declares()) {
        registerChildEvents(r);
        registerChildrenField(r);
        registerBBoxFields(r);
        addMetadataField(r);
    }
    setStandardNode(true);
}

int SnGroup::Do(GTraversal& t)
{
    return TraverseChildren(t);
}

int SnGroup::Do(GPathTraversal& t)
{
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int result = TraverseChildren(t);
    t.currentPath = here.next;
    return result;
}

// Null entries are skipped and the last visited child's answer is returned, 0 when there was none.
int SnGroup::TraverseChildren(GTraversal& t)
{
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    return result;
}

int SnGroup::TraverseChildren(GPathTraversal& t)
{
    // The caller's path element is updated in place before each visit, so a path read below names
    // the field and index that led there. The index counts null entries too, and therefore matches
    // the position in children.
    GPathElement* here = t.currentPath;
    if (here)
        here->field = &children;
    int result = 0;
    for (int i = 0; i < children.getNum(); i++) {
        if (here)
            here->index = i;
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    }
    return result;
}

// The sensor and light classes live in libraries above this one; their records are found by
// name (all records exist before main runs), and a class that is not linked matches nothing.
const TypeInfo* SnGroup::recordNamed(const char* name)
{
    return SnRecordNamed(name);
}

// A DirectionalLight always (a global one installs nothing in the walk), any other light when
// its "global" is FALSE: such a light must not reach the group's later siblings.
bool SnGroup::isScopedLight(SnNode* light, const TypeInfo* directionalRecord)
{
    if (directionalRecord && light->IsA(directionalRecord))
        return true;
    // A light without a boolean "global" field counts as unscoped.
    const SnField* global = light->getField("global");
    return global && global->getFieldType() == SnSFBoolClass &&
        !static_cast<const SnSFBool*>(global)->getValue();
}

// One positive component is enough: 0 5 0 declares a box to cull by, while 0 0 0 and -1 -1 -1 do
// not. The box methods test x < 0 instead, so a size of 0 0 0 still keeps getBBox from measuring
// the children.
bool SnGroup::declaresBox() const
{
    const Point3<float>& size = bboxSize.getValue();
    return size.x > 0 || size.y > 0 || size.z > 0;
}

void SnGroup::computeStatusFlags(GTraversal& t)
{
    static const TypeInfo* const sensorRecord = recordNamed("SnGeometrySensor");
    static const TypeInfo* const lightRecord = recordNamed("SnLightNode");
    static const TypeInfo* const directionalRecord = recordNamed("SnDirectionalLight");
    static const TypeInfo* const clipRecord = recordNamed("SnClipPlane");
    uint8_t flags = statusComputed | (declaresBox() ? hasDeclaredBox : 0);
    for (int i = 0; i < children.getNum(); i++) {
        SnNode* child = children.get1(i);
        // The class is tested on the node that Eval answers, not on the entry itself. Each child
        // sets at most one of the three bits.
        SnNode* node = child ? child->Eval(t) : nullptr;
        if (!node)
            continue;
        if (sensorRecord && node->IsA(sensorRecord))
            flags |= hasGeometrySensor;
        else if (lightRecord && node->IsA(lightRecord) && isScopedLight(node, directionalRecord))
            flags |= hasScopedLight;
        else if (clipRecord && node->IsA(clipRecord))
            flags |= hasClipPlane;
    }
    status = flags;
}

int SnGroup::OnFieldChanged(SnField* field)
{
    // A new child list needs a full scan, which waits for the next walk that checks
    // statusComputed. The declared box bit depends on bboxSize alone and is corrected at once.
    if (field == &children)
        status &= ~statusComputed;
    else if (field == &bboxSize)
        status = declaresBox() ? (status | hasDeclaredBox) : (status & ~hasDeclaredBox);
    setRedrawBBox();
    return SnNode::OnFieldChanged(field);
}

SnNode* SnGroup::EvalAs(TypeId type, int)
{
    // A new Anchor or Transform even for a node of that class: the copy takes the children only.
    if (type != SnAnchor::info && type != SnTransform::info)
        return Id() == type ? this : nullptr;
    auto* group = static_cast<SnGroup*>(type.New());
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            group->children.append(child);
    // The entries were appended directly to another node's field, so that field is marked as set
    // and told of the change by hand.
    group->children.setDefault(false);
    group->children.OnChanged();
    return group;
}

int SnGroup::traverseChildrenInLevel(GTraversal& t)
{
    // Whatever the children push belongs to this level and is gone after the unwind, so it cannot
    // reach the group's siblings.
    t.level++;
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    t.Unwind();
    return result;
}

int SnGroup::traverseChildrenInFrame(GPathTraversal& t, const Matrix& local)
{
    t.level++;
    GPathElement here(this, t.currentPath);
    here.field = &children;
    t.currentPath = &here;
    // The children see local on top of the current matrix; the unwind at the end removes it
    // together with anything they pushed.
    GMatrixStack::Push(t, local);
    int result = 0;
    for (int i = 0; i < children.getNum(); i++) {
        here.index = i;
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    }
    t.currentPath = here.next;
    t.Unwind();
    return result;
}

void SnGroup::addDeclaredBox(GBBoxTraversal& t)
{
    BBox3<float> box;
    SnBoundedObject::getBBox(box);
    if (box.IsEmpty())
        return;
    const Matrix identity;
    // The box is recorded twice: in the enclosing element in local coordinates, and in worldBox
    // through the current matrix. Under a shift of 10 along x, a box from -1 to 1 adds -1 .. 1 to
    // the element and 9 .. 11 to worldBox.
    if (GBBoxStack* element = GBBoxStack::Current(t)) {
        element->count++;
        element->box.Union(identity, box);
    }
    const GMatrixStack* placed = GMatrixStack::Current(t);
    t.worldBox.Union(placed ? placed->transformation : identity, box);
}

GBBoxStack* SnGroup::pushBox(GBBoxTraversal& t)
{
    GBBoxStack* element = GBBoxStack::NewElement();
    // Callers must cope with null: the walk then goes on without an element of its own.
    return t.Push(element) ? element : nullptr;  // a refused element went back to its pool
}

// Ends what a raised level and pushBox began, and must come after the children. local carries the
// gathered box into the outer element's frame: -1 .. 1 under a shift of 5 arrives as 4 .. 6.
// countEmpty decides whether a group without extent still counts as a member.
void SnGroup::handUpBox(GBBoxTraversal& t, GBBoxStack* pushed, const Matrix& local, bool countEmpty)
{
    if (pushed) {
        if (auto* outer = static_cast<GBBoxStack*>(pushed->previous)) {
            if (countEmpty || !pushed->box.IsEmpty())
                outer->count++;
            outer->box.Union(local, pushed->box);
            // The changed mark travels outward one element at a time, from this node's own flag or
            // from one set further down.
            if ((getFlags() & bboxToCompute) || pushed->flag)
                outer->flag = true;
        }
    }
    // Runs even when no element was pushed, since the caller raised the level regardless. It must
    // follow the reads of pushed, which it takes off the stack.
    t.Unwind();
    clearFlags(bboxToCompute);
}

int SnGroup::Do(GBBoxTraversal& t)
{
    if (bboxSize.getValue().x >= 0 && t.useDeclaredBoxes) {
        addDeclaredBox(t);
        return 1;
    }
    // Bounds the depth of nested groups; a declared box has been answered before this test.
    if (t.level > t.levelLimit)
        return GDO_NOTHING;
    return collectChildrenBox(t);
}

int SnGroup::collectChildrenBox(GBBoxTraversal& t, BBox3<float>* measured)
{
    t.level++;
    GBBoxStack* pushed = pushBox(t);
    const int result = TraverseChildren(static_cast<GTraversal&>(t));
    // Copied before handUpBox, whose unwind removes the element. Without an element the caller's
    // box stays as it was.
    if (measured && pushed)
        *measured = pushed->box;
    handUpBox(t, pushed, Matrix(), true);
    return result;
}

// The element gathers in the children's coordinates while the pushed matrix places worldBox;
// handUpBox then applies local once for the outer element. A declared box takes the place of the
// visit when the walk allows it, and the answer is then 0.
int SnGroup::traverseBoxInFrame(GBBoxTraversal& t, const Matrix& local)
{
    t.level++;
    GBBoxStack* pushed = pushBox(t);
    GMatrixStack::Push(t, local);
    int result = 0;
    if (bboxSize.getValue().x < 0 || !t.useDeclaredBoxes) {
        for (int i = 0; i < children.getNum(); i++)
            if (SnNode* child = children.get1(i))
                result = child->Traverse(t);
    } else {
        addDeclaredBox(t);
    }
    handUpBox(t, pushed, local, false);
    return result;
}

bool SnGroup::measureBBox(BBox3<float>& box)
{
    // A traversal of its own, started at this node, leaves out the matrices of the groups above
    // it.
    GBBoxTraversal t;
    t.PrepareMeasure(getBrowser(), true);
    Traverse(t);
    box = t.worldBox;
    return !box.IsEmpty();
}

bool SnGroup::getBBox(BBox3<float>& box)
{
    if (bboxSize.getValue().x < 0)
        return measureBBox(box);
    return SnBoundedObject::getBBox(box);
}

bool SnGroup::cullDeclaredBox(GglRenderTraversal& t, bool mayDisable, bool occlusion)
{
    if (!(status & hasDeclaredBox))
        return false;
    // Answers true when the group can be skipped. With mayDisable the check may clear
    // t.viewCulling for a box wholly inside the view, so the caller has to save and restore it.
    // The occlusion test below reads the value after that change.
    if (t.viewCulling && !t.CullCheck(bboxCenter, bboxSize, mayDisable))
        return true;
    // Inner faces count only while the box crosses the view volume's boundary.
    return occlusion && t.occlusionTest && t.OcclusionTest(bboxCenter, bboxSize, !t.viewCulling);
}

int SnGroup::renderChildren(GglRenderTraversal& t)
{
    // The reordering is done once and not again until childrenToCheck is set anew.
    if ((status & hasScopedLight) && (getFlags() & childrenToCheck)) {
        // Lights first, so that they light the children listed before them too.
        children.CheckLights();
        clearFlags(childrenToCheck);
    }
    static const TypeInfo* const clipRecord = recordNamed("SnClipPlane");
    // Clip planes first: they cut every sibling, wherever it is listed.
    const bool clips = (status & hasClipPlane) && clipRecord;
    if (clips)
        for (int i = 0; i < children.getNum(); i++)
            if (SnNode* child = children.get1(i); child && child->IsA(clipRecord))
                child->Traverse(t);
    int result = 0;
    // Clip planes already visited are passed over, so each is installed once and its answer does
    // not become the group's.
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i); child && !(clips && child->IsA(clipRecord)))
            result = child->Traverse(t);
    return result;
}

int SnGroup::Do(GglRenderTraversal& t)
{
    const bool viewCulling = t.viewCulling;
    if (!(status & statusComputed))
        computeStatusFlags(t);
    int result = -4;
    if (!cullDeclaredBox(t)) {
        // Without scoped lights or clip planes there is nothing to confine, so the children are
        // visited without raising the level.
        if (!(status & (hasScopedLight | hasClipPlane))) {
            result = TraverseChildren(static_cast<GTraversal&>(t));
        } else {
            // Lights and clip planes install their elements at this level; the unwind ends
            // their reach.
            t.level++;
            result = renderChildren(t);
            t.Unwind();
        }
    }
    t.viewCulling = viewCulling;
    return result;
}

int SnGroup::renderInFrame(GglRenderTraversal& t, const Matrix& local)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    const bool viewCulling = t.viewCulling;
    t.level++;
    // The matrix goes on before the box test because the declared box is given in the children's
    // coordinates. The unwind therefore has to run for a culled group as well.
    GMatrixStack::Push(t, local);
    const int result = cullDeclaredBox(t) ? -4 : renderChildren(t);
    t.Unwind();
    t.viewCulling = viewCulling;
    return result;
}
