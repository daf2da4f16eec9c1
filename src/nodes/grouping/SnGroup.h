#pragma once
// SnGroup: the Group node, and the base of nearly every grouping node, of the scene root and of
// the Inline. It decides how a traversal passes through a node with children; derived classes
// override TraverseChildren to change which children a traversal visits.

#include <cstdint>

#include "nodes/grouping/SnGroupingNode.h"

class GBBoxStack;
class GBBoxTraversal;
class GPathTraversal;
class GRaySelectTraversal;
class GTraversal;
class GglRenderTraversal;
class Matrix;

class SnGroup : public SnGroupingNode {
    SN_NODE_DECLARE(SnGroup);

public:
    // Status flags, computed lazily from the children and the declared box.
    enum StatusFlags : uint8_t {
        statusComputed = 0x01,
        hasGeometrySensor = 0x02,  // a child is a pointing-device sensor
        hasScopedLight = 0x10,     // a child light lights only this group: a DirectionalLight, or a
                                   // light with "global" FALSE
        hasClipPlane = 0x20,       // a child clips its siblings while the group renders
        hasDeclaredBox = 0x40      // some component of bboxSize is above 0
    };

    SnGroup();

    using SnGroupingNode::Do;
    int Do(GTraversal& t) override;  // TraverseChildren
    // Pushes a path element for the group around TraverseChildren(GPathTraversal&).
    int Do(GPathTraversal& t) override;
    // With declared boxes asked for and one declared, merges it (answer 1); else collects the
    // children's boxes in an element of its own and hands it up (-1 past the depth limit).
    int Do(GBBoxTraversal& t) override;
    // Culled by the declared box (-4), else the children; DirectionalLight children are kept
    // to this group's subtree. The view-culling switch is restored on every way out.
    int Do(GglRenderTraversal& t) override;
    // Culled by the declared box (-4); in a sensor pick the group's enabled pointing-device
    // sensors apply to everything below it; then the group's own path visit.
    int Do(GRaySelectTraversal& t) override;

    // Lets every enabled pointing-device sensor among the children take part in the walk (each
    // pushes an anchor element at the current level); the last one's answer, 0 when none.
    int ApplyGeometrySensors(GTraversal& t);

    // Each non-null child in order (the count is read again after each child); answers the last
    // child's answer, 0 when none was visited.
    virtual int TraverseChildren(GTraversal& t);
    // As above, recording children and each index (null entries included) in the current path
    // element first.
    virtual int TraverseChildren(GPathTraversal& t);

    // Recomputes the status flags; the children are looked at through Eval.
    void computeStatusFlags(GTraversal& t);
    uint8_t getStatusFlags() const { return status; }

    // The box in the parent's frame: the declared one, else the children's as a bounding-box
    // walk over this node measures it (declared boxes ignored). False when empty.
    virtual bool getBBox(BBox3<float>& box);
    // The declared box in the node's own frame, else the measured one.
    bool getBBoxCached(BBox3<float>& box) { return SnGroup::getBBox(box); }

    // For an Anchor or a Transform: a new node of that class holding the same children (whatever
    // this node's class); for its own class: the node itself; otherwise null.
    SnNode* EvalAs(TypeId type, int flags) override;

    // The record of a class of a library above this one, by name; null when it is not linked.
    static const TypeInfo* recordNamed(const char* name);

    // Keeps the status flags in step (children drops them, bboxSize updates the box bit), asks
    // for the box to be recomputed, then the node's change handling.
    int OnFieldChanged(SnField* field) override;

protected:
    bool declaresBox() const;  // some component of bboxSize above 0
    static bool isScopedLight(SnNode* light, const TypeInfo* directionalRecord);
    // A bounding-box walk over this node alone that visits every choice; false when empty.
    bool measureBBox(BBox3<float>& box);
    // For the groups that place their children in a frame of their own: one attribute level
    // deeper, every non-null child visited with Traverse (with local pushed first and the
    // path recorded, for a path traversal), then everything pushed there unwound.
    int traverseChildrenInLevel(GTraversal& t);
    int traverseChildrenInFrame(GPathTraversal& t, const Matrix& local);
    // Bounding-box walks: the declared box merged into the current box element and, through
    // the current matrix, into the walk's overall box.
    void addDeclaredBox(GBBoxTraversal& t);
    // A new empty box element pushed at the current level; null when t has no box attribute.
    static GBBoxStack* pushBox(GBBoxTraversal& t);
    // Hands pushed up to the element it replaced: counted, its box united through local, and
    // the changed mark passed on. Then unwinds and clears the node's box-to-compute flag.
    void handUpBox(GBBoxTraversal& t, GBBoxStack* pushed, const Matrix& local, bool countEmpty);
    // The children's boxes collected in an element of their own, handed up untransformed and
    // counted even when empty (one level deeper, no depth limit here); measured, when given,
    // receives the collected box in the node's frame. Answers the children's answer.
    int collectChildrenBox(GBBoxTraversal& t, BBox3<float>* measured = nullptr);
    // The box visit of the groups with a frame of their own: one level deeper, a box element
    // and local pushed; the children's boxes, or the declared one when asked for, handed up.
    int traverseBoxInFrame(GBBoxTraversal& t, const Matrix& local);
    // Whether the declared box (in the current matrix element's frame) is outside the view or,
    // with occlusion and the walk's group-occlusion switch on, hidden behind what is drawn;
    // with mayDisable, a box wholly inside switches view culling off.
    bool cullDeclaredBox(GglRenderTraversal& t, bool mayDisable = true, bool occlusion = true);
    // Every non-null child rendered in order, lights moved to the front the first time.
    int renderChildren(GglRenderTraversal& t);
    // The render visit of the groups with a frame of their own: one level deeper with local
    // pushed, culled by the declared box in that frame, the children rendered, then unwound.
    int renderInFrame(GglRenderTraversal& t, const Matrix& local);
    // The ray visit of the groups with a frame of their own: one level deeper with local pushed,
    // culled by the declared box in that frame, sensors applied, the children visited.
    int raySelectInFrame(GRaySelectTraversal& t, const Matrix& local);

    uint8_t status = 0;
};
