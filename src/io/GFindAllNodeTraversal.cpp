/*
 * Walks a scene graph, tests each node it meets and lets OnMatch act on the place where a match
 * was found. Do counts a match and stops there; other nodes are entered through SnServiceVisit.
 * The derived classes vary only the test, the action or both, and find the place through
 * currentPath, whose innermost element names the owner, field and index. Deletion alone is put off
 * until the outermost Do returns.
 */
#include "io/GFindAllNodeTraversal.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "io/SnServiceVisit.h"
#include "render/GPathElement.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"

RT_IMPLEMENT_TYPE(GFindAllNodeTraversal, GPathTraversal)
RT_IMPLEMENT_TYPE(GReplaceNodeTraversal, GFindAllNodeTraversal)
RT_IMPLEMENT_TYPE(GDeleteNodeTraversal, GFindAllNodeTraversal)
RT_IMPLEMENT_TYPE(GReplaceNodeTypeTraversal, GReplaceNodeTraversal)
RT_IMPLEMENT_TYPE(GChangeFieldOfNodeTraversal, GReplaceNodeTraversal)

GFindAllNodeTraversal::GFindAllNodeTraversal(GNode* node) : sought(node)
{
    traverseAll = true;
    traverseAllFields = true;
    revisitsPath = true;  // a Script's hold on a node around it is one more place it is found
}

void GFindAllNodeTraversal::Reset(GNode* node)
{
    sought = node;
    count = 0;
    visited.clear();
}

bool GFindAllNodeTraversal::Matches(SnNode* node) const
{
    return node == sought;
}

int GFindAllNodeTraversal::Do(GNode* object)
{
    auto* node = dynamic_cast<SnNode*>(object);
    if (!node)
        return GPathTraversal::Do(object);
    if (Matches(node)) {
        count++;
        OnMatch(node);
        // Matches are left out of this class's own visited handling, so a node shared by three
        // fields is counted, and acted on, in each of the three places.
        return 0;
    }
    if (SnIsOnCurrentPath(*this, node))
        return 0;  // a reference loop: its nodes were met on the way here
    return SnServiceVisit(*this, node, visited);
}

// ---- replacing and deleting

void GFindAllNodeTraversal::ReplaceNode(GPathElement* slot, SnNode* node)
{
    if (!slot || !slot->field)
        return;
    if (auto* single = dynamic_cast<SnSFNode*>(slot->field))
        single->set(node, true);
    else if (auto* list = dynamic_cast<SnMFNode*>(slot->field))
        list->set1(slot->index, node);
}

void GFindAllNodeTraversal::DeleteNode(GPathElement* slot)
{
    if (!slot || !slot->field)
        return;
    if (auto* single = dynamic_cast<SnSFNode*>(slot->field)) {
        single->set(nullptr, false);
        single->setDefault(true);
    } else if (auto* list = dynamic_cast<SnMFNode*>(slot->field)) {
        list->deleteElement(slot->index);
    }
}

GReplaceNodeTraversal::GReplaceNodeTraversal(GNode* node, SnNode* with)
    : GFindAllNodeTraversal(node), replacement(with)
{
}

void GReplaceNodeTraversal::OnMatch(SnNode*)
{
    ReplaceNode(currentPath, replacement.get());
}

void GDeleteNodeTraversal::OnMatch(SnNode*)
{
    // The reference keeps the owner alive until its field is emptied, even if an earlier deletion
    // takes away its last other use.
    if (currentPath && currentPath->node && currentPath->field)
        places.push_back({Ref<SnNode>(currentPath->node), currentPath->field, currentPath->index});
}

int GDeleteNodeTraversal::Do(GNode* node)
{
    visiting++;
    const int result = GFindAllNodeTraversal::Do(node);
    // Nested visits come back through this method, so the counter falls to 0 only when the
    // outermost one ends.
    if (--visiting == 0)
        DeleteCollected();
    return result;
}

void GDeleteNodeTraversal::DeleteCollected()
{
    // Later places of one list first, so that the earlier indices still hold.
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        // With matches at 1 and 3 of one list, 3 is removed first and 1 still names its entry.
        // std::less gives unrelated field pointers a total order, which a plain comparison does
        // not promise.
        return a.field != b.field ? std::less<SnField*>()(a.field, b.field) : a.index > b.index;
    });
    for (Place& place : places) {
        GPathElement slot(place.owner.get(), nullptr);
        slot.field = place.field;
        slot.index = place.index;
        DeleteNode(&slot);
    }
    places.clear();
}

bool GReplaceNodeTypeTraversal::Matches(SnNode* node) const
{
    // An empty class name matches nothing, so a walk that was not set up changes nothing.
    return !className.isEmpty() && std::strcmp(node->Id().getName(), className.getString()) == 0;
}

void GReplaceNodeTypeTraversal::OnMatch(SnNode*)
{
    // Uses typeReplacement; the replacement inherited from the base class plays no part here.
    ReplaceNode(currentPath, typeReplacement.get());
}

bool GChangeFieldOfNodeTraversal::Matches(SnNode* node) const
{
    return !className.isEmpty() && std::strcmp(node->Id().getName(), className.getString()) == 0;
}

void GChangeFieldOfNodeTraversal::OnMatch(SnNode* node)
{
    // The match has been counted by now, so count includes nodes that lack the field or were left
    // unchanged.
    if (fieldName.isEmpty())
        return;
    if (SnField* field = node->getField(fieldName.getString()))
        field->set(value.getString());
}
