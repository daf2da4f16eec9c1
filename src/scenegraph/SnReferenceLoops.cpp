#include "scenegraph/SnReferenceLoops.h"

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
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
