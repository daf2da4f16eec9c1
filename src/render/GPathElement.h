#pragma once
// GPathElement: one level of a traversal's current path from the root, innermost first.

#include <cstdint>

class SnField;
class SnNode;

class GPathElement {
public:
    GPathElement() = default;
    GPathElement(SnNode* n, GPathElement* outer) : node(n), next(outer) { }

    SnNode* node = nullptr;
    GPathElement* next = nullptr;  // the level above; null at the root
    SnField* field = nullptr;      // the node-valued field being entered
    int32_t index = -1;            // the element of a multi-node field being visited
    int32_t tag = 0;
};
