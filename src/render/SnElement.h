#pragma once
// The traversal state elements that scene nodes push besides the geometric stacks: the lights in
// effect (the OpenGL form programs render-state light slots), the enclosing Anchor nodes and the
// enclosing Inline or scene, against whose file relative URLs resolve.

#include <cstdint>

#include "base/math/Matrix.h"
#include "render/GStackableAttribute.h"

class SnNode;

// An element naming one node.
class SnElement : public GAttributePool<SnElement, GAttributeKind<SnElement>> {
    RT_DECLARE_TYPE(SnElement);

public:
    void Reset() { node = nullptr; }

    SnNode* node = nullptr;

    // Deletes every pooled element of the element classes; run once at program end.
    static void termClass();
};

// A light in effect and the render-state light slot it takes. Each enclosing light takes the
// slot after the one current when it is pushed.
class SnLightElement
    : public GAttributePool<SnLightElement, GAttributeKind<SnLightElement, SnElement>> {
    RT_DECLARE_TYPE(SnLightElement);

public:
    void Reset()
    {
        node = nullptr;
        slot = -1;
    }
    // The current light element of t, or null when t scopes no lights.
    static SnLightElement* Current(GTraversal& t);
    // Pushes a light element for light with the next slot and applies it; false when t has no
    // light element.
    static bool Push(GTraversal& t, SnNode* light);

    int32_t slot = -1;
};

// The OpenGL light element: it programs its light into its slot and switches off the slots
// above it, so that leaving a group with a light switches that light off again.
class SnglLightElement : public GAttributePool<SnglLightElement, SnLightElement> {
    RT_DECLARE_TYPE(SnglLightElement);

public:
    void Reset()
    {
        SnLightElement::Reset();
        transformation.kind = MK_GENERAL;
        serial = -1;
    }
    // Programs the light with the current transformation and gives it the traversal's next
    // light serial; a base element or a slot already covered cuts the lights back to its slot.
    void Set(GTraversal& t) override;
    // Programs the light again with a transformation saved earlier (transparent shapes drawn
    // after the walk); the serial is kept.
    void Set(GTraversal& t, const Matrix& lightTransformation);

    Matrix transformation;
    int32_t serial = -1;
};

// An enclosing Anchor node and the value its ray-selection visit keeps.
class SnWWWAnchorElement
    : public GAttributePool<SnWWWAnchorElement, GAttributeKind<SnWWWAnchorElement, SnElement>> {
    RT_DECLARE_TYPE(SnWWWAnchorElement);

public:
    void Reset()
    {
        node = nullptr;
        group = nullptr;
        value = 0;
    }
    SnNode* group = nullptr;  // the grouping node a sensor applies under
    uint32_t value = 0;
};

// The Inline node or scene whose children are being walked.
class SnWWWInlineElement
    : public GAttributePool<SnWWWInlineElement, GAttributeKind<SnWWWInlineElement, SnElement>> {
    RT_DECLARE_TYPE(SnWWWInlineElement);

public:
    // The current inline element of t, or null.
    static SnWWWInlineElement* Current(GTraversal& t);
};

// Installs a fresh anchor element and inline element in t: the URL scope of a walk over scene
// nodes. The integer is not used.
void InitializeSnAttributes(GTraversal& t, int);
