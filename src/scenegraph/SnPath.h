#pragma once
// SnPath: the path from a scene root down to one node, as a traversal met it: each element names
// a node and the field and index through which the path goes on. From it the browser computes
// the node's transformation to the root or to the innermost layer, and whether a Switch above the
// node hides it. A path holds a reference on each of its nodes.

#include <cstdint>

#include "base/ArrayNew.h"
#include "base/Ref.h"

class GPathElement;
class Matrix;
class SnField;
class SnMFNode;
class SnNode;

class SnPathElement {
public:
    SnPathElement() = default;
    SnPathElement(SnNode* node, SnField* field, int32_t index, int32_t tag);
    SnPathElement(const SnPathElement& other);
    SnPathElement& operator=(const SnPathElement& other);
    ~SnPathElement();

    Ref<SnNode> node;
    SnField* field = nullptr;  // the field through which the path continues
    int32_t index = -1;        // the element within that field; -1 for none
    int32_t tag = 0;
};

class SnPath {
public:
    SnPath() = default;
    SnPath(const SnPath& other) = default;
    SnPath& operator=(const SnPath& other) = default;

    int getLength() const { return elements.getLength(); }
    SnPathElement* operator[](int i);  // null out of range
    const SnPathElement* operator[](int i) const;

    void Append(const GPathElement* e);
    void Append(const SnPathElement& e);
    // Puts e at i, growing the path with empty elements when it is shorter.
    void SetAt(const SnPathElement& e, int i);
    // One element per node of the list, in order; answers the number of elements.
    int Set(const SnMFNode& nodes);
    // A copy of a traversal's current path (innermost first), outermost first; records without
    // a scene node are left out.
    void SetByList(const GPathElement* innermost);
    void Flush();

    // The product of the elements' own transformations from first to last, the last applied
    // first; answers whether any element has one.
    bool getMatrix(Matrix& m, int last, int first) const;
    bool getMatrix(Matrix& m) const;  // from the element after the innermost layer
    bool getMatrixUpToLayer(Matrix& m);
    // The index after the innermost layer-like element (stored as the layer index), 0 for none.
    int GetSceneRootIndex();
    // True when a Switch on the path does not show the next element.
    bool IsDisabledBySwitch() const;

    int32_t layerIndex = 0;

private:
    ArrayNew<SnPathElement> elements;
};
