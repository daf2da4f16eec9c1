/*
 * Builds a path of nodes, outermost first, and answers questions about it by walking its elements:
 * the accumulated matrix, the innermost layer and whether a Switch hides the way down. The walks
 * skip elements with a null node, which SetAt can leave as gaps. GetSceneRootIndex stores the
 * layer it finds in layerIndex, and getMatrix(m) relies on that stored value, so the layer search
 * has to run first for the layer to count.
 */
#include "scenegraph/SnPath.h"

#include "base/math/Matrix.h"
#include "render/GPathElement.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

SnPathElement::SnPathElement(SnNode* n, SnField* f, int32_t i, int32_t t)
    : node(n), field(f), index(i), tag(t)
{
}

// Out of line: the node's class is known here.
SnPathElement::SnPathElement(const SnPathElement& other) = default;
SnPathElement& SnPathElement::operator=(const SnPathElement& other) = default;
SnPathElement::~SnPathElement() = default;

SnPathElement* SnPath::operator[](int i)
{
    return i >= 0 && i < getLength() ? &elements[i] : nullptr;
}

const SnPathElement* SnPath::operator[](int i) const
{
    return i >= 0 && i < getLength() ? &elements[i] : nullptr;
}

void SnPath::Append(const GPathElement* e)
{
    if (e)
        elements.Append(SnPathElement(e->node, e->field, e->index, e->tag));
}

void SnPath::Append(const SnPathElement& e)
{
    elements.Append(e);
}

void SnPath::SetAt(const SnPathElement& e, int i)
{
    if (i < 0)
        return;
    if (i >= getLength())
        elements.Resize(i + 1, true, false);
    elements[i] = e;
}

int SnPath::Set(const SnMFNode& nodes)
{
    Flush();
    // A null entry in the list still gets an element, so path indices match list indices.
    for (int i = 0; i < nodes.getNum(); i++)
        elements.Append(SnPathElement(nodes.get1(i), nullptr, -1, 0));
    return getLength();
}

void SnPath::SetByList(const GPathElement* innermost)
{
    Flush();
    int n = 0;
    for (const GPathElement* e = innermost; e; e = e->next)
        n++;
    // Outermost first: walk the chain once per level from the far end.
    for (int level = n - 1; level >= 0; level--) {
        // The chain links only outward, hence the restart for each level. For C, B, A with C
        // innermost, level 2 steps twice to A, then come B and C; the cost grows with the square
        // of the depth.
        const GPathElement* e = innermost;
        for (int k = 0; k < level; k++)
            e = e->next;
        if (e->node && e->node->IsA(SnNode::info))
            Append(e);
    }
}

void SnPath::Flush()
{
    elements.Resize(0, false, true);
    // The stored index referred to the elements just removed.
    layerIndex = 0;
}

bool SnPath::getMatrix(Matrix& m, int last, int first) const
{
    // m is set before the range check, so a false answer still leaves a usable identity.
    m.SetIdentity();
    if (last < first)
        return false;
    bool any = false;
    for (int i = first < 0 ? 0 : first; i <= last && i < getLength(); i++) {
        SnNode* node = elements[i].node;
        if (!node)
            continue;
        Matrix own;
        own.kind = 63;
        if (node->getMatrix(own)) {
            // For elements A then B, m goes from identity to A to B·A, so the deeper
            // transformation acts first.
            m.MultiplyLeft(own);
            any = true;
        }
    }
    return any;
}

bool SnPath::getMatrix(Matrix& m) const
{
    return getMatrix(m, getLength() - 1, layerIndex + 1);
}

bool SnPath::getMatrixUpToLayer(Matrix& m)
{
    // GetSceneRootIndex also updates layerIndex, which is why this method is not const.
    return getMatrix(m, getLength() - 1, GetSceneRootIndex());
}

static bool isLayerLike(const SnNode* node)
{
    return SnIsKindOf(node, "SnLayer3D") || SnIsKindOf(node, "SnLayer2D") ||
        SnIsKindOf(node, "SnCompositeTexture3D") || SnIsKindOf(node, "SnCompositeTexture2D");
}

int SnPath::GetSceneRootIndex()
{
    // Searching from the end finds the innermost layer: one at index 2 sets layerIndex to 2 and
    // answers 3. With no layer the answer is 0 and layerIndex keeps its earlier value.
    for (int i = getLength() - 1; i >= 0; i--) {
        SnNode* node = elements[i].node;
        if (node && isLayerLike(node->Eval(true))) {
            layerIndex = i;
            return i + 1;
        }
    }
    return 0;
}

bool SnPath::IsDisabledBySwitch() const
{
    const int n = getLength();
    for (int i = 0; i < n; i++) {
        SnNode* node = elements[i].node;
        if (!node)
            continue;
        SnNode* self = node->Eval(true);
        if (!SnIsKindOf(self, "SnSwitch") && !SnIsKindOf(self, "SnSwitchX3D"))
            continue;
        SnNode* chosen = self->Eval(false);
        if (!chosen)
            return true;
        // A Switch that ends the path, or is followed by an empty element, hides nothing as long
        // as it has a chosen child.
        if (i + 1 < n && elements[i + 1].node && chosen != elements[i + 1].node)
            return true;
    }
    return false;
}
