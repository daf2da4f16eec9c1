/*
 * Picks one of several appearances by the name of the traversal's render path and passes the call
 * on to it. Apply finds the position with pathIndex, evaluates that entry and applies the result,
 * while Do walks the first entry or, under traverse-all, each one present. Both hold the busy flag
 * while they pass the call on, so a graph that leads back here ends instead of recursing.
 */
#include "nodes/shape/SnMultiAppearance.h"

#include <cstring>

#include "render/GNode.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"

SN_NODE_IMPLEMENT(SnMultiAppearance, SnAppearanceNode)

namespace {

// Marks a node busy for the length of a call.
class BusyGuard {
public:
    explicit BusyGuard(bool& flag) : flag(flag) { flag = true; }
    // Resets to false, not to an earlier value, so callers test the flag before they create a
    // guard.
    ~BusyGuard() { flag = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    bool& flag;
};

}  // namespace

SnMultiAppearance::SnMultiAppearance()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("path", path, SnFieldKindExposedField);
    r.field("appearances", appearances, SnFieldKindExposedField);
    // An extension node: the X3D writer declares its interface.
    clearFlags(interfaceFixed);
}

int SnMultiAppearance::pathIndex(const char* name) const
{
    for (int i = 0; i < path.getNum(); ++i)
        if (std::strcmp(path[i].getString(), name) == 0)
            return i;
    return 0;
}

int SnMultiAppearance::Apply(GglRenderTraversal& t)
{
    if (busy)
        return GDO_NOTHING;
    const int index = pathIndex(t.renderPath.getString());
    SnNode* entry = appearances.get1(index);
    if (!entry)
        return GDO_NOTHING;
    // The type is tested on the evaluated node, not on the entry, because the evaluated node is
    // the one cast and applied below.
    SnNode* node = entry->Eval(t);
    if (!node || !node->IsA(SnAppearanceNode::info))
        return GDO_NOTHING;
    BusyGuard guard(busy);
    return static_cast<SnAppearanceNode*>(node)->Apply(t);
}

int SnMultiAppearance::Do(GTraversal& t)
{
    if (busy)
        return 0;
    BusyGuard guard(busy);
    if (!t.traverseAll) {
        SnNode* first = appearances.get1(0);
        return first ? first->Traverse(t) : 0;
    }
    int answer = 0;
    // Empty entries leave the answer alone; with no node at all it stays 0.
    for (int i = 0; i < appearances.getNum(); ++i)
        if (SnNode* node = appearances.get1(i))
            answer = node->Traverse(t);
    return answer;
}

int SnMultiAppearance::addChild(SnNode* child)
{
    if (child && child->IsA(SnMetadataObject::info))
        return SnNodeMetadata::addChild(child);
    if (!child)
        return 0;
    appearances.append(child);
    appearances.setDefault(false);
    appearances.OnChanged();
    return 1;
}
