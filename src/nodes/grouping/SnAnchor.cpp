/*
 * Carries walks through an Anchor to its children while an element on the traversal stack names
 * this node to whatever lies below. The generic and the path walk raise the level, push that
 * element, visit the children and unwind; drawing pushes none and hands over to Group. The generic
 * walk, when it is the player's load walk, and the render walk also record the home URL, and
 * whichever comes first settles it.
 */
#include "nodes/grouping/SnAnchor.h"

#include <cstring>

#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "render/SnElement.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"

SN_NODE_IMPLEMENT(SnAnchor, SnGroup)

SnAnchor::SnAnchor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("description", description, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    r.field("url", url, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    addMetadataField(r);
    setStandardNode(true);
}

// With the prefix "title=" the entry "title=Home" yields "Home". The first match in list order
// wins, and an empty prefix matches the first non-null entry whole.
std::optional<GString> SnAnchor::GetParameter(const char* prefix) const
{
    if (!prefix)
        return std::nullopt;
    const size_t n = std::strlen(prefix);
    for (int i = 0; i < parameter.getNum(); i++) {
        const char* entry = parameter[i].getString();
        if (entry && std::strncmp(entry, prefix, n) == 0)
            return GString(entry + n);
    }
    return std::nullopt;
}

void SnAnchor::recordBaseUrl(const char* text)
{
    // A flag, not an empty baseUrl, marks the URL as recorded: null text is stored as an empty
    // string and still blocks later calls.
    if (baseUrlSet)
        return;
    baseUrl = GString(text ? text : "");
    baseUrlSet = true;
}

void SnAnchor::pushAnchorElement(GTraversal& t)
{
    auto* current = static_cast<SnWWWAnchorElement*>(t.GetAttribute(SnWWWAnchorElement::attrId));
    if (!current)
        return;
    auto* e = static_cast<SnWWWAnchorElement*>(current->NewInstance());
    e->node = this;
    t.Push(e);
}

int SnAnchor::Do(GTraversal& t)
{
    // The player's load walk over a newly installed world meets the Anchor first.
    if (!baseUrlSet && t.player && SnIsKindOf(&t, "GLoadInlinesTraversal"))
        recordBaseUrl(t.GetHomeUrl());
    t.level++;
    pushAnchorElement(t);
    int result = 0;
    for (int i = 0; i < children.getNum(); i++)
        if (SnNode* child = children.get1(i))
            result = child->Traverse(t);
    // Takes the anchor element off again, so that later siblings are not found inside this link.
    t.Unwind();
    return result;
}

int SnAnchor::Do(GPathTraversal& t)
{
    t.level++;
    pushAnchorElement(t);
    // The path element lives in this call's frame, so currentPath must leave it before the return.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    const int result = TraverseChildren(t);
    t.currentPath = here.next;
    t.Unwind();
    return result;
}

int SnAnchor::Do(GglRenderTraversal& t)
{
    if (!baseUrlSet && t.player)
        recordBaseUrl(t.GetHomeUrl());
    return SnGroup::Do(t);
}
