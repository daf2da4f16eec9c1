#pragma once
// SnOrderedGroup: draws, and keeps paths through, its children in the order of their keys in
// order, ascending; children without a key follow in stored order. Coplanar children drawn
// later win the depth test, so decals show over what they lie on.

#include "base/Array.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNumber.h"

class SnOrderedGroup : public SnGroup {
    SN_NODE_DECLARE(SnOrderedGroup);

public:
    struct Element {
        float key;  // the order value
        int index;  // the child's place in children
    };

    SnOrderedGroup();

    using SnGroup::Do;
    // Without keys: as a Group. Else culled by the declared box (-4, never: it has none), then
    // the keyed children by key with the depth test letting equal depth pass from the second
    // child on (when the scene's test is less), each child's transparent parts drawn right
    // after it, then the rest; 2D layers among them are drawn in place.
    int Do(GglRenderTraversal& t) override;
    // The children in drawing order, each recorded with its place in children.
    int Do(GPathTraversal& t) override;
    // Sensors applied in a sensor pick, then the children in drawing order.
    int Do(GRaySelectTraversal& t) override;

    // Rebuilds the sort list: one element per child that has a key, by ascending key; equal
    // keys in no given order.
    void Sort();
    // -1, 0 or 1 by the keys alone; a NaN key compares equal to everything.
    static int CompareElement(const void* a, const void* b);
    const Array<Element>& getSortList() const { return sortList; }

    int OnChanged() override;  // the next visit sorts again

    SnMFFloat order;

private:
    // Visits the children in drawing order; before each, visit(child, place in children,
    // position in the sequence).
    template <class Visit> void forEachInOrder(Visit visit);

    Array<Element> sortList;
    bool needsSort = true;
};
