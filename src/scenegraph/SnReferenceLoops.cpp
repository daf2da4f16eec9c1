#include "scenegraph/SnReferenceLoops.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/GReporter.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"

void SnLoopFinder::visit(SnNode* node, int depth)
{
    if (!node || depth > maxDepth)
        return;
    if (onPath.alreadySeen(node) && onPath.get(node)) {
        if (!(node->getFlags() & SnNode::onReferenceLoop)) {
            node->setFlags(SnNode::onReferenceLoop);
            loops.append(node);
        }
        return;
    }
    if (done.alreadySeen(node))
        return;
    done.setSeen(node);
    onPath.put(node, node);
    const SnFieldData* fd = node->getFieldData();
    const int n = fd ? fd->getNumFields() : 0;
    for (int i = 0; i < n; i++) {
        SnField* f = node->getField(i);
        if (!f)
            continue;
        if (f->IsA(SnSFNode::info)) {
            visit(static_cast<SnSFNode*>(f)->getValue(), depth + 1);
        } else if (f->IsA(SnMFNode::info)) {
            auto* list = static_cast<SnMFNode*>(f);
            for (int j = 0; j < list->getNum(); j++)
                visit(list->get1(j), depth + 1);
        }
    }
    onPath.put(node, nullptr);
}

void SnBreakReferenceLoops(SnMFNode& loops)
{
    for (int i = loops.getNum() - 1; i >= 0; i--)
        if (SnNode* node = loops.get1(i))
            node->flushNodeFields();
    loops.deleteAll();
}

namespace {

// The nodes a field holds: one for an SFNode, each element of an MFNode, none otherwise.
template <class Visit> void forEachHeldNode(const SnField* f, const Visit& visit)
{
    if (!f)
        return;
    if (f->IsA(SnSFNode::info)) {
        visit(static_cast<const SnSFNode*>(f)->getValue());
    } else if (f->IsA(SnMFNode::info)) {
        const auto* list = static_cast<const SnMFNode*>(f);
        for (int j = 0; j < list->getNum(); j++)
            visit(list->get1(j));
    }
}

bool containsHolder(const SnNode* holder, std::vector<const SnNode*>& stack)
{
    if (!holder || SnIsKindOf(holder, "SnScript"))
        return false;
    // Depth first with a stack of its own (a run-time chain may be deep) and each node once (a
    // shared subtree is searched once, however many ways lead to it).
    std::unordered_set<const SnNode*> seen;
    while (!stack.empty()) {
        const SnNode* node = stack.back();
        stack.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        if (node == holder)
            return true;
        if (SnIsKindOf(node, "SnScript"))
            continue;
        const SnFieldData* fd = node->getFieldData();
        const int n = fd ? fd->getNumFields() : 0;
        for (int i = 0; i < n; i++)
            forEachHeldNode(const_cast<SnNode*>(node)->getField(i),
                            [&](const SnNode* child) { stack.push_back(child); });
    }
    return false;
}

bool refuse(SnNode* holder, int index)
{
    GReporter* reporter = holder->getBrowser() ? holder->getBrowser()->GetReporter() : nullptr;
    if (!reporter)
        reporter = GReporter::current;
    if (reporter) {
        const char* name = holder->getName().getString();
        reporter->Error("%s%s%s.%s: the value would make the node contain itself; refused",
                        holder->GetType(), name && *name ? " " : "", name ? name : "",
                        holder->getFieldName(index).getString());
    }
    return true;
}

}  // namespace

bool SnWouldContainItself(const SnNode* holder, const SnField* value)
{
    std::vector<const SnNode*> stack;
    forEachHeldNode(value, [&](const SnNode* node) { stack.push_back(node); });
    return containsHolder(holder, stack);
}

bool SnRefuseSelfContaining(SnNode* holder, int index, const SnField* value)
{
    if (!holder || !value)
        return false;
    const char* name = holder->getFieldName(index).getString();
    if (name && std::strncmp(name, "remove", 6) == 0)
        return false;
    return SnWouldContainItself(holder, value) && refuse(holder, index);
}

bool SnRefuseSelfContaining(const SnField& target, const SnNode* node)
{
    SnNode* holder = target.getOwner();
    std::vector<const SnNode*> stack {node};
    return holder && node && containsHolder(holder, stack) &&
        refuse(holder, holder->getFieldIndex(&target));
}
