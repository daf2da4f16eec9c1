/*
 * Walks the node graph from the scene's children through the node-valued fields, gathering
 * distinct nodes in a set whose size becomes the node count.
 */
#include "tools/ProbeCounts.h"

#include <unordered_set>
#include <vector>

#include "player/SnScene.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNode.h"

ProbeCounts CountScene(SnScene* scene)
{
    ProbeCounts counts;
    if (!scene)
        return counts;
    std::unordered_set<const SnNode*> seen;
    std::vector<SnNode*> pending;
    for (int i = 0; i < scene->children.getNum(); i++)
        pending.push_back(scene->children.get1(i));
    // An explicit stack: deep worlds must not overflow the probe's own stack.
    while (!pending.empty()) {
        SnNode* node = pending.back();
        pending.pop_back();
        // Null entries from empty fields end here, so the pushes below need no check. A failed
        // insert means the node was met before, which also ends cycles.
        if (!node || !seen.insert(node).second)
            continue;
        const SnFieldData* table = node->getFieldData();
        // A node without a field table still counts but leads no further.
        const int n = table ? table->getNumFields() : 0;
        for (int f = 0; f < n; f++) {
            SnField* field = node->getField(f);
            if (auto* single = dynamic_cast<SnSFNode*>(field))
                pending.push_back(single->getValue());
            else if (auto* list = dynamic_cast<SnMFNode*>(field))
                for (int i = 0; i < list->getNum(); i++)
                    pending.push_back(list->get1(i));
        }
    }
    counts.nodes = static_cast<int>(seen.size());
    // Routes and protos come from the scene's own lists; the walk adds none.
    counts.routes = scene->getRoutes().getNum();
    counts.protos = scene->getProtos().getNum();
    return counts;
}
