#pragma once
// SnPList: the scene graph's untyped pointer list (a node's owners, class-termination functions,
// field table entries). Grows by doubling from 1.
// SnNodeList: the owner list inside every node.

#include "base/PointerList.h"

class SnPList : public PointerList<1> {
public:
    // No bounds check: callers keep i below the count.
    void* operator[](int i) const { return slots()[i]; }
    void*& operator[](int i) { return slots()[i]; }
};

class SnNodeList : public SnPList {
public:
    ~SnNodeList() { count = 0; }
};
